// The menu: main, options and help bitmaps with their sprite banks (8-bit),
// and the 16-bit event page and racer page pictures.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "draw.h"
#include "font.h"
#include "formats.h"
#include "generate.h"
#include "landscape.h"
#include "menu_layout.h"
#include "pictures.h"
#include "quantize.h"

namespace assetgen {

namespace L = layout;

namespace {
const Color kIce{0.80f, 0.92f, 1.0f};
const Color kNavy{0.03f, 0.06f, 0.16f};
const Color kGold{1.0f, 0.78f, 0.28f};
// Fills the panel of the options page and also the background of value_picture and bar_picture.
// Those sprites are laid over the panel, so both must keep using the same colour or their corners
// would show.
const Color kPanel{0.045f, 0.075f, 0.17f};
const Color kDim{0.55f, 0.62f, 0.75f};

// A drawing surface with an alpha plane, so that a shape can be drawn by itself and its coverage
// used later, both to blend it and to cut a sprite's mask.
Image layer(int w, int h) {
    Image l(w, h);
    l.enable_alpha();
    return l;
}
}  // namespace

// The layer's colours are taken as already multiplied by their alpha, so they are added unscaled:
// 0.8 in the background under a layer pixel of 0.1 with alpha 0.25 gives 0.8 * 0.75 + 0.1 = 0.7.
// The cap at 1 keeps the background's share from going negative. Both images must have the same
// size, since one index runs through both.
void composite_layer(Image& bg, const Image& l) {
    for (size_t i = 0; i < bg.px.size(); ++i) {
        float a = std::min(1.0f, l.alpha[i]);
        bg.px[i] = add(scale(bg.px[i], 1 - a), l.px[i]);
    }
}

// Paints from back to front: sky, stars, aurora, far range, near range, snowfield, pines. Each
// painter covers what lies behind it, so the order matters. The painters take seed to seed + 5, so
// pages whose seeds are at least 6 apart share no random pattern. The brightness scales the
// colours, which lets text pages use a darker copy of the same scene.
Image menu_backdrop(uint32_t seed, float brightness) {
    Image img(640, 480);
    vertical_gradient(img, 0, 300,
                      {{0, scale(rgb(4, 8, 26), brightness)},
                       {0.55f, scale(rgb(20, 32, 78), brightness)},
                       {1, scale(rgb(70, 72, 130), brightness)}});
    paint_stars(img, seed, 260, 420, brightness);
    paint_aurora(img, seed + 1, 10, 230, {0.25f, 1.0f, 0.6f}, {0.35f, 0.5f, 1.0f}, 0.35f * brightness, false);
    RangeStyle far;
    far.base_y = 300; far.height = 150; far.feature = 190;
    far.rock = scale(rgb(50, 58, 92), brightness); far.snow = scale(rgb(150, 166, 214), brightness);
    far.shade = scale(rgb(70, 84, 138), brightness); far.haze = scale(rgb(60, 70, 130), brightness);
    far.haze_amount = 0.5f;
    paint_range(img, seed + 2, far, false);
    // Starts as a copy of the far range, so the haze colour carries over. The near range is lower,
    // has narrower peaks and less haze, and is lit from the other side.
    RangeStyle near = far;
    near.base_y = 345; near.height = 95; near.feature = 130; near.light_from = -1;
    near.rock = scale(rgb(34, 40, 66), brightness); near.snow = scale(rgb(215, 226, 250), brightness);
    near.shade = scale(rgb(96, 112, 170), brightness); near.haze_amount = 0.2f;
    paint_range(img, seed + 3, near, false);
    // The snowfield is painted on its own picture because it has to be faded in over the
    // mountains, not laid down with a hard top edge.
    Image snow(640, 480);
    paint_snowfield(snow, seed + 4, 330, scale(rgb(200, 214, 245), brightness), scale(rgb(120, 138, 196), brightness),
                    false);
    // The fade takes 12 rows: at row 330 the mountains show unchanged, at 336 both count half, and
    // from 342 on there is only snow. That is above the near range's foot at 345, which stays
    // hidden.
    for (int y = 330; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            float a = std::clamp((y - 330) / 12.0f, 0.0f, 1.0f);
            img.at(x, y) = mix(img.at(x, y), snow.at(x, y), a);
        }
    // Drawn after the snowfield, which would otherwise cover the trees standing on row 352.
    paint_pines(img, seed + 5, 352, 70, scale(rgb(12, 26, 36), brightness), 9, false);
    return img;
}

// Draws in two passes: first a soft glow is added to the picture, then the sharp lettering goes on
// top. All widths derive from size, so the large main title and the smaller one on the chooser
// pages keep the same look.
void draw_title(Image& img, float x, float y, float size) {
    TextStyle st;
    st.size = size;
    st.bold = true;
    st.align = Align::center;
    // glow: the title blurred and added in cold light
    Image glow_layer(img.w, img.h);
    // Copied before the outline and shadow are set below, so the glow is made from the plain
    // letters only.
    TextStyle g = st;
    g.color = {1, 1, 1};
    draw_text(glow_layer, "KELVARA", x, y, g);
    // The radius follows the letter size but stays at 2 or more: size 104 gives 7, size 54 gives
    // 3.
    blur(glow_layer, std::max(2, int(size / 14)), 3);
    for (size_t i = 0; i < img.px.size(); ++i)
        img.px[i] = add(img.px[i], Color{glow_layer.px[i].r * 0.25f, glow_layer.px[i].g * 0.55f, glow_layer.px[i].b * 0.8f});
    // The lower limit keeps the outline visible on small titles. Size 104 gives about 2.9 pixels,
    // and size 54 just reaches the limit of 1.5.
    st.outline = std::max(1.5f, size / 36);
    st.outline_color = rgb(6, 14, 40);
    st.shadow = size / 20;
    draw_text_gradient(img, "KELVARA", x, y, st, {1, 1, 1}, rgb(120, 200, 255));
}

// Returns the cap's width so that the caller can place what follows; the shadow's extra pixel is
// not counted. The cap grows with its label but is never narrower than 1.6 times the size, so a
// single letter still looks like a key. At size 10, a label 20 pixels wide gives 29, and a narrow
// one gives 16.
float draw_key_cap(Image& img, float x, float y, const std::string& label, float size) {
    TextStyle st;
    st.size = size;
    st.bold = true;
    st.color = rgb(20, 28, 52);
    float w = std::max(size * 1.6f, text_width(label, st) + size * 0.9f);
    float h = size * 1.55f;
    // Three shapes stacked in order: a half-transparent shadow shifted down and right, the darker
    // body, and the light face. The face stops 4 pixels above the bottom, so the body shows there
    // as the front edge of the key.
    fill_round_rect(img, x + 1, y + 2, x + w + 1, y + h + 2, size * 0.3f, {0, 0, 0}, 0.5f);
    fill_round_rect(img, x, y, x + w, y + h, size * 0.3f, rgb(170, 182, 206));
    fill_round_rect(img, x + 2, y + 1.5f, x + w - 2, y + h - 4, size * 0.25f, rgb(236, 242, 252));
    st.align = Align::center;
    draw_text(img, label, x + w / 2, y + h * 0.68f, st);
    return w;
}

// A row of key hints from x: each key cap at cap_y, `cap_gap` then its word
// at text_y in `hint`, then `item_gap` before the next.
void draw_key_hints(Image& img, float x, float cap_y, float text_y,
                    std::initializer_list<std::pair<const char*, const char*>> items, float cap_size,
                    const TextStyle& hint, float cap_gap, float item_gap) {
    for (const auto& [key, word] : items) {
        // x is the running pen position. The widths returned by draw_key_cap and draw_text move it
        // on, so a longer label or word pushes the later hints to the right instead of overlapping
        // them.
        x += draw_key_cap(img, x, cap_y, key, cap_size) + cap_gap;
        x += draw_text(img, word, x, text_y, hint) + item_gap;
    }
}

// The backdrop of the event and racer pages: the title and the page's heading.
Image chooser_backdrop(uint32_t seed, const char* heading) {
    // Slightly darker than the main page, so that the panels and text drawn over it stand out.
    Image img = menu_backdrop(seed, 0.8f);
    draw_title(img, 320, 64, 54);
    TextStyle sub;
    sub.size = 18;
    sub.bold = true;
    sub.color = rgb(200, 225, 255);
    sub.align = Align::center;
    sub.shadow = 1.5f;
    draw_text(img, heading, 320, 96, sub);
    return img;
}

namespace {
// ---------------------------------------------------------------- main page

// Main-page buttons. The resting buttons are part of the page picture; the
// sprite frames hold only what the highlight adds (a pulsing gold ring, two
// markers and a light sweep), so the 180 frames pack into small run lists.
// Frame 0 of each button is empty: it is what the other two buttons show.
const char* kButtonLabels[3] = {"START", "OPTIONS", "HELP"};

// Corners of a button's visible plate, measured from the corner of the button's own picture and
// not from the page.
struct PlateBox {
    float x0, y0, x1, y1;
};
// Button 0 starts at 40 instead of 10 to leave room for the marker on its left. Its plate runs
// from 40 to 282 across and from 16 to 76 down. The margin around each plate is where the
// highlight ring is drawn, so it must stay wider than the ring's reach of 7 pixels.
PlateBox plate_box(int button) {
    return {button == 0 ? 40.0f : 10.0f, 16.0f, L::kButtonW[button] - 10.0f, L::kButtonH - 16.0f};
}

// Works in the button's own coordinates, so l must be a picture of the button's size, such as the
// crop taken in main_picture.
void draw_resting_button(Image& l, int button) {
    PlateBox b = plate_box(button);
    // Drawn 2 pixels larger on each side. The plate drawn next covers the middle and leaves this
    // as its border.
    fill_round_rect(l, b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2, 14, rgb(130, 170, 225));
    Color top = rgb(44, 70, 128), bottom = rgb(14, 24, 58);
    fill_outline_shaded(l, round_rect_outline(b.x0, b.y0, b.x1, b.y1, 12),
                        [&](int, int y) { return mix(top, bottom, std::clamp((y - b.y0) / (b.y1 - b.y0), 0.0f, 1.0f)); });
    // A faint white sheen over the upper 45 percent of the plate; it has to follow the gradient
    // fill, which would cover it.
    fill_round_rect(l, b.x0 + 3, b.y0 + 2, b.x1 - 3, b.y0 + (b.y1 - b.y0) * 0.45f, 10, {1, 1, 1}, 0.08f);
    TextStyle st;
    st.size = 30;
    st.bold = true;
    st.align = Align::center;
    st.shadow = 2;
    st.color = {1, 1, 1};
    draw_text(l, kButtonLabels[button], (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2 + 11, st);
}

// The finished page with all three buttons at rest. write_main_page also cuts the background of
// every highlight frame from this picture, so anything drawn inside a button's rectangle here ends
// up in the sprites too.
Image main_picture() {
    Image img = menu_backdrop(11, 1.0f);
    draw_title(img, 320, 150, 104);
    TextStyle sub;
    sub.size = 17;
    sub.color = rgb(200, 225, 255);
    sub.align = Align::center;
    sub.shadow = 1.5f;
    draw_text(img, "W I N T E R   S T U N T   C H A M P I O N S H I P", 320, 184, sub);
    // the button band
    // The button band is a plain vertical gradient: the button sprites, which
    // carry their own copy of the band behind them, then pack into long runs.
    vertical_gradient(img, 352, 479, {{0, rgb(26, 40, 84)}, {1, rgb(6, 10, 28)}});
    for (int b = 0; b < 3; ++b) {
        // Cutting the rectangle out and putting it back lets draw_resting_button use the same
        // local coordinates as highlight_layer, so that plate and ring line up. The three
        // rectangles do not overlap, so no button overwrites another.
        Image region = crop(img, L::kButtonX[b], L::kButtonY, L::kButtonW[b], L::kButtonH);
        draw_resting_button(region, b);
        blit(img, region, L::kButtonX[b], L::kButtonY);
    }
    draw_line(img, 0, 352, 640, 352, 1.5f, rgb(120, 170, 230), 0.8f);
    TextStyle hint;
    hint.size = 13;
    hint.color = kDim;
    // The button rectangles end at row 452 (360 + 92). Hints that start at 454 stay clear of them
    // and are not copied into the sprites.
    draw_key_hints(img, 120, 454, 468, {{"\u2190 \u2192", "choose"}, {"Enter", "select"}, {"Esc", "quit"}}, 11, hint, 8,
                   40);
    return img;
}

// Holds only what one animation frame adds to the resting button, on a transparent ground. Frames
// run from 0 to 59, and the pulse and the marker's swing both fit a whole number of times into 60,
// so the loop closes without a jump in their rhythm.
Image highlight_layer(int button, int frame) {
    int w = L::kButtonW[button], h = L::kButtonH;
    Image l = layer(w, h);
    if (frame == 0) return l;
    // Brightness of the ring, swinging between 0.35 and 1 once per 60 frames: frame 15 gives
    // 0.675, frame 30 gives 1, frame 45 gives 0.675 again.
    float p = 0.35f + 0.65f * (0.5f - 0.5f * std::cos(2 * static_cast<float>(M_PI) * frame / 60.0f));
    PlateBox b = plate_box(button);
    Outline ring = round_rect_outline(b.x0 - 7, b.y0 - 7, b.x1 + 7, b.y1 + 7, 18);
    Outline inner = round_rect_outline(b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2, 14);
    // The inner contour is turned to run against the outer one, so that the fill leaves a hole
    // where the plate is. Without the reversal the area could be filled solid and hide the label.
    // What remains is a band from 2 to 7 pixels outside the plate, just beyond the resting
    // button's border.
    std::reverse(inner.contours[0].begin(), inner.contours[0].end());
    ring.add(inner.contours[0]);
    fill_outline(l, ring, mix(rgb(120, 90, 30), kGold, p));
    // markers either side of the plate
    float cy = (b.y0 + b.y1) / 2;
    // Swings 3 pixels either way, twice per cycle, as its period is 30 frames.
    float wob = 3.0f * std::sin(2 * static_cast<float>(M_PI) * frame / 30.0f);
    // The marker reaches 30 pixels to the left of the plate, plus its swing. Only button 0, whose
    // plate starts at 40, passes this test (40 - 34 = 6). The others start at 10 and get no
    // marker.
    if (b.x0 - 34 > 0)
        fill_polygon(l, {{b.x0 - 30 + wob, cy - 10}, {b.x0 - 14 + wob, cy}, {b.x0 - 30 + wob, cy + 10}}, kGold);
    // light sweep across the plate in the first two thirds of the cycle
    if (frame < 40) {
        // Moves from 30 pixels before the plate to 30 past it over 40 frames. On button 1, with
        // its plate from 10 to 186, sx starts from -20 and is at 98, the middle of the plate, in
        // frame 20.
        float sx = b.x0 - 30 + (b.x1 - b.x0 + 60) * frame / 40.0f;
        Outline band;
        // The top edge lies 12 pixels further right than the bottom one, which makes the light
        // band slant.
        band.add({{sx, b.y0}, {sx + 14, b.y0}, {sx + 2, b.y1}, {sx - 12, b.y1}});
        fill_outline(l, band, {1, 1, 1}, 0.22f);
    }
    return l;
}

// Blends the highlight into a copy of the page behind it, then marks the touched pixels as fully
// opaque and the rest as empty. Soft edges are thus already mixed with the page, and the mask
// needs no partial values. The frame only looks right over the same page at the same button
// position.
Image button_frame(const Image& bg, int button, int frame) {
    Image region = crop(bg, L::kButtonX[button], L::kButtonY, L::kButtonW[button], L::kButtonH);
    Image l = highlight_layer(button, frame);
    composite_layer(region, l);
    region.enable_alpha();
    // Uses the highlight's own alpha, not the blended colour, to decide what belongs to the
    // sprite. Pixels of 0.03 coverage or less are dropped as invisible. In frame 0 the whole layer
    // is empty, so the whole mask is too.
    for (size_t i = 0; i < region.px.size(); ++i) region.alpha[i] = l.alpha[i] > 0.03f ? 1.0f : 0.0f;
    return region;
}

// Page and sprites share one palette, so it can only be built once all of them have been painted.
bool write_main_page(Output& out) {
    Image bg = main_picture();
    std::vector<Image> frames;
    // The bank's order is button * 60 + frame: frame 5 of button 2 is image 125. Changing the
    // loops or the frame count would renumber the sprites.
    for (int b = 0; b < 3; ++b)
        for (int f = 0; f < 60; ++f) frames.push_back(button_frame(bg, b, f));
    std::vector<WeightedImage> sources{{&bg, 1.0f}};
    // Every third frame is enough to find the colours, as neighbours are nearly alike. A weight of
    // 3 lets the 60 sampled frames count like all 180. The sources point into frames, so that
    // vector must not grow from here on.
    for (size_t i = 0; i < frames.size(); i += 3) sources.push_back({&frames[i], 3.0f});
    Palette pal = median_cut_palette(sources);
    out.put("menu/menu_1.bmp", encode_menu_bitmap(map_to_palette(bg, pal, true)));
    std::vector<Indexed> bank;
    for (const Image& f : frames) bank.push_back(map_to_palette(f, pal, false));
    return out.put("menu/menu_1.dpx", encode_sprite_bank(pal, bank));
}

// ---------------------------------------------------------------- options page

const char* kOptionLabels[10] = {"Screen size", "View distance", "Computer racers", "3D device", "Scenery detail",
                                 "Steering",    "Sky",           "Fog",             "Dark fog",  "Game speed"};
// Rows the player cannot change: Computer racers and Dark fog. Their labels and value plates are
// drawn in grey, and the plates have no arrows.
constexpr bool kFixedRow[10] = {false, false, true, false, false, false, false, false, true, false};

// The text of each value picture by image number (images 1, 2, 5-8, 14-31 are shown).
std::string value_text(int image) {
    switch (image) {
        case 1: return "512 x 384";
        case 2: return "640 x 480";
        case 5: return "Near";
        case 6: return "Medium";
        case 7: return "Far";
        case 8: return "One rival";
        case 14: return "Hardware";
        case 15: return "Software";
        case 16: return "Low";
        case 17: return "Medium";
        case 18: return "High";
        case 19: return "Joystick";
        case 20: return "Keyboard";
        case 21: return "Painted panorama";
        case 22: return "3D sky dome";
        case 23: return "Off";
        case 24: return "Distant";
        case 25: return "Near";
        case 26: return "Thick";
        case 27: return "Off";
        case 28: return "On";
        case 29: return "Normal";
        case 30: return "Fast";
        case 31: return "Fastest";
        default: return "";
    }
}

// Finds the options row by upper limits, so the tests must stay in rising order. Image 17 fails
// the limits up to 15 and meets 18, which gives row 4, Scenery detail. Numbers without a text
// still get a row: 3 and 4 fall to row 1, 9 to 13 to row 3.
int value_row(int image) {
    if (image <= 2) return 0;
    if (image <= 7) return 1;
    if (image == 8) return 2;
    if (image <= 15) return 3;
    if (image <= 18) return 4;
    if (image <= 20) return 5;
    if (image <= 22) return 6;
    if (image <= 26) return 7;
    if (image <= 28) return 8;
    return 9;
}

// Paints only what never changes: panel, heading, key hints and row labels. The chosen values and
// the bar come from the sprite bank.
Image options_picture() {
    Image img = menu_backdrop(23, 0.75f);
    fill_round_rect(img, 18, 58, 622, 474, 14, rgb(120, 160, 220), 0.9f);
    fill_round_rect(img, 20, 60, 620, 472, 12, kPanel);
    TextStyle title;
    title.size = 34;
    title.bold = true;
    title.shadow = 2;
    draw_text_gradient(img, "OPTIONS", 30, 44, title, {1, 1, 1}, rgb(130, 200, 255));
    TextStyle hint;
    hint.size = 12;
    hint.color = rgb(190, 205, 230);
    draw_key_hints(img, 262, 24, 37, {{"\u2191 \u2193", "choose"}, {"Space", "change"}, {"Esc", "back"}}, 10, hint, 6, 18);
    TextStyle label;
    label.size = 19;
    label.bold = true;
    for (int r = 0; r < 10; ++r) {
        // The label's text line is 21 pixels below the row's top, the same offset value_picture
        // uses inside its plate, so that label and value stand on one line. For row 0 that is 78 +
        // 21 = 99.
        float base = L::kValueY[r] + 21.0f;
        // The first row has no divider, because nothing stands above it in the panel.
        if (r > 0) draw_line(img, 80, L::kValueY[r] - 4.0f, 604, L::kValueY[r] - 4.0f, 1, rgb(60, 80, 130), 0.6f);
        label.color = kFixedRow[r] ? rgb(110, 122, 150) : rgb(225, 235, 255);
        draw_text(img, kOptionLabels[r], 80, base, label);
    }
    return img;
}

// One value plate for the given image number. The look follows the row found by value_row: grey
// for a fixed row, blue with arrows for one that can be changed.
Image value_picture(int image) {
    Image img(L::kValueW, L::kValueH, kPanel);
    int row = value_row(image);
    bool fixed = kFixedRow[size_t(row)];
    std::string text = value_text(image);
    Color top = fixed ? rgb(40, 46, 64) : rgb(40, 70, 130), bottom = fixed ? rgb(26, 30, 44) : rgb(18, 34, 76);
    fill_round_rect(img, 0.5f, 0.5f, L::kValueW - 0.5f, L::kValueH - 0.5f, 8, fixed ? rgb(80, 88, 110) : rgb(110, 150, 215));
    fill_outline_shaded(img, round_rect_outline(2, 2, L::kValueW - 2.0f, L::kValueH - 2.0f, 6),
                        [&](int, int y) { return mix(top, bottom, float(y) / L::kValueH); });
    TextStyle st;
    st.size = 17;
    st.bold = true;
    st.align = Align::center;
    st.shadow = 1.5f;
    st.color = fixed ? rgb(150, 160, 180) : rgb(255, 240, 190);
    // A number without a text gives a bare plate. It is still made, so that the later images keep
    // their places in the bank.
    if (!text.empty()) draw_text(img, text, L::kValueW / 2.0f, 21, st);
    if (!fixed && !text.empty()) {
        // The copy keeps the centred alignment, so each arrow is centred 16 pixels in from its end
        // of the plate.
        TextStyle arrows = st;
        arrows.color = rgb(140, 180, 240);
        arrows.size = 14;
        draw_text(img, "\u25C2", 16, 20, arrows);
        draw_text(img, "\u25B8", L::kValueW - 16.0f, 20, arrows);
    }
    return img;
}

// The pointer beside the chosen row. It is drawn on a clear layer first, because the layer's alpha
// is needed twice: to blend the glow into the panel colour and to cut the mask.
Image bar_picture() {
    Image l = layer(L::kBarW, L::kBarH);
    glow(l, 12, 11, 14, scale(kGold, 0.6f), 0.5f);
    // An arrowhead pointing right, with a notch at (10, 11) in its back. The next shape covers its
    // upper half with a lighter tone, as if lit from above.
    fill_polygon(l, {{4, 2}, {26, 11}, {4, 20}, {10, 11}}, kGold);
    fill_polygon(l, {{4, 2}, {26, 11}, {10, 11}}, rgb(255, 240, 190), 0.8f);
    Image img(L::kBarW, L::kBarH, kPanel);
    composite_layer(img, l);
    img.enable_alpha();
    // The outermost part of the glow, at 0.05 coverage or less, is left out of the sprite so that
    // it does not form a visible patch.
    for (size_t i = 0; i < img.px.size(); ++i) img.alpha[i] = l.alpha[i] > 0.05f ? 1.0f : 0.0f;
    return img;
}

bool write_options_page(Output& out) {
    Image bg = options_picture();
    // The bar takes place 0, so each value picture pushed after it lands at the index equal to its
    // image number.
    std::vector<Image> images{bar_picture()};
    for (int i = 1; i < 32; ++i) images.push_back(value_picture(i));
    std::vector<WeightedImage> sources{{&bg, 1.0f}};
    // A value picture has 7500 pixels against the page's 307200. The weight of 6 keeps the small
    // pictures' colours from being crowded out of the shared palette.
    for (const Image& i : images) sources.push_back({&i, 6.0f});
    Palette pal = median_cut_palette(sources);
    out.put("menu/so.bmp", encode_menu_bitmap(map_to_palette(bg, pal, true)));
    std::vector<Indexed> bank;
    for (const Image& i : images) bank.push_back(map_to_palette(i, pal, false));
    return out.put("menu/so.dpx", encode_sprite_bank(pal, bank));
}

// ---------------------------------------------------------------- help page

Image help_picture() {
    Image img = menu_backdrop(37, 0.6f);
    fill_round_rect(img, 18, 58, 622, 474, 14, rgb(120, 160, 220), 0.9f);
    fill_round_rect(img, 20, 60, 620, 472, 12, kPanel, 0.94f);
    TextStyle title;
    title.size = 34;
    title.bold = true;
    title.shadow = 2;
    draw_text_gradient(img, "HOW TO PLAY", 30, 44, title, {1, 1, 1}, rgb(130, 200, 255));
    TextStyle back;
    back.size = 12;
    back.color = rgb(190, 205, 230);
    float bx = 500;
    bx += draw_key_cap(img, bx, 24, "Esc", 10) + 6;
    draw_text(img, "back", bx, 37, back);

    TextStyle head;
    head.size = 16;
    head.bold = true;
    head.color = kGold;
    TextStyle body;
    body.size = 14;
    body.color = rgb(225, 232, 250);
    // Draws the keys side by side from x, then the explanation. The text starts at x + 118, so
    // that it lines up from row to row, or 6 pixels after the gap behind the last key if the keys
    // reach further. The body style is captured by reference, so a change to its colour affects
    // the rows drawn later.
    auto row = [&](float x, float y, std::vector<std::string> keys, const std::string& what) {
        float kx = x;
        for (size_t i = 0; i < keys.size(); ++i) {
            kx += draw_key_cap(img, kx, y - 14, keys[i], 11) + 4;
        }
        draw_text(img, what, std::max(kx + 6, x + 118), y, body);
    };
    float y = 92;
    draw_text(img, "ON THE SLOPE", 40, y, head);
    y += 26;
    row(40, y, {"\u2190", "\u2192"}, "steer left and right (also keypad 4 and 6)");
    y += 25;
    row(40, y, {"Ctrl"}, "skier: tuck for speed    snowboarder: spin in the air");
    y += 25;
    row(40, y, {"Space"}, "skier: push off with the poles (at low speed)");
    y += 25;
    row(40, y, {"\u2191", "\u2193"}, "sled: throttle, brake and reverse (keypad 8 and 2)");
    y += 25;
    row(40, y, {"Ctrl", "S"}, "sound effects off and on");
    y += 25;
    row(40, y, {"Esc"}, "give up the race");
    y += 22;
    body.color = rgb(170, 185, 215);
    draw_text(img, "Joystick: the stick steers, button 1 tucks or spins, button 2 pushes.", 40, y, body);
    y += 20;
    draw_text(img, "Fly through the rings for extra time. Land a spin to please the crowd.", 40, y, body);
    // Puts the normal text colour back for the rows below, which read body through the lambda.
    body.color = rgb(225, 232, 250);
    y += 30;
    draw_text(img, "IN THE MENUS", 40, y, head);
    y += 26;
    row(40, y, {"\u2190", "\u2192"}, "main page: choose    racer page: choose your racer");
    y += 25;
    row(40, y, {"\u2191", "\u2193"}, "options and events: choose a row");
    y += 25;
    row(40, y, {"Space"}, "change the chosen option");
    y += 25;
    row(40, y, {"Enter"}, "go on        Esc: back, or quit from the main page");
    y += 30;
    draw_text(img, "AFTER THE RACE", 40, y, head);
    y += 26;
    row(40, y, {"Y"}, "race the same event again");
    y += 25;
    row(40, y, {"N"}, "leave (then Esc ends the game)");
    return img;
}

// This page has no sprites, so its palette is built from the page alone.
bool write_help_page(Output& out) {
    Image bg = help_picture();
    Palette pal = median_cut_palette({{&bg, 1.0f}});
    return out.put("menu/help.bmp", encode_menu_bitmap(map_to_palette(bg, pal, true)));
}

// ---------------------------------------------------------------- event page

struct EventItem {
    const char* name;
    const char* text;
    // Colours the number disc and, a little darker, the border of the item's panel.
    Color accent;
};
// The order is the order on the page: entry i stands on row kEventRowY[i] and is shown with the
// number i + 1.
const EventItem kEvents[6] = {
    {"Glacier Stunts", "Skier only. Big air, a frozen lake, three rings.", {0.45f, 0.8f, 1.0f}},
    {"Midnight Tunnel", "Race through the dark under the mountain.", {0.7f, 0.55f, 1.0f}},
    {"Speed Run", "Straight down the mountain, as fast as you dare.", {1.0f, 0.55f, 0.35f}},
    {"Giant Slalom", "Thirty-seven gates. Each one buys three seconds.", {0.4f, 1.0f, 0.6f}},
    {"Canyon Stunts", "Chasms, drop-offs and the spinning tunnel.", {1.0f, 0.8f, 0.3f}},
    {"Canyon Stunts II", "The canyon again: beat your own time.", {1.0f, 0.65f, 0.3f}},
};

// The rows are 56 pixels apart and the panels 48 high, which leaves gaps of 8. The first runs from
// row 114 to 162, the second starts at 170. The space left of the panels stays free for the arrow,
// whose tip is at x 196.
Image event_picture() {
    Image img = chooser_backdrop(51, "CHOOSE YOUR EVENT");
    for (int i = 0; i < 6; ++i) {
        float cy = float(L::kEventRowY[i]);
        float x0 = L::kEventTextX, x1 = 610, y0 = cy - 24, y1 = cy + 24;
        fill_round_rect(img, x0 - 1.5f, y0 - 1.5f, x1 + 1.5f, y1 + 1.5f, 10, scale(kEvents[i].accent, 0.8f), 0.85f);
        fill_round_rect(img, x0, y0, x1, y1, 9, kPanel, 0.93f);
        fill_ellipse(img, x0 + 26, cy, 16, 16, kEvents[i].accent);
        TextStyle num;
        num.size = 19;
        num.bold = true;
        num.align = Align::center;
        num.color = kNavy;
        draw_text(img, std::to_string(i + 1), x0 + 26, cy + 7, num);
        TextStyle name;
        name.size = 20;
        name.bold = true;
        name.shadow = 1.5f;
        name.color = {1, 1, 1};
        draw_text(img, kEvents[i].name, x0 + 54, cy - 2, name);
        TextStyle text;
        text.size = 12.5f;
        text.color = rgb(175, 192, 225);
        draw_text(img, kEvents[i].text, x0 + 54, cy + 16, text);
    }
    TextStyle hint;
    hint.size = 12;
    hint.color = rgb(200, 212, 235);
    draw_key_hints(img, 150, 452, 465, {{"\u2191 \u2193", "choose"}, {"Enter", "race"}, {"Esc", "quit"}}, 10, hint, 6, 40);
    return img;
}
}  // namespace

// ---------------------------------------------------------------- racer page

Image racer_page_picture() {
    // Paints the frames and captions only; the game puts the racers into the frames. Each frame
    // begins 4 pixels outside its picture. The pictures differ in height but all end at row 400,
    // so the names at 423 and the notes at 439 line up beneath them.
    Image img = chooser_backdrop(63, "CHOOSE YOUR RACER");
    static const char* names[3] = {"SKIER", "SNOWBOARDER", "SNOW SLED"};
    static const char* notes[3] = {"tucks and pushes", "spins in the air", "throttle and brake"};
    for (int k = 0; k < 3; ++k) {
        float x0 = L::kRacerX[k] - 4.0f, x1 = float(L::kRacerX[k] + L::kRacerW[k]) + 4;
        float y0 = L::kRacerY[k] - 4.0f, y1 = 446;
        fill_round_rect(img, x0 - 1.5f, y0 - 1.5f, x1 + 1.5f, y1 + 1.5f, 10, rgb(110, 150, 215), 0.85f);
        fill_round_rect(img, x0, y0, x1, y1, 9, kPanel, 0.95f);
        TextStyle name;
        name.size = 17;
        name.bold = true;
        name.align = Align::center;
        name.shadow = 1.5f;
        name.color = {1, 1, 1};
        draw_text(img, names[k], (x0 + x1) / 2, 423, name);
        TextStyle note;
        note.size = 12;
        note.align = Align::center;
        note.color = rgb(170, 188, 222);
        draw_text(img, notes[k], (x0 + x1) / 2, 439, note);
    }
    TextStyle hint;
    hint.size = 12;
    hint.color = rgb(200, 212, 235);
    draw_key_hints(img, 150, 454, 467, {{"\u2190 \u2192", "choose"}, {"Enter", "race"}, {"Esc", "back"}}, 10, hint, 6, 40);
    return img;
}

// The results of the single writes are not looked at here; out.ok() at the end answers for the
// whole set, so one failed file does not stop the others from being tried.
bool make_menu_pictures(Output& out) {
    write_main_page(out);
    write_options_page(out);
    write_help_page(out);
    Image ev = event_picture();
    out.put("menu/sc.tga", encode_targa16(ev));
    // Scaled down from the finished page instead of being laid out again. Both sizes have the
    // ratio 4:3, so everything shrinks by 0.8 and nothing is distorted.
    out.put("menu/sc_512.tga", encode_targa16(resize(ev, 512, 384)));
    Image rp = racer_page_picture();
    out.put("menu/sv.tga", encode_targa16(rp));
    out.put("menu/sv_512.tga", encode_targa16(resize(rp, 512, 384)));
    return out.ok();
}

}  // namespace assetgen
