// Small files written by a test into a fresh temporary folder, removed with it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class Test_Folder {
public:
    Test_Folder() {
        char pattern[] = "/tmp/kelvara-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder_ = made ? made : "/tmp";
    }
    ~Test_Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Test_Folder(const Test_Folder&) = delete;
    Test_Folder& operator=(const Test_Folder&) = delete;

    // Writes `bytes` to `name` inside the folder and returns the file's path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = folder_ + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }
    std::string write(const std::string& name, const std::string& text) const {
        return write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};
