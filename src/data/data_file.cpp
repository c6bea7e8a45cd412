// The reader of the menu's sprite-bank files: a 768-byte palette block that
// the menu does not use, then the data proper.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/data.h"

int Read_Data_File(void* buffer, const char* name, size_t byte_count, size_t* bytes_read) {
    if (bytes_read) *bytes_read = 0;
    const std::string path = Game_Path(name);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "kelvara: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return 0;
    }
    unsigned char skipped[DATA_FILE_SKIP];
    std::fread(skipped, 1, sizeof skipped, file);
    const size_t got = std::fread(buffer, 1, byte_count, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        std::fprintf(stderr, "kelvara: reading %s failed\n", path.c_str());
        return 0;
    }
    if (bytes_read) *bytes_read = got;
    return 1;
}
