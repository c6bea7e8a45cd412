// File names of the game written with "\\" open as paths of this system.
#include <gtest/gtest.h>

#include "data/data.h"

TEST(GamePath, BackslashesBecomeSlashes) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"stunt_1\\xs_sr1.col", "stunt_1/xs_sr1.col"},
        {"stunt_1\\textures\\pine_1.bmp", "stunt_1/textures/pine_1.bmp"},
        {"menu/menu_1.dpx", "menu/menu_1.dpx"},
        {"Ready_97.WAV", "Ready_97.WAV"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Game_Path(c.name), c.path) << c.name;
}
