/*
 * Message, path and file-reading helpers: formatted messages end in set_error, and the file reader
 * reports its failures that way, except for a missing file, which is left to the caller to
 * describe.
 */
#include "scene/local.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace scene::detail {

// Text beyond 1023 characters is cut off by vsnprintf, which still ends the buffer with a zero.
void set_errorf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    set_error(buffer);
}

std::string native_path(const char* path) {
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

Result read_whole_file(const std::string& path, std::vector<uint8_t>& out, size_t limit) {
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (errno == ENOENT) return err::file_not_found;
        set_errorf("'%s' cannot be opened: %s", path.c_str(), std::strerror(errno));
        return err::bad_file;
    }
    Result result = ok;
    uint8_t chunk[65536];
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n == 0) break;
        // Checked before the append, so `out` never grows past `limit`; exactly `limit` bytes
        // still pass.
        if (out.size() + n > limit) {
            set_errorf("'%s' is larger than %zu MiB", path.c_str(), limit >> 20);
            result = err::bad_file;
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    if (std::ferror(f)) {
        set_errorf("'%s' cannot be read: %s", path.c_str(), std::strerror(errno));
        result = err::bad_file;
    }
    std::fclose(f);
    // An error can follow stored chunks: a failed call returns no partial data.
    if (result != ok) out.clear();
    return result;
}

}  // namespace scene::detail
