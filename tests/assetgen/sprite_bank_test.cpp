// Sprite banks: the run-length items of each image and the bank layout, read
// back the way the menu's sprite drawers read them.
#include <gtest/gtest.h>

#include "formats.h"
#include "rng.h"

using namespace assetgen;

namespace {
// Decodes items the way the drawers do; -1 marks a pixel a transparent drawer skips.
std::vector<int> decode(const Bytes& items, size_t pixels, bool* literal_zero = nullptr) {
    std::vector<int> out;
    size_t p = 0;
    while (out.size() < pixels && p < items.size()) {
        uint8_t b = items[p];
        // Stopping here leaves p on the zero byte, so the length check at the end fails as well.
        // No valid item starts with 0.
        if (b == 0) break;
        if (b == 1) {
            // The count is stored low byte first: 44 and 1 give 44 + 256 = 300 pixels.
            size_t n = items[p + 1] | (items[p + 2] << 8);
            out.insert(out.end(), n, items[p + 3] ? items[p + 3] : -1);
            p += 4;
        } else if (b <= 205) {
            out.insert(out.end(), b, items[p + 1] ? items[p + 1] : -1);
            p += 2;
        } else {
            // Tags 206 to 255 carry 1 to 50 literal bytes. They are copied without a transparency
            // test, so a 0 in here stays 0 and does not become -1.
            for (int k = 0; k < b - 205; ++k) {
                if (literal_zero && items[p + 1 + k] == 0) *literal_zero = true;
                out.push_back(items[p + 1 + k]);
            }
            p += 1 + (b - 205);
        }
    }
    // A run may overshoot the requested pixel count, since the loop tests it only between items.
    // Callers therefore compare the returned size themselves.
    EXPECT_EQ(p, items.size()) << "items left over or missing";
    return out;
}
}  // namespace

TEST(SpriteItems, HandCheckedEncodings) {
    struct Case {
        const char* what;
        std::vector<uint8_t> px;
        Bytes items;
    };
    std::vector<uint8_t> long_run(300, 7), max_short(205, 7), just_long(206, 7);
    // Tag 1 is taken by the long run, so a single transparent pixel cannot be a short run of one
    // and needs four bytes. Short runs end at 205 because 206 is already the tag of a one-byte
    // literal.
    const Case cases[] = {
        {"transparent run", {0, 0, 0}, {3, 0}},
        {"single transparent pixel as a long run", {0}, {1, 1, 0, 0}},
        {"single colour as a literal", {5}, {206, 5}},
        {"two equal colours stay a literal", {5, 5}, {207, 5, 5}},
        {"three equal colours make a run", {5, 5, 5}, {3, 5}},
        {"longest short run", max_short, {205, 7}},
        {"one more is a long run", just_long, {1, 206, 0, 7}},
        {"long run count little-endian", long_run, {1, 44, 1, 7}},
        {"transparent pixel between literals", {1, 0, 2}, {206, 1, 1, 1, 0, 0, 206, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(encode_sprite_items(c.px), c.items) << c.what;
}

TEST(SpriteItems, LiteralsSplitAtFiftyBytes) {
    std::vector<uint8_t> px;
    // The i % 2 term changes the parity at each step, so neighbours always differ, and the values
    // stay within 1 to 14. No run or transparent pixel can interrupt the literals.
    for (int i = 0; i < 60; ++i) px.push_back(static_cast<uint8_t>(1 + i % 2 + (i % 7) * 2));
    Bytes items = encode_sprite_items(px);
    // Two tags plus 60 pixels make 62 bytes, and the second tag sits at 1 + 50 = 51.
    ASSERT_GE(items.size(), 62u);
    EXPECT_EQ(items[0], 255);  // 50 literal bytes
    EXPECT_EQ(items[51], 215);  // then 10
}

TEST(SpriteItems, RandomImagesDecodeToThemselvesWithoutZerosInLiterals) {
    Rng r(3);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<uint8_t> px(static_cast<size_t>(r.range(1, 3000)));
        for (size_t i = 0; i < px.size();) {
            // runs of random length, some transparent, some single pixels
            size_t n = std::min(px.size() - i, static_cast<size_t>(r.range(1, r.uniform() < 0.1 ? 500 : 6)));
            uint8_t c = r.uniform() < 0.3 ? 0 : static_cast<uint8_t>(r.range(1, 256));
            // Replacing about a fifth of the pixels puts lone colours inside transparent runs,
            // which forces the encoder to switch between literals and runs.
            for (size_t k = 0; k < n; ++k) px[i + k] = r.uniform() < 0.2 ? static_cast<uint8_t>(r.range(1, 256)) : c;
            i += n;
        }
        bool literal_zero = false;
        std::vector<int> got = decode(encode_sprite_items(px), px.size(), &literal_zero);
        ASSERT_EQ(got.size(), px.size());
        for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(got[i], px[i] ? px[i] : -1) << "pixel " << i;
        EXPECT_FALSE(literal_zero) << "a transparent pixel would be drawn";
    }
}

TEST(SpriteBank, PaletteBlockCountAndImageHeaders) {
    Palette pal{};
    pal[1] = {255, 128, 4};
    Indexed a;
    a.w = 2;
    a.h = 1;
    a.px = {1, 1};
    Indexed b;
    b.w = 1;
    b.h = 2;
    b.px = {0, 0};
    Bytes bank = encode_sprite_bank(pal, {a, b});
    // 256 palette entries of three bytes fill 768 bytes and the image count takes two more.
    ASSERT_GT(bank.size(), 770u);
    EXPECT_EQ(bank[3], 63);  // components in 0..63
    EXPECT_EQ(bank[4], 32);
    EXPECT_EQ(bank[5], 1);
    EXPECT_EQ(read_u16(bank, 768), 2u);
    // Each image has five header bytes and then its items: 207, 1, 1 is a literal of two pixels,
    // and 2, 0 a run of two transparent ones. That makes 8 + 7 = 15 bytes with no padding between
    // the images.
    const uint8_t images[] = {0, 2, 0, 1, 0, 207, 1, 1, 0, 1, 0, 2, 0, 2, 0};
    ASSERT_EQ(bank.size(), 770u + sizeof images);
    EXPECT_TRUE(std::equal(std::begin(images), std::end(images), bank.begin() + 770));
}
