// The race palette reader.
#include "fuzz_support.h"
#include "shell/display_setup.h"
#include "shell/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Enter_Fuzz_Folder("palette");
    // Read_Race_Palette takes no file name, so the input has to be written under this fixed one.
    Write_Fuzz_File("stunt_1/xs_sr1.col", data, size);
    Reset_Failure_Record();
    Read_Race_Palette();
    return 0;
}
