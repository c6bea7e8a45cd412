// Screen_Picture: the one full-screen picture of the loading and after-race
// screens. Whoever leaves a screen frees it.
#include <cstdio>

#include "data/data.h"
#include "images/images.h"
#include "menu/menu.h"

void Release_Screen_Picture() {
    std::vector<uint8_t>().swap(Screen_Picture);
    Screen_Picture_Width = Screen_Picture_Height = 0;
}

namespace {

// Width and height from a targa's header; false when it has none.
bool Targa_Size(const char* name, int32_t& width, int32_t& height) {
    FILE* f = std::fopen(Game_Path(name).c_str(), "rb");
    if (!f) return false;
    uint8_t header[TARGA_HEADER_BYTES];
    const bool got = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    if (!got) return false;
    width = header[12] | header[13] << 8;
    height = header[14] | header[15] << 8;
    return true;
}

}  // namespace

int Load_Screen_Picture(const char* name) {
    Release_Screen_Picture();
    Screen_Picture.assign(SCREEN_PICTURE_BYTES, 0);
    int32_t width = 0, height = 0;
    // The 640x480 reader takes the 512x384 pictures too: a smaller file fills less.
    // (The reader says on standard error which file failed and why.)
    if (!Read_Targa_640(Screen_Picture.data(), name) || !Targa_Size(name, width, height)) {
        Release_Screen_Picture();
        return 0;
    }
    // A header that claims more than the buffer holds is read as the screen it fills.
    if (width <= 0 || height <= 0 || int64_t{width} * height * 2 > int64_t{SCREEN_640_BYTES}) {
        width = 640;
        height = 480;
    }
    Screen_Picture_Width = width;
    Screen_Picture_Height = height;
    return 1;
}
