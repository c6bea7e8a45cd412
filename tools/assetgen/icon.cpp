// The game's desktop icon: a skier in a racing tuck on a snow slope under a
// winter sky, on a rounded badge. Drawn afresh at every size of the desktop's
// icon theme (not scaled down from one picture), with the small sizes losing
// the details they cannot show: mountains, snow spray, poles and the rim.
#include <cmath>
#include <string>
#include <vector>

#include "draw.h"
#include "formats.h"
#include "generate.h"

namespace assetgen {

namespace {

// The sizes of the hicolor icon theme the install puts the icon in.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// The slope's top edge in icon units (0..1, y down): it falls to the right.
constexpr float kSlopeLeft = 0.55f, kSlopeDrop = 0.28f;
float slope_y(float x) { return kSlopeLeft + kSlopeDrop * x; }

// Places points given along the slope (u downhill, v off the snow, in racer
// units) into pixels, standing on the slope at icon x `foot_x`; a racer unit
// is `scale` icon units.
struct SlopeFrame {
    float size, ox, oy, dx, dy;
    SlopeFrame(float size_px, float foot_x, float scale) : size(size_px) {
        float len = std::sqrt(1 + kSlopeDrop * kSlopeDrop);
        dx = scale / len;
        dy = scale * kSlopeDrop / len;
        ox = foot_x;
        oy = slope_y(foot_x);
    }
    Pt at(float u, float v) const { return {(ox + u * dx + v * dy) * size, (oy + u * dy - v * dx) * size}; }
    float px(float length) const { return length * std::sqrt(dx * dx + dy * dy) * size; }
};

// A part of the racer: a thick polyline with rounded joints and ends, drawn
// over a slightly wider dark outline when `outline` (pixels) is set, so the
// arm in front of the body still reads as an arm.
void draw_part(Image& img, const std::vector<Pt>& pts, float width, Color c, float outline) {
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        float w = width + (pass == 0 ? 2 * outline : 0);
        Color colour = pass == 0 ? rgb(34, 18, 30) : c;
        for (size_t i = 0; i < pts.size(); ++i) {
            fill_ellipse(img, pts[i].x, pts[i].y, w / 2, w / 2, colour);
            if (i + 1 < pts.size()) draw_line(img, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, w, colour);
        }
    }
}

void paint_sky_and_snow(Image& img, bool detail) {
    float s = static_cast<float>(img.w);
    vertical_gradient(img, 0, img.h - 1, {{0, rgb(24, 58, 138)}, {0.55f, rgb(92, 150, 224)}, {1, rgb(170, 206, 244)}});
    if (detail) {
        // a far range of snowy peaks along the horizon
        const float peaks[][2] = {{0.00f, 0.50f}, {0.12f, 0.40f}, {0.22f, 0.47f}, {0.36f, 0.33f}, {0.50f, 0.45f},
                                  {0.62f, 0.38f}, {0.76f, 0.50f}, {0.88f, 0.42f}, {1.00f, 0.52f}};
        std::vector<Pt> range;
        for (const auto& p : peaks) range.push_back({p[0] * s, p[1] * s});
        range.push_back({s, s});
        range.push_back({0, s});
        fill_polygon(img, range, rgb(206, 222, 246));
        // their shaded sides
        for (size_t i = 1; i + 1 < std::size(peaks); ++i)
            if (peaks[i][1] < peaks[i - 1][1] && peaks[i][1] < peaks[i + 1][1])
                fill_polygon(img,
                             {{peaks[i][0] * s, peaks[i][1] * s},
                              {peaks[i + 1][0] * s, peaks[i + 1][1] * s},
                              {(peaks[i][0] + 0.03f) * s, 0.62f * s}},
                             rgb(150, 176, 220));
    }
    // the slope the skier races down
    Outline snow;
    snow.add({{-1, slope_y(0) * s}, {s + 1, slope_y(1) * s}, {s + 1, s + 1}, {-1, s + 1}});
    fill_outline_shaded(img, snow, [&](int x, int y) {
        float depth = (y - slope_y(x / s) * s) / s;  // how far below the edge
        return mix(rgb(250, 252, 255), rgb(196, 214, 240), std::min(1.0f, depth * 2.5f));
    });
}

void paint_skier(Image& img, bool detail) {
    const SlopeFrame f(static_cast<float>(img.w), 0.46f, 0.92f);
    const float outline = detail ? std::max(1.0f, f.size / 110) : 0.0f;
    const Color suit = rgb(226, 46, 38), suit_far = rgb(156, 28, 32), helmet = rgb(255, 206, 40);
    const Color ski = rgb(28, 32, 52), pole = rgb(60, 64, 84);

    // the racer's shadow on the snow, and the spray thrown up behind the skis
    Pt shadow = f.at(-0.04f, 0.0f);
    fill_ellipse(img, shadow.x, shadow.y + f.px(0.012f), f.px(0.30f), f.px(0.03f), rgb(120, 140, 180), 0.35f);
    if (detail) {
        const float puffs[][3] = {{-0.40f, 0.05f, 0.050f}, {-0.47f, 0.11f, 0.042f}, {-0.53f, 0.04f, 0.036f},
                                  {-0.58f, 0.15f, 0.030f}, {-0.62f, 0.08f, 0.026f}, {-0.44f, 0.17f, 0.030f}};
        for (const auto& p : puffs) {
            Pt c = f.at(p[0], p[1]);
            fill_ellipse(img, c.x, c.y, f.px(p[2]), f.px(p[2]), rgb(255, 255, 255), 0.85f);
        }
    }

    // The body in a tuck: shins forward, thighs back, back flat, head up.
    // Small icons get a bigger head and thicker skis so they still read.
    const Pt ankle = f.at(0.00f, 0.05f), knee = f.at(0.13f, 0.17f), hip = f.at(-0.03f, 0.26f);
    const Pt shoulder = f.at(0.17f, 0.36f), hand = f.at(0.27f, 0.22f), head = f.at(0.28f, 0.45f);
    const float leg = f.px(0.08f), arm = f.px(0.06f), body = f.px(0.11f);
    const float ski_width = f.px(detail ? 0.03f : 0.045f), head_r = f.px(detail ? 0.072f : 0.085f);
    // the far leg and arm, a shade darker and a little behind
    auto far = [&](Pt p) { return Pt{p.x - f.px(0.035f), p.y}; };

    draw_part(img, {far(ankle), far(knee), far(hip)}, leg, suit_far, outline);
    for (float off : {-0.012f, 0.0f})  // two skis, tips bent up at the front
        draw_part(img, {f.at(-0.36f + off, 0.015f), f.at(0.30f + off, 0.015f), f.at(0.36f + off, 0.055f)}, ski_width,
                  ski, 0);
    if (detail) {
        // poles tucked under the arms, pointing back past the hips
        Pt pole_end = f.at(-0.32f, 0.33f);
        draw_line(img, hand.x, hand.y, pole_end.x, pole_end.y, f.px(0.018f), pole);
    }
    draw_part(img, {far(shoulder), far(hand)}, arm, suit_far, outline);
    draw_part(img, {ankle, knee, hip, shoulder}, leg, suit, outline);
    draw_part(img, {hip, shoulder}, body, suit, outline);
    draw_part(img, {head}, 2 * head_r, helmet, outline);
    if (detail) {
        // goggles on the helmet's front
        Pt g = f.at(0.33f, 0.455f);
        fill_ellipse(img, g.x, g.y, f.px(0.03f), f.px(0.024f), rgb(30, 36, 60));
    }
    draw_part(img, {shoulder, hand}, arm, suit, outline);
    fill_ellipse(img, ankle.x, ankle.y, f.px(0.05f), f.px(0.04f), ski);  // boots
}

Image icon(int size) {
    const bool detail = size >= 32;
    const float s = static_cast<float>(size);
    Image img(size, size);
    paint_sky_and_snow(img, detail);
    paint_skier(img, detail);

    // Everything outside the badge is transparent; its colours are left as
    // painted so the anti-aliased edge blends without a dark fringe.
    const float margin = std::max(1.0f, s / 32), radius = s * 0.2f;
    Image mask(size, size);
    mask.enable_alpha();
    fill_round_rect(mask, margin, margin, s - margin, s - margin, radius, {});
    if (size >= 48) {
        // a thin rim so the badge holds its shape on a light background
        Outline rim = round_rect_outline(margin, margin, s - margin, s - margin, radius);
        Outline inner = round_rect_outline(margin + s / 64, margin + s / 64, s - margin - s / 64, s - margin - s / 64,
                                           radius - s / 64);
        std::vector<Pt> hole(inner.contours[0].rbegin(), inner.contours[0].rend());
        rim.add(hole);
        fill_outline(img, rim, rgb(16, 30, 72), 0.6f);
    }
    img.alpha = mask.alpha;
    return img;
}

}  // namespace

bool make_icons(Output& out) {
    for (int size : kIconSizes) {
        std::string dim = std::to_string(size) + "x" + std::to_string(size);
        if (!out.put("icons/hicolor/" + dim + "/apps/kelvara.png", encode_png(icon(size)))) return false;
    }
    return true;
}

}  // namespace assetgen
