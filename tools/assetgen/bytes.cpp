/*
 * Writes whole files for the generator and reads them back for the folder check. Both write_file
 * overloads pass their bytes to write_raw, which creates the parent folders and replaces an
 * existing file. Failures come back as false; writing also prints a message, while reading leaves
 * the reporting to its caller.
 */
#include "bytes.h"

#include <cstdio>
#include <fstream>

namespace assetgen {

namespace {
bool write_raw(const std::filesystem::path& path, const char* data, size_t size) {
    std::error_code ec;
    // An error here is not examined, because opening the file below then fails and reports it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        std::fprintf(stderr, "kelvara-assets: cannot write %s\n", path.c_str());
        return false;
    }
    f.write(data, static_cast<std::streamsize>(size));
    if (!f) {
        std::fprintf(stderr, "kelvara-assets: write failed for %s\n", path.c_str());
        return false;
    }
    return true;
}
}  // namespace

bool write_file(const std::filesystem::path& path, const Bytes& data) {
    return write_raw(path, reinterpret_cast<const char*>(data.data()), data.size());
}

bool write_file(const std::filesystem::path& path, std::string_view text) {
    return write_raw(path, text.data(), text.size());
}

bool read_file(const std::filesystem::path& path, Bytes& out) {
    out.clear();
    // A folder where a file belongs opens but cannot be read: not a file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    // The last short chunk makes read() fail but leaves a count: 70000 bytes arrive as 65536 and
    // then 4464.
    char chunk[65536];
    while (f.read(chunk, sizeof chunk) || f.gcount() > 0) out.insert(out.end(), chunk, chunk + f.gcount());
    return !f.bad();
}

}  // namespace assetgen
