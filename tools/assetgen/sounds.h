// The nineteen sound effects, synthesised from noise, filters and envelopes.
#pragma once
#include <string>
#include <vector>

#include "formats.h"

namespace assetgen {

struct SoundFile {
    int slot;
    std::string path;  // inside the data folder
    bool looped;       // played looping: must wrap without a click
};

// The slot table in loading order.
const std::vector<SoundFile>& sound_files();

// Synthesises the sound of a slot.
Sound make_sound(int slot);

}  // namespace assetgen
