// The sprite drawers: decode an image's run-length items straight onto the
// 8-bit menu surface, clipping at its edges. An item may carry on from the end
// of one image row into the next; a long run may cover several rows.
#include <algorithm>
#include <cstring>

#include "raster/raster.h"

namespace {

// Walks the image's pixels row by row and writes the visible part of each span.
class Pen {
public:
    Pen(uint8_t* surface, int32_t x, int32_t y, const Sprite_Image& image)
        : surface_(surface), x_(x), row_(y), column_(x), width_(image.width),
          left_(image.width), rows_left_(image.height) {}

    bool done() const { return rows_left_ <= 0 || row_ >= MENU_SCREEN_HEIGHT; }

    // `count` pixels of one colour, or skipped when `skip`.
    void run(int32_t count, uint8_t colour, bool skip) {
        while (count > 0 && !done()) {
            const int32_t n = std::min(count, left_);
            if (!skip) {
                int32_t from, to;
                if (Visible(n, from, to)) {
                    std::memset(surface_ + row_ * MENU_SCREEN_WIDTH + from, colour, to - from);
                }
            }
            advance(n);
            count -= n;
        }
    }

    // `count` literal bytes, all drawn.
    void literal(const uint8_t* bytes, int32_t count) {
        while (count > 0 && !done()) {
            const int32_t n = std::min(count, left_);
            int32_t from, to;
            if (Visible(n, from, to)) {
                std::memcpy(surface_ + row_ * MENU_SCREEN_WIDTH + from, bytes + (from - column_),
                            to - from);
            }
            advance(n);
            bytes += n;
            count -= n;
        }
    }

private:
    // The columns of the next `n` pixels that lie on the surface.
    bool Visible(int32_t n, int32_t& from, int32_t& to) const {
        if (row_ < 0) return false;
        from = std::max(column_, 0);
        to = std::min(column_ + n, MENU_SCREEN_WIDTH);
        return from < to;
    }

    void advance(int32_t n) {
        column_ += n;
        left_ -= n;
        if (left_ == 0) {
            row_ += 1;
            rows_left_ -= 1;
            column_ = x_;
            left_ = width_;
        }
    }

    uint8_t* surface_;
    int32_t x_, row_, column_, width_, left_, rows_left_;
};

void Draw(uint8_t* surface, int32_t x, int32_t y, const Sprite_Image& image, bool transparent) {
    if (!image.pixels || image.width == 0 || image.height == 0) return;
    Pen pen(surface, x, y, image);
    const uint8_t* p = image.pixels;
    const uint8_t* const end = image.pixels + image.pixel_bytes;
    while (p < end && !pen.done()) {
        const uint8_t b0 = *p;
        if (b0 == 0) break;  // the next image's separator
        if (b0 == 1) {
            if (end - p < 4) break;
            pen.run(p[1] | p[2] << 8, p[3], transparent && p[3] == 0);
            p += 4;
        } else if (b0 <= 205) {
            if (end - p < 2) break;
            pen.run(b0, p[1], transparent && p[1] == 0);
            p += 2;
        } else {
            const int32_t n = b0 - 205;
            if (end - p < 1 + n) break;
            pen.literal(p + 1, n);
            p += 1 + n;
        }
    }
}

}  // namespace

void Draw_Sprite_Opaque(uint8_t* surface, uint16_t x, uint16_t y, const Sprite_Image& image) {
    Draw(surface, x, y, image, false);
}

void Draw_Sprite_Transparent(uint8_t* surface, uint16_t x, uint16_t y, const Sprite_Image& image) {
    Draw(surface, x, y, image, true);
}

void Draw_Sprite_Transparent_Signed(uint8_t* surface, int16_t x, uint16_t y,
                                    const Sprite_Image& image) {
    Draw(surface, x, y, image, true);
}
