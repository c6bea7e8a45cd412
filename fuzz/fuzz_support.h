// What every fuzz target shares: a folder of its own to run in (the game
// reads its files by names relative to the working folder), the input
// written there as the file a reader opens, and the generated textures
// linked in when KELVARA_FUZZ_DATA names a data folder, so meshes that name
// textures load as they do in the game.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Enters the target's own folder under the temporary folder (once).
void Enter_Fuzz_Folder(const char* target);

// Writes the input as `name` (a path relative to the folder, whose folders
// are made as needed).
void Write_Fuzz_File(const char* name, const uint8_t* data, size_t size);

// The input as text (the .X, path and placement readers take text).
std::string Fuzz_Text(const uint8_t* data, size_t size);
