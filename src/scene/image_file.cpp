/*
 * Turns the bytes of a bitmap or a binary pixmap into 0x00RRGGBB pixels, top row first.
 * read_image_file loads the file and passes it to decode_image, which picks a decoder by the first
 * two bytes. Both decoders check the header and the pixel data's length before they size or fill
 * the output. Since decode_image empties the output first, a refused picture leaves it empty, with
 * the reason set through fail.
 */
#include "scene/image_file.h"

#include <algorithm>

#include "scene/local.h"

namespace scene {
namespace {

// With both sides capped, a picture has at most 2^28 pixels, so the 64-bit size sums in the
// decoders cannot overflow.
constexpr int32_t max_side = 16384;

uint32_t u16_at(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t u32_at(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

Result fail(const std::string& name, const char* why) {
    detail::set_errorf("texture file '%s': %s", name.c_str(), why);
    return err::bad_file;
}

Result decode_bmp(const uint8_t* data, size_t size, const std::string& name, Image& out) {
    // 54 is the 14-byte file header plus the smallest accepted info header of 40 bytes. The fixed
    // fields read below end at byte 50, so they all lie inside the data.
    if (size < 54) return fail(name, "bitmap shorter than its headers");
    uint64_t pixel_offset = u32_at(data + 10);
    uint64_t info_size = u32_at(data + 14);
    if (info_size < 40 || 14 + info_size > size) return fail(name, "unsupported bitmap header");
    int32_t width = static_cast<int32_t>(u32_at(data + 18));
    int32_t height = static_cast<int32_t>(u32_at(data + 22));
    uint32_t bits = u16_at(data + 28);
    uint32_t compression = u32_at(data + 30);
    uint32_t colours_used = u32_at(data + 46);
    bool top_down = height < 0;
    // A height of -2 means two rows stored top first. INT32_MIN has no positive counterpart in 32
    // bits, so it becomes 0 and is refused by the range test.
    if (top_down) height = height == INT32_MIN ? 0 : -height;
    if (width <= 0 || height <= 0 || width > max_side || height > max_side)
        return fail(name, "bitmap size out of range");
    if (bits != 8 && bits != 24) return fail(name, "only 8- and 24-bit bitmaps are read");
    if (compression != 0) return fail(name, "compressed bitmaps are not read");

    // Starts as all black, so a pixel index beyond a short colour table still reads a defined
    // entry.
    uint32_t palette[256] = {};
    if (bits == 8) {
        uint64_t count = colours_used == 0 ? 256 : colours_used;
        if (count > 256) return fail(name, "bitmap colour table too large");
        // The table follows the info header, which may be longer than 40 bytes. Its entries take
        // four bytes: blue, green, red and one that is ignored.
        uint64_t at = 14 + info_size;
        if (at + count * 4 > size) return fail(name, "bitmap colour table cut short");
        for (uint64_t i = 0; i < count; ++i) {
            const uint8_t* e = data + at + i * 4;
            palette[i] = (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
        }
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits fill 15 bytes and take 16.
    uint64_t row_bytes = (uint64_t(width) * bits + 31) / 32 * 4;
    // The last row may come without its padding, so a 24-bit picture of 5 by 2 needs 16 + 15 = 31
    // bytes.
    uint64_t last_row_bytes = uint64_t(width) * (bits / 8);
    if (pixel_offset > size || pixel_offset + row_bytes * (height - 1) + last_row_bytes > size)
        return fail(name, "bitmap pixels cut short");

    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * height, 0);
    for (int32_t y = 0; y < height; ++y) {
        // In a bottom-up file the first stored row is the lowest, so output row 0 comes from
        // stored row height - 1.
        const uint8_t* src = data + pixel_offset + row_bytes * (top_down ? y : height - 1 - y);
        uint32_t* dst = out.pixels.data() + size_t(y) * width;
        if (bits == 8) {
            for (int32_t x = 0; x < width; ++x) dst[x] = palette[src[x]];
        } else {
            for (int32_t x = 0; x < width; ++x, src += 3)
                dst[x] = (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
        }
    }
    return ok;
}

// Reads one decimal header field of a pixmap, skipping white space and
// comments; false at the end of the data or on a non-digit.
bool ppm_number(const uint8_t* data, size_t size, size_t& at, uint32_t& value) {
    for (;;) {
        while (at < size && (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' ||
                             data[at] == '\n' || data[at] == '\v' || data[at] == '\f'))
            ++at;
        if (at < size && data[at] == '#') {
            while (at < size && data[at] != '\n') ++at;
            continue;
        }
        break;
    }
    if (at >= size || data[at] < '0' || data[at] > '9') return false;
    uint64_t v = 0;
    while (at < size && data[at] >= '0' && data[at] <= '9') {
        v = v * 10 + (data[at++] - '0');
        // Testing after each digit keeps v within 32 bits before the next multiplication, so a
        // long run of digits cannot overflow the 64-bit sum.
        if (v > 0xFFFFFFFFu) return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

Result decode_ppm(const uint8_t* data, size_t size, const std::string& name, Image& out) {
    size_t at = 2;
    uint32_t width, height, maxval;
    if (!ppm_number(data, size, at, width) || !ppm_number(data, size, at, height) ||
        !ppm_number(data, size, at, maxval))
        return fail(name, "pixmap header malformed");
    if (width == 0 || height == 0 || width > uint32_t(max_side) || height > uint32_t(max_side))
        return fail(name, "pixmap size out of range");
    if (maxval == 0 || maxval > 65535) return fail(name, "pixmap maximum value out of range");
    // Just one byte is skipped after the maximum value, since the first pixel byte may itself look
    // like white space.
    if (at >= size) return fail(name, "pixmap pixels cut short");
    ++at;  // the single white-space byte before the pixels
    uint64_t sample_bytes = maxval < 256 ? 1 : 2;
    uint64_t need = uint64_t(width) * height * 3 * sample_bytes;
    if (at > size || need > size - at) return fail(name, "pixmap pixels cut short");

    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.pixels.assign(size_t(width) * height, 0);
    const uint8_t* p = data + at;
    for (uint32_t& px : out.pixels) {
        uint32_t c[3];
        for (uint32_t& v : c) {
            // Two-byte samples are stored high byte first.
            uint32_t s = sample_bytes == 1 ? p[0] : (uint32_t(p[0]) << 8) | p[1];
            p += sample_bytes;
            // Scales to 0..255, rounding to nearest: with a maximum of 15, a sample of 8 gives
            // (2040 + 7) / 15 = 136. Samples above the maximum are held at 255.
            v = maxval == 255 ? s : std::min<uint32_t>(255, (s * 255 + maxval / 2) / maxval);
        }
        px = (c[0] << 16) | (c[1] << 8) | c[2];
    }
    return ok;
}

}  // namespace

Result decode_image(const uint8_t* data, size_t size, const std::string& name, Image& out) {
    out = Image{};
    if (!data || size < 2) return fail(name, "file too short to be a picture");
    if (data[0] == 'B' && data[1] == 'M') return decode_bmp(data, size, name, out);
    if (data[0] == 'P' && data[1] == '6') return decode_ppm(data, size, name, out);
    return fail(name, "not an 8- or 24-bit bitmap or a binary pixmap (P6)");
}

Result read_image_file(const char* path, Image& out) {
    std::string file = detail::native_path(path);
    std::vector<uint8_t> bytes;
    Result r = detail::read_whole_file(file, bytes, size_t(64) << 20);
    if (r == err::file_not_found) {
        detail::set_errorf("texture file '%s' not found", file.c_str());
        return r;
    }
    if (r != ok) return r;  // the reader said why
    return decode_image(bytes.data(), bytes.size(), file, out);
}

}  // namespace scene
