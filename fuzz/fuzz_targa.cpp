// The 16-bit targa readers: the three fixed sizes, the sized reader with the
// size the picture's header claims, and the sky panorama drawn from what was
// read at a heading taken from the file.
#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "images/images.h"
#include "raster/raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Enter_Fuzz_Folder("targa");
    Write_Fuzz_File("picture.tga", data, size);
    static std::vector<uint8_t> panorama(PANORAMA_BYTES), screen(SCREEN_640_BYTES), back(SCREEN_640_BYTES);
    Read_Targa_640(screen.data(), "picture.tga");
    Read_Targa_512(screen.data(), "picture.tga");
    const int32_t heading = size >= 2 ? data[size - 2] | (data[size - 1] << 8) : 0;
    if (Read_Targa_Panorama(panorama.data(), "picture.tga")) {
        Draw_Panorama_640(back.data(), panorama.data(), heading, 0);
        Draw_Panorama_512(back.data(), panorama.data(), heading, 1024 - 1024);
    }
    if (size >= 16) {
        const int32_t width = std::clamp(data[12] | (data[13] << 8), 1, 640);
        const int32_t height = std::clamp(data[14] | (data[15] << 8), 1, 480);
        std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 2);
        Read_Targa_Sized(picture.data(), "picture.tga", width, height);
    }
    return 0;
}
