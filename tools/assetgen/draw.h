// Anti-aliased 2D painting into full-colour images: filled outlines (the text
// glyphs use the same filler), rectangles, discs, lines and gradients.
#pragma once
#include <functional>
#include <vector>

#include "image.h"

namespace assetgen {

struct Pt {
    float x = 0, y = 0;
};

// Closed outlines; overlapping contours fill by the non-zero winding rule.
struct Outline {
    std::vector<std::vector<Pt>> contours;
    void add(std::vector<Pt> c) { contours.push_back(std::move(c)); }
};

void fill_outline(Image& img, const Outline& shape, Color c, float opacity = 1.0f);
// Fills with a colour chosen per pixel (gradients, textures inside shapes).
void fill_outline_shaded(Image& img, const Outline& shape, const std::function<Color(int, int)>& colour,
                         float opacity = 1.0f);
void fill_polygon(Image& img, const std::vector<Pt>& pts, Color c, float opacity = 1.0f);
void fill_rect(Image& img, float x0, float y0, float x1, float y1, Color c, float opacity = 1.0f);
void fill_round_rect(Image& img, float x0, float y0, float x1, float y1, float radius, Color c,
                     float opacity = 1.0f);
Outline round_rect_outline(float x0, float y0, float x1, float y1, float radius);
void fill_ellipse(Image& img, float cx, float cy, float rx, float ry, Color c, float opacity = 1.0f);
void draw_line(Image& img, float x0, float y0, float x1, float y1, float width, Color c, float opacity = 1.0f);
// A ring between two radii (a hoop seen face on).
void fill_ring(Image& img, float cx, float cy, float r_outer, float r_inner, Color c, float opacity = 1.0f);

// Vertical gradient over rows y0..y1 through the given stops (t in 0..1, ascending).
struct Stop {
    float t;
    Color c;
};
void vertical_gradient(Image& img, int y0, int y1, const std::vector<Stop>& stops);
Color gradient_at(const std::vector<Stop>& stops, float t);

// Soft glow: a disc whose opacity falls off to zero at radius r.
void glow(Image& img, float cx, float cy, float r, Color c, float strength);

// Copies `src` onto `dst` at (x, y), using src.alpha when present.
void blit(Image& dst, const Image& src, int x, int y, float opacity = 1.0f);

// Box blur of the whole image, `radius` pixels, repeated `passes` times.
void blur(Image& img, int radius, int passes = 2);

Image crop(const Image& img, int x, int y, int w, int h);
Image resize(const Image& img, int w, int h);  // area-averaging / bilinear resample

}  // namespace assetgen
