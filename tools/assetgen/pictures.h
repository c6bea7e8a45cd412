// Shared picture painters of the menu and race screens.
#pragma once
#include <string>

#include "font.h"
#include "image.h"

namespace assetgen {

// Night-time mountain backdrop used behind the menu pages (640x480).
Image menu_backdrop(uint32_t seed, float brightness);
// The racer page picture (640x480); the racer pictures are drawn over its
// crops so they sit seamlessly on it.
Image racer_page_picture();
// The title "KELVARA" with its glow, centred on x, baseline y.
void draw_title(Image& img, float x, float y, float size);
// A small key cap with a label, top-left at (x, y); returns its width.
float draw_key_cap(Image& img, float x, float y, const std::string& label, float size);
// Premultiplied layer over a background: out = bg (1 - A) + layer.
void composite_layer(Image& bg_region, const Image& layer);

}  // namespace assetgen
