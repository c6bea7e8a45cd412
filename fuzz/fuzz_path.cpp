// The recorded-path readers: a computer racer's path at full size and at a
// small capacity (the overflow rule), and the demo path.
#include <vector>

#include "data/data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Enter_Fuzz_Folder("path");
    Write_Fuzz_File("path.vue", data, size);
    static std::vector<Path_Point> points(VIEW_PATH_POINTS);
    int32_t count = 0;
    Read_View_Path("path.vue", count, points.data());
    Read_View_Path("path.vue", count, points.data(), 16);
    Read_Demo_Path("path.vue", count, points.data());
    return 0;
}
