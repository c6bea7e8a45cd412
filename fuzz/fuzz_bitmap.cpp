// The menu pages' 8-bit bitmap reader: any file, into a full-screen buffer
// and into one too small for most pictures.
#include <vector>

#include "fuzz_support.h"
#include "images/images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Enter_Fuzz_Folder("bitmap");
    Write_Fuzz_File("picture.bmp", data, size);
    static std::vector<uint8_t> screen(640 * 480), small(64 * 64);
    Read_Bitmap_8(screen.data(), "picture.bmp", screen.size());
    Read_Bitmap_8(small.data(), "picture.bmp", small.size());
    return 0;
}
