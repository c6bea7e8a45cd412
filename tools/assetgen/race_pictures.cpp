// Pictures of the race display: loading pictures, event borders, sky
// panoramas and the after-race screens (16-bit targa).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "draw.h"
#include "font.h"
#include "formats.h"
#include "generate.h"
#include "landscape.h"
#include "pictures.h"
#include "rng.h"

namespace assetgen {

namespace {

// ------------------------------------------------------------------ skies

struct SkyLook {
    // Stops run from 0 to 1 and the list must not be empty, because border() takes the last stop,
    // the colour at the horizon, as its accent.
    std::vector<Stop> sky;          // top of the picture to the horizon
    Color sun{1, 1, 1};
    float sun_x = -1;               // fraction of the width; < 0: no sun
    float sun_y = 0.3f;             // fraction of the horizon row
    float sun_size = 30;
    // This is a density and not the final count: paint_landscape() turns it into a number of stars
    // that depends on the picture's width.
    int stars = 0;
    float aurora = 0;
    // Colours, haze and light direction are set here. The base row, height and feature size are
    // overwritten by paint_landscape(), so setting them in a look has no effect.
    RangeStyle far, near;
    Color snow_near{0.9f, 0.93f, 1.0f}, snow_far{0.7f, 0.76f, 0.88f};
    float cloud = 0;                // soft cloud cover 0..1
    Color cloud_colour{1, 1, 1};
};

SkyLook day_look() {
    SkyLook s;
    s.sky = {{0, rgb(38, 92, 178)}, {0.6f, rgb(110, 168, 230)}, {1, rgb(206, 226, 246)}};
    s.sun = rgb(255, 250, 225);
    s.sun_x = 0.30f;
    s.sun_y = 0.25f;
    s.far.rock = rgb(96, 110, 140); s.far.snow = rgb(236, 242, 252); s.far.shade = rgb(150, 170, 210);
    s.far.haze = rgb(180, 202, 236); s.far.haze_amount = 0.5f;
    // The near range starts as a copy of the far one and then gets its own darker rock and thinner
    // haze. The copy has to come after the last far setting, or the near range would miss it.
    s.near = s.far;
    s.near.rock = rgb(70, 78, 96); s.near.shade = rgb(140, 158, 200); s.near.haze_amount = 0.25f; s.near.light_from = 1;
    s.cloud = 0.35f;
    return s;
}

SkyLook night_look() {
    SkyLook s;
    s.sky = {{0, rgb(2, 4, 14)}, {0.7f, rgb(12, 22, 56)}, {1, rgb(36, 46, 92)}};
    s.sun = rgb(230, 236, 255);
    s.sun_x = 0.62f;
    s.sun_y = 0.22f;
    s.sun_size = 16;
    s.stars = 1400;
    s.aurora = 0.4f;
    s.far.rock = rgb(22, 26, 44); s.far.snow = rgb(92, 104, 146); s.far.shade = rgb(44, 52, 88);
    s.far.haze = rgb(30, 38, 74); s.far.haze_amount = 0.45f;
    s.near = s.far;
    s.near.rock = rgb(12, 14, 26); s.near.snow = rgb(110, 122, 168); s.near.shade = rgb(40, 46, 80); s.near.haze_amount = 0.2f;
    s.snow_near = rgb(70, 80, 118);
    s.snow_far = rgb(34, 42, 76);
    return s;
}

SkyLook dusk_look() {
    SkyLook s;
    s.sky = {{0, rgb(40, 50, 120)}, {0.55f, rgb(190, 120, 150)}, {0.85f, rgb(250, 180, 110)}, {1, rgb(255, 214, 150)}};
    s.sun = rgb(255, 220, 150);
    s.sun_x = 0.55f;
    s.sun_y = 0.8f;
    s.sun_size = 40;
    s.far.rock = rgb(90, 70, 96); s.far.snow = rgb(250, 210, 200); s.far.shade = rgb(150, 120, 170);
    s.far.haze = rgb(200, 150, 160); s.far.haze_amount = 0.45f;
    s.near = s.far;
    s.near.rock = rgb(60, 46, 70); s.near.snow = rgb(240, 196, 190); s.near.shade = rgb(120, 96, 150);
    s.near.haze_amount = 0.2f;
    s.snow_near = rgb(236, 206, 214);
    s.snow_far = rgb(190, 150, 170);
    s.cloud = 0.25f;
    s.cloud_colour = rgb(255, 190, 170);
    return s;
}

SkyLook overcast_look() {
    SkyLook s;
    s.sky = {{0, rgb(120, 134, 160)}, {1, rgb(212, 220, 232)}};
    s.far.rock = rgb(104, 112, 128); s.far.snow = rgb(228, 232, 240); s.far.shade = rgb(170, 180, 200);
    s.far.haze = rgb(200, 208, 222); s.far.haze_amount = 0.6f;
    s.near = s.far;
    s.near.rock = rgb(74, 80, 92); s.near.haze_amount = 0.3f; s.near.light_from = -1;
    s.cloud = 0.7f;
    s.cloud_colour = rgb(236, 238, 244);
    return s;
}

SkyLook morning_look() {
    // Starting from the day look keeps its mountains, snow and cloud colour; the lines below
    // replace just the sky, the sun and the amount of cloud.
    SkyLook s = day_look();
    s.sky = {{0, rgb(20, 64, 150)}, {0.7f, rgb(120, 170, 226)}, {1, rgb(250, 226, 200)}};
    s.sun = rgb(255, 236, 200);
    s.sun_x = 0.78f;
    s.sun_y = 0.7f;
    s.sun_size = 34;
    s.cloud = 0.15f;
    return s;
}

void draw_sun(Image& img, float x, float y, float size, Color c, bool wrap) {
    // With wrap the sun is drawn three times, one picture width apart, so a glow that runs over
    // the left or right edge comes back in at the other side and no seam shows in a panorama.
    for (int copy = -1; copy <= 1; ++copy) {
        if (!wrap && copy != 0) continue;
        float cx = x + copy * img.w;
        // Painted from the outside in, so the disc ends up on top. The size is the diameter of the
        // disc: a size of 40 gives glows of 240 and 80 around a disc of radius 20.
        glow(img, cx, y, size * 6, scale(c, 0.5f), 0.6f);
        glow(img, cx, y, size * 2, c, 0.6f);
        fill_ellipse(img, cx, y, size * 0.5f, size * 0.5f, c);
    }
}

void draw_clouds(Image& img, uint32_t seed, int horizon, float cover, Color c, bool wrap) {
    if (cover <= 0) return;
    // The noise coordinate u runs from 0 to 10 across the picture, so a period of 10 makes the
    // clouds at the right edge meet those at the left. Changing one of the two numbers alone would
    // open a seam.
    int period = wrap ? 10 : 0;
    for (int y = 0; y < horizon; ++y) {
        float t = float(y) / horizon;
        for (int x = 0; x < img.w; ++x) {
            // stretched flat near the horizon
            double u = double(x) / img.w * 10, v = y / (18.0 + 40.0 * t);
            double n = fbm(u, v, seed, 5, period);
            // More cover lowers the noise level at which cloud begins: 0.35 starts at 0.4875 and
            // 0.7 at 0.225. With cover 0.35, noise of 0.7 gives (0.7 - 0.4875) * 2.2 = 0.47, which
            // is then cut to 40% at the top row and rises to nearly full strength at the horizon.
            // The cap of 0.85 lets some sky show through the thickest cloud.
            float a = std::clamp(static_cast<float>((n - (1.0 - cover) * 0.75) * 2.2), 0.0f, 0.85f) * (0.4f + 0.6f * t);
            if (a > 0) img.at(x, y) = mix(img.at(x, y), c, a);
        }
    }
}

// A landscape: sky to `horizon`, two mountain ranges standing on it, snow below.
void paint_landscape(Image& img, const SkyLook& s, uint32_t seed, int horizon, bool wrap) {
    // The layers go from back to front and later ones cover earlier ones, so the order of the
    // calls matters. The layers take seed to seed + 5, which gives them different random patterns
    // while the same seed repeats the same picture.
    vertical_gradient(img, 0, horizon, s.sky);
    // One part of the count grows with the width and one eighth is fixed, so narrow pictures do
    // not look empty: 1400 stars give 1400 + 175 = 1575 at 2560 pixels but 350 + 175 = 525 at 640.
    if (s.stars) paint_stars(img, seed, horizon, s.stars * img.w / 2560 + s.stars / 8);
    if (s.aurora > 0) paint_aurora(img, seed + 1, horizon / 12, horizon * 2 / 3, {0.2f, 1.0f, 0.6f}, {0.4f, 0.4f, 1.0f},
                                   s.aurora, wrap);
    // The sun comes before the clouds and mountains, so clouds veil it and a low one, such as the
    // dusk sun at 0.8 of the horizon row, can stand behind the peaks.
    if (s.sun_x >= 0) draw_sun(img, s.sun_x * img.w, s.sun_y * horizon, s.sun_size, s.sun, wrap);
    draw_clouds(img, seed + 2, horizon, s.cloud, s.cloud_colour, wrap);
    // A copy, because the look is const and the sizes depend on this picture. The near range below
    // gets a lower base and about 60% of this height, so the far peaks stay visible above it.
    RangeStyle far = s.far;
    far.base_y = static_cast<float>(horizon);
    far.height = horizon * 0.55f;
    far.feature = wrap ? 170 : 150;
    paint_range(img, seed + 3, far, wrap);
    RangeStyle near = s.near;
    near.base_y = horizon + img.h * 0.06f;
    near.height = horizon * 0.32f;
    near.feature = wrap ? 120 : 110;
    paint_range(img, seed + 4, near, wrap);
    // The snow is painted into a picture of its own so that its upper edge can be faded in over
    // what is already there, instead of cutting across the mountains in a hard line.
    Image snow(img.w, img.h);
    int s0 = static_cast<int>(horizon + img.h * 0.05f);
    paint_snowfield(snow, seed + 5, s0, s.snow_near, s.snow_far, wrap);
    // The snow fades in over ten rows. In a 640 x 480 picture with the horizon at 300, s0 is 324:
    // row 324 is still all mountain, 329 is half snow and 334 is full snow. The near range has its
    // base at 328.8, inside this fade, so its foot is hidden.
    for (int y = s0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) img.at(x, y) = mix(img.at(x, y), snow.at(x, y), std::clamp((y - s0) / 10.0f, 0.0f, 1.0f));
}

// ------------------------------------------------------------------ panoramas

Image panorama(const SkyLook& look, uint32_t seed, bool pines) {
    // 2560 x 350, one full turn. The horizon sits at row 215 so the 512 x 384
    // display, which shows rows 70-349, still has sky above the mountains.
    Image img(2560, 350);
    paint_landscape(img, look, seed, 215, true);
    if (pines) {
        // The trees take the near range's rock colour, 40% closer to black, so they suit the light
        // of the look and still stand out against the mountains.
        Color dark = mix(look.near.rock, Color{0, 0, 0}, 0.4f);
        paint_pines(img, seed + 9, 262, 40, dark, 90, true, look.near.snow, 0.4f);
    }
    return img;
}

// ------------------------------------------------------------------ text helpers

TextStyle big(float size, Color c = {1, 1, 1}) {
    TextStyle st;
    st.size = size;
    st.bold = true;
    st.color = c;
    st.align = Align::center;
    // Shadow and outline grow with the letters, but the outline is held at 1 pixel or more: size
    // 56 gets 2, while size 22 would get 0.79 and is raised to 1. Callers may change the returned
    // style before drawing.
    st.shadow = size / 18;
    st.outline = std::max(1.0f, size / 28);
    st.outline_color = rgb(8, 16, 40);
    return st;
}

// Draws a row of key caps with their meanings, centred on cx. It measures the whole row first and
// then draws from the left, advancing by the widths the drawing calls return.
void hint_line(Image& img, float cx, float y, const std::vector<std::pair<std::string, std::string>>& items, float size) {
    TextStyle st;
    st.size = size;
    st.color = {1, 1, 1};
    st.shadow = 1.5f;
    float total = 0;
    for (auto& it : items) {
        TextStyle k = st;
        k.bold = true;
        // The cap's width is worked out here before it is drawn, so it has to agree with what
        // draw_key_cap returns. A difference would push the row off centre but would not make its
        // items overlap.
        total += std::max(size * 1.6f, text_width(it.first, k) + size * 0.9f) + 8 + text_width(it.second, st) + 36;
    }
    // The gap of 36 behind the last item is taken off again, since it would otherwise shift the
    // row to the left by 18 pixels.
    float x = cx - (total - 36) / 2;
    for (auto& it : items) {
        x += draw_key_cap(img, x, y - size * 1.15f, it.first, size * 0.8f) + 8;
        x += draw_text(img, it.second, x, y, st) + 36;
    }
}

// ------------------------------------------------------------------ loading pictures

struct EventLook {
    const char* folder;
    const char* name;
    const char* line;
    // A function and not a stored look: a call builds a fresh SkyLook, and the loading picture and
    // the borders of an event get matching colours from it.
    SkyLook (*look)();
    uint32_t seed;
};

// make_race_pictures() picks entries by number, both for the loading pictures and in its border
// table, so reordering this list would put the wrong name and sky into an event's files.
const EventLook kEventLooks[5] = {
    {"stunt_1", "GLACIER STUNTS", "Fly the rings, clear the chasm, beat the clock.", day_look, 101},
    {"tunnel_1", "MIDNIGHT TUNNEL", "Under the mountain, in the dark, at full tuck.", night_look, 202},
    {"speed_1", "SPEED RUN", "Four boost gates. No clock to stop you.", morning_look, 303},
    {"slalom_1", "GIANT SLALOM", "Thirty-seven gates. Three seconds for each one.", overcast_look, 404},
    {"stunt_2", "CANYON STUNTS", "Drop-offs, rings and the spinning tunnel.", dusk_look, 505},
};

Image loading_picture(const EventLook& e) {
    Image img(640, 480);
    paint_landscape(img, e.look(), e.seed, 300, false);
    Color dark = mix(e.look().near.rock, Color{0, 0, 0}, 0.5f);
    paint_pines(img, e.seed + 7, 420, 120, dark, 7, false, e.look().near.snow, 0.5f);
    paint_snowfall(img, e.seed + 8, 160, 0.5f);
    // title block
    fill_rect(img, 0, 150, 640, 250, rgb(4, 10, 30), 0.55f);
    draw_title(img, 320, 70, 56);
    draw_text(img, e.name, 320, 206, big(46));
    TextStyle line;
    line.size = 17;
    line.align = Align::center;
    line.color = rgb(220, 232, 255);
    line.shadow = 1.5f;
    draw_text(img, e.line, 320, 236, line);
    TextStyle load = big(22, rgb(255, 224, 140));
    draw_text(img, "LOADING THE COURSE...", 320, 455, load);
    return img;
}

// ------------------------------------------------------------------ borders

struct BorderGeometry {
    int w, h;
    // Both rows belong to the view: 86 to 435 is 350 rows.
    int band0, band1;      // rows covered by the 3D view
    int strip0, strip1;    // first rows of the two repainted text strips (20 rows each)
    int left_x, right_x;   // where the game writes the clocks
    float text;            // label size
    int speed_run_speed;   // the strip of the speed on the speed course (no par, no time left)
};
// On the speed course the game moves the speed up beside the race time at
// 640x480 but leaves it in the lower strip at 512x384.
const BorderGeometry kBorder640{640, 480, 86, 435, 16, 50, 135, 565, 15, 16};
// These are not the 640 values times 0.8: strip1 would be 40 instead of 38 and left_x 108 instead
// of 102. That is why the small border is drawn from its own numbers and not shrunk from the large
// one.
const BorderGeometry kBorder512{512, 384, 69, 348, 11, 38, 102, 452, 12, 38};

Image border(const EventLook& e, const BorderGeometry& g, bool speed_event) {
    Image img(g.w, g.h);
    SkyLook look = e.look();
    Color accent = look.sky.back().c;
    // brushed metal panels above and below the 3D band
    vertical_gradient(img, 0, g.band0 - 1, {{0, rgb(52, 70, 116)}, {1, rgb(18, 26, 50)}});
    vertical_gradient(img, g.band1 + 1, g.h - 1, {{0, rgb(18, 26, 50)}, {1, rgb(52, 70, 116)}});
    for (int y = 0; y < g.h; ++y) {
        // Rows of the 3D band are skipped because they are painted black right after this loop.
        if (y >= g.band0 && y <= g.band1) continue;
        for (int x = 0; x < g.w; ++x) {
            // The noise changes slowly along x and quickly from row to row, which gives the long
            // horizontal scratches of brushed metal. Noise from 0 to 1 scales the brightness by
            // 0.93 to 1.05.
            double n = value_noise(x / 90.0, y * 1.7, e.seed, 0);
            img.at(x, y) = scale(img.at(x, y), static_cast<float>(0.93 + 0.12 * n));
        }
    }
    // the 3D band (covered by the view every frame)
    fill_rect(img, 0, float(g.band0), float(g.w), float(g.band1 + 1), {0, 0, 0});
    // The line is 2 pixels thick, and its centre 1.5 pixels above the band keeps it out of the
    // rows of the view. The line below the band is offset for the same reason.
    draw_line(img, 0, g.band0 - 1.5f, float(g.w), g.band0 - 1.5f, 2, mix(accent, {1, 1, 1}, 0.5f));
    draw_line(img, 0, g.band1 + 2.5f, float(g.w), g.band1 + 2.5f, 2, mix(accent, {1, 1, 1}, 0.5f));
    // text strips: dark wells where the game prints the clocks
    float s = g.w / 640.0f;
    // A light plate with a dark one inset by a pixel leaves a thin rim. The height stays at 20
    // rows for both sizes, as the strips do; just the corners scale with s.
    auto well = [&](float x0, float x1, int row) {
        fill_round_rect(img, x0, row - 1.0f, x1, row + 21.0f, 5 * s, rgb(120, 150, 200));
        fill_round_rect(img, x0 + 1, float(row), x1 - 1, row + 20.0f, 4 * s, rgb(4, 8, 20));
    };
    TextStyle label;
    label.size = g.text;
    label.bold = true;
    label.color = rgb(170, 200, 240);
    label.align = Align::right;
    // x is where the game starts writing the value. The label ends 8 * s to the left of it and the
    // well starts 4 * s to the left, so the label stays outside the well.
    auto labelled = [&](const char* text, int x, int row) {
        // The right-hand well would run off the picture: 565 + 78 = 643 at 640 pixels, so it is
        // cut at 636.
        well(x - 4 * s, std::min(g.w - 4.0f, x + 78 * s), row);
        draw_text(img, text, x - 8 * s, row + 15.0f * g.text / 15, label);
    };
    labelled("TIME", g.left_x, g.strip0);
    if (speed_event) {
        labelled("SPEED", g.right_x, g.speed_run_speed);
    } else {
        labelled("PAR", g.right_x, g.strip0);
        labelled("LEFT", g.left_x, g.strip1);
        labelled("SPEED", g.right_x, g.strip1);
    }
    // event name in the middle of the top panel, logo in the bottom panel
    TextStyle name = big(17 * s, rgb(255, 236, 170));
    draw_text(img, e.name, g.w / 2.0f, g.strip0 + 17.0f * s, name);
    TextStyle logo = big(24 * s, rgb(200, 230, 255));
    draw_text(img, "KELVARA", g.w / 2.0f, (g.band1 + g.h) / 2.0f + 10 * s, logo);
    return img;
}

// ------------------------------------------------------------------ after-race pictures

Image result_backdrop(uint32_t seed, const SkyLook& look, int w, int h) {
    // Painted at 640 x 480 whatever size is asked for, since the horizon row is fixed. The callers
    // here ask for full size, add their text at 640 x 480 positions and shrink the finished
    // picture once.
    Image img(640, 480);
    paint_landscape(img, look, seed, 280, false);
    paint_snowfall(img, seed + 3, 200, 0.5f);
    return w == 640 ? img : resize(img, w, h);
}

// Dark band where the game prints the final time (50-pixel italic yellow text).
void time_band(Image& img, int row) {
    // Covers rows row - 8 to row + 59, cut off at the edges of the picture. Row 400 darkens 392 to
    // 459, and 30% of the picture stays visible.
    for (int y = std::max(0, row - 8); y < std::min(img.h, row + 60); ++y)
        for (int x = 0; x < img.w; ++x) img.at(x, y) = mix(img.at(x, y), rgb(4, 8, 24), 0.7f);
}

// place must be 1 to 5, as it indexes the tables below without a check. It also goes into the
// seed, so the five pictures have different mountains.
Image placing_picture(int place, int w, int h) {
    static const char* words[5] = {"1ST", "2ND", "3RD", "4TH", "5TH"};
    static const char* lines[5] = {"CHAMPION OF THE MOUNTAIN", "SO CLOSE!", "ON THE PODIUM", "A SOLID RUN",
                                   "KEEP PRACTISING"};
    const Color medal[5] = {rgb(255, 210, 70), rgb(215, 222, 235), rgb(214, 140, 80), rgb(150, 180, 220),
                            rgb(150, 180, 220)};
    Image img = result_backdrop(600 + place, place <= 2 ? day_look() : morning_look(), 640, 480);
    float cx = 320;
    glow(img, cx, 150, 170, scale(medal[place - 1], 0.5f), 0.7f);
    fill_ellipse(img, cx, 150, 92, 92, scale(medal[place - 1], 0.55f));
    fill_ellipse(img, cx, 150, 84, 84, medal[place - 1]);
    // The highlight sits up and to the left but stays on the medal's face: its centre is 18.4
    // pixels off and its radius 62, which reaches 80.4 of the face's 84.
    fill_ellipse(img, cx - 12, 136, 62, 62, mix(medal[place - 1], {1, 1, 1}, 0.25f), 0.6f);
    // Dark letters on bright metal need no outline or shadow, so both are switched off after big()
    // has set them.
    TextStyle word = big(76, rgb(40, 30, 10));
    word.outline = 0;
    word.shadow = 0;
    draw_text(img, words[place - 1], cx, 178, word);
    draw_text(img, lines[place - 1], cx, 296, big(30, rgb(255, 244, 200)));
    time_band(img, 400);
    return w == 640 ? img : resize(img, w, h);
}

Image game_over_picture(int w, int h) {
    Image img = result_backdrop(700, night_look(), 640, 480);
    fill_rect(img, 0, 110, 640, 370, rgb(4, 8, 24), 0.55f);
    draw_text(img, "GAME OVER", 320, 200, big(80, rgb(255, 120, 90)));
    TextStyle q = big(26, rgb(230, 238, 255));
    draw_text(img, "Race this event again?", 320, 258, q);
    hint_line(img, 320, 320, {{"Y", "race again"}, {"N", "leave"}}, 26);
    TextStyle small;
    small.size = 15;
    small.align = Align::center;
    small.color = rgb(170, 186, 220);
    draw_text(img, "Wait a moment to watch a demo run.", 320, 440, small);
    return w == 640 ? img : resize(img, w, h);
}

Image exit_picture(int w, int h) {
    Image img = result_backdrop(800, dusk_look(), 640, 480);
    draw_title(img, 320, 190, 96);
    draw_text(img, "THANKS FOR PLAYING", 320, 260, big(32, rgb(255, 240, 210)));
    hint_line(img, 320, 420, {{"Esc", "quit the game"}}, 24);
    return w == 640 ? img : resize(img, w, h);
}

}  // namespace

// Results of the single put() calls are not looked at; the outcome is read once from out.ok() at
// the end. The file names follow no common pattern, so they are written out in full.
bool make_race_pictures(Output& out) {
    // loading pictures
    Image st1 = loading_picture(kEventLooks[0]);
    out.put("stunt_1/st1.tga", encode_targa16(st1));
    out.put("stunt_1/st1_512.tga", encode_targa16(resize(st1, 512, 384)));
    out.put("tunnel_1/tn1.tga", encode_targa16(loading_picture(kEventLooks[1])));
    out.put("speed_1/sp1.tga", encode_targa16(loading_picture(kEventLooks[2])));
    out.put("slalom_1/gt1.tga", encode_targa16(loading_picture(kEventLooks[3])));
    out.put("stunt_2/st2.tga", encode_targa16(loading_picture(kEventLooks[4])));

    // borders: 640 x 480 and 512 x 384 per event
    struct BorderFiles {
        // An index into kEventLooks, whose order differs from the order of this table.
        int look;
        const char* big_name;
        const char* small_name;
        bool speed;
    };
    const BorderFiles borders[5] = {
        {0, "stunt_1/sr1_brdr.tga", "stunt_1/sr1brdr2.tga", false},
        {2, "speed_1/sp1_brdr.tga", "speed_1/sp1brdr2.tga", true},
        {4, "stunt_2/sr2_brdr.tga", "stunt_2/sr2brdr2.tga", false},
        {3, "slalom_1/sl1_brdr.tga", "slalom_1/sl1brdr2.tga", false},
        {1, "tunnel_1/tu1_brdr.tga", "tunnel_1/tu1brdr2.tga", false},
    };
    for (const BorderFiles& b : borders) {
        out.put(b.big_name, encode_targa16(border(kEventLooks[b.look], kBorder640, b.speed)));
        out.put(b.small_name, encode_targa16(border(kEventLooks[b.look], kBorder512, b.speed)));
    }

    // sky panoramas
    out.put("stunt_1/s166_3ds.tga", encode_targa16(panorama(day_look(), 1001, true)));
    out.put("stunt_1/bgn_1.tga", encode_targa16(panorama(night_look(), 1002, true)));
    out.put("stunt_2/s166_3ds.tga", encode_targa16(panorama(dusk_look(), 1003, true)));
    out.put("slalom_1/s166_3ds.tga", encode_targa16(panorama(overcast_look(), 1004, true)));
    // A changed copy, so the stronger aurora shows in this panorama alone; the tunnel's loading
    // picture calls night_look() itself and keeps 0.4.
    SkyLook tunnel = night_look();
    tunnel.aurora = 0.7f;
    out.put("tunnel_1/s166_3ds.tga", encode_targa16(panorama(tunnel, 1005, true)));
    out.put("speed_1/sp1_bg.tga", encode_targa16(panorama(morning_look(), 1006, true)));

    // after-race screens
    out.put("stunt_1/govr_i87.tga", encode_targa16(game_over_picture(640, 480)));
    out.put("stunt_1/govr_512.tga", encode_targa16(game_over_picture(512, 384)));
    out.put("stunt_1/3dga_3b.tga", encode_targa16(exit_picture(640, 480)));
    out.put("stunt_1/3dga_3c.tga", encode_targa16(exit_picture(512, 384)));
    static const char* places[5] = {"1st", "2nd", "3rd", "4th", "5th"};
    // p counts from 1 because placing_picture() expects the place itself; the file names are
    // looked up with p - 1.
    for (int p = 1; p <= 5; ++p) {
        Image big_pic = placing_picture(p, 640, 480);
        out.put(std::string("stunt_1/") + places[p - 1] + ".tga", encode_targa16(big_pic));
        // 3rd to 5th have no 512 x 384 file of their own in the game's table; we
        // still ship them beside the others for a game that asks for them.
        out.put(std::string("stunt_1/") + places[p - 1] + "_512.tga", encode_targa16(resize(big_pic, 512, 384)));
    }
    return out.ok();
}

}  // namespace assetgen
