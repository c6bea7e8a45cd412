// The data folder being written: every file goes through here, so the
// generator knows what it wrote.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "bytes.h"

namespace assetgen {

class Output {
public:
    explicit Output(std::filesystem::path root) : root_(std::move(root)) {}
    // Writes a file at `rel` (a path inside the data folder, "/" separated).
    bool put(const std::string& rel, const Bytes& data);
    bool put_text(const std::string& rel, const std::string& text);
    const std::filesystem::path& root() const { return root_; }
    const std::vector<std::string>& written() const { return written_; }
    bool ok() const { return ok_; }

private:
    std::filesystem::path root_;
    std::vector<std::string> written_;
    bool ok_ = true;
};

}  // namespace assetgen
