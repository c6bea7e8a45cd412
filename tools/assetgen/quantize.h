// Palettes for the 8-bit menu pages: a median-cut palette built from the
// page's picture and its sprite images together, so the sprites drawn over
// the picture use the same 256 colours. Index 0 is black and is kept for
// transparency: visible pixels map to indices 1..255.
#pragma once
#include <vector>

#include "image.h"

namespace assetgen {

struct WeightedImage {
    const Image* image;
    float weight;
};

Palette median_cut_palette(const std::vector<WeightedImage>& images);

// Maps an image onto the palette. With `dither` the error is diffused
// (Floyd-Steinberg); pixels whose alpha is below one half become index 0.
Indexed map_to_palette(const Image& img, const Palette& pal, bool dither);

}  // namespace assetgen
