// Sprite-bank data and an 8-bit menu surface with guard bytes on both sides,
// so that a write outside the 640x480 surface shows.
#pragma once
#include <cstdint>
#include <vector>

#include "raster/raster.h"

class Bank_Builder {
public:
    // Appends an image: separator, width, height, then its item bytes.
    Bank_Builder& image(uint16_t width, uint16_t height, const std::vector<uint8_t>& items) {
        bytes_.push_back(0);
        put16(width);
        put16(height);
        bytes_.insert(bytes_.end(), items.begin(), items.end());
        set_count(++images_);
        return *this;
    }
    Bank_Builder& set_count(int count) {
        bytes_[0] = static_cast<uint8_t>(count);
        bytes_[1] = static_cast<uint8_t>(count >> 8);
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void put16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    std::vector<uint8_t> bytes_{0, 0};
    int images_ = 0;
};

// `count` one-pixel images; image i is a one-pixel run of colour i + 1.
inline Bank_Builder Dot_Bank(int count) {
    Bank_Builder bank;
    for (int i = 0; i < count; ++i) bank.image(1, 1, {2, static_cast<uint8_t>(i + 1)});
    return bank;
}

class Menu_Surface {
public:
    static constexpr size_t GUARD = 4096;
    static constexpr size_t BYTES = MENU_SCREEN_WIDTH * MENU_SCREEN_HEIGHT;

    explicit Menu_Surface(uint8_t background = 0x80) : memory_(GUARD + BYTES + GUARD, GUARD_BYTE) {
        std::fill(memory_.begin() + GUARD, memory_.begin() + GUARD + BYTES, background);
    }
    uint8_t* pixels() { return memory_.data() + GUARD; }
    uint8_t at(int x, int y) const { return memory_[GUARD + y * MENU_SCREEN_WIDTH + x]; }
    bool guards_intact() const {
        for (size_t i = 0; i < GUARD; ++i) {
            if (memory_[i] != GUARD_BYTE || memory_[GUARD + BYTES + i] != GUARD_BYTE) return false;
        }
        return true;
    }
    // Pixels that differ from `background`.
    int changed(uint8_t background = 0x80) const {
        int n = 0;
        for (size_t i = 0; i < BYTES; ++i) n += memory_[GUARD + i] != background;
        return n;
    }

private:
    static constexpr uint8_t GUARD_BYTE = 0xE7;
    std::vector<uint8_t> memory_;
};

inline Sprite_Image Image_Of(uint16_t width, uint16_t height, const std::vector<uint8_t>& items) {
    return {width, height, items.data(), items.size()};
}
