// Little-endian byte building and file output for the data folder writers.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

using Bytes = std::vector<uint8_t>;

// Appends little-endian values to a byte vector.
class ByteWriter {
public:
    explicit ByteWriter(Bytes& out) : out_(out) {}
    void u8(unsigned v) { out_.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void text(std::string_view s) {
        for (char c : s) out_.push_back(static_cast<uint8_t>(c));
    }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
private:
    Bytes& out_;
};

inline unsigned read_u16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
inline uint32_t read_u32(const Bytes& b, size_t at) {
    return read_u16(b, at) | (static_cast<uint32_t>(read_u16(b, at + 2)) << 16);
}

// Writes `data` to `path`, creating its folders. Returns false and prints a
// message naming the file on failure.
bool write_file(const std::filesystem::path& path, const Bytes& data);
bool write_file(const std::filesystem::path& path, std::string_view text);

// Reads a whole file; false when it cannot be opened.
bool read_file(const std::filesystem::path& path, Bytes& out);

}  // namespace assetgen
