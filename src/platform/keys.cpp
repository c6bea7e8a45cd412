/*
 * Translates between virtual-key codes and their names. key_name holds the whole mapping, drawn
 * from constant tables and code ranges, and key_from_name searches it backwards, so a name added
 * on the one side is understood on the other.
 */
#include "platform/keys.h"

#include <array>
#include <cctype>
#include <string>

namespace platform {
namespace {

struct NamedKey {
    int code;
    std::string_view name;
};

constexpr std::array named_keys{
    NamedKey{vk::back, "BACK"},       NamedKey{vk::tab, "TAB"},
    NamedKey{vk::return_, "RETURN"},  NamedKey{vk::shift, "SHIFT"},
    NamedKey{vk::control, "CONTROL"}, NamedKey{vk::menu, "MENU"},
    NamedKey{vk::pause, "PAUSE"},     NamedKey{vk::capital, "CAPITAL"},
    NamedKey{vk::escape, "ESCAPE"},   NamedKey{vk::space, "SPACE"},
    NamedKey{vk::prior, "PRIOR"},     NamedKey{vk::next, "NEXT"},
    NamedKey{vk::end, "END"},         NamedKey{vk::home, "HOME"},
    NamedKey{vk::left, "LEFT"},       NamedKey{vk::up, "UP"},
    NamedKey{vk::right, "RIGHT"},     NamedKey{vk::down, "DOWN"},
    NamedKey{vk::insert, "INSERT"},   NamedKey{vk::delete_, "DELETE"},
    NamedKey{vk::multiply, "MULTIPLY"}, NamedKey{vk::add, "ADD"},
    NamedKey{vk::subtract, "SUBTRACT"}, NamedKey{vk::decimal, "DECIMAL"},
    NamedKey{vk::divide, "DIVIDE"},
};

constexpr std::array<std::string_view, 10> numpad_names{
    "NUMPAD0", "NUMPAD1", "NUMPAD2", "NUMPAD3", "NUMPAD4",
    "NUMPAD5", "NUMPAD6", "NUMPAD7", "NUMPAD8", "NUMPAD9"};
constexpr std::array<std::string_view, 12> function_names{
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view digits = "0123456789";

}  // namespace

// The returned view points into constant text, so it stays valid without a copy. Ranges are
// indexed by their offset: 0x74 minus f1 is 4, which gives F5.
std::string_view key_name(int code) {
    for (const auto& k : named_keys)
        if (k.code == code) return k.name;
    if (code >= 'A' && code <= 'Z') return letters.substr(code - 'A', 1);
    if (code >= '0' && code <= '9') return digits.substr(code - '0', 1);
    if (code >= vk::numpad0 && code < vk::numpad0 + 10) return numpad_names[code - vk::numpad0];
    if (code >= vk::f1 && code < vk::f1 + 12) return function_names[code - vk::f1];
    return {};
}

int key_from_name(std::string_view name) {
    std::string upper;
    // toupper needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string_view n = upper;
    if (n.substr(0, 3) == "VK_") n.remove_prefix(3);
    // An empty name must stop here, or it would match code 1, whose name is empty too.
    if (n.empty()) return -1;
    // For example "vk_numpad4" is reduced to NUMPAD4 and found at 0x64.
    for (int code = 1; code < 256; ++code)
        if (key_name(code) == n) return code;
    return -1;
}

}  // namespace platform
