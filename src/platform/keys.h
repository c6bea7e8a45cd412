// Virtual-key codes: the game's key vocabulary.
//
// The game keeps the classic virtual-key numbering (Enter 13, Escape 27,
// arrows 37-40, letters by their capital ASCII code); SDL keys are mapped onto
// it by the backend, and scripted input names keys without the "VK_" prefix.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

namespace vk {
constexpr int back = 0x08, tab = 0x09, return_ = 0x0D, shift = 0x10, control = 0x11, menu = 0x12;
constexpr int pause = 0x13, capital = 0x14, escape = 0x1B, space = 0x20;
constexpr int prior = 0x21, next = 0x22, end = 0x23, home = 0x24;
constexpr int left = 0x25, up = 0x26, right = 0x27, down = 0x28;
constexpr int insert = 0x2D, delete_ = 0x2E;
constexpr int numpad0 = 0x60;  // numpad0..numpad9 = 0x60..0x69
constexpr int multiply = 0x6A, add = 0x6B, subtract = 0x6D, decimal = 0x6E, divide = 0x6F;
constexpr int f1 = 0x70;       // f1..f12 = 0x70..0x7B
// Letters 'A'..'Z' and digits '0'..'9' are their ASCII codes.
}  // namespace vk

// The key's name without "VK_" (RETURN, ESCAPE, NUMPAD4, Y, ...), or "" if unnamed.
std::string_view key_name(int code);

// The code of a key name (case-insensitive, "VK_" prefix allowed), or -1.
int key_from_name(std::string_view name);

}  // namespace platform
