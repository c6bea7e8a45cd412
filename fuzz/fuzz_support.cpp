/*
 * Gives a fuzz target a private working folder and puts each input there as a file.
 * Enter_Fuzz_Folder has to run before the first Write_Fuzz_File, because names are relative and
 * its chdir is what makes them land in that folder. The folder's path is held in one static,
 * shared with the exit handler that deletes the folder. Failing to enter the folder or write a
 * file aborts the process.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
fs::path& Fuzz_Folder() {
    static fs::path folder;
    return folder;
}
void Remove_Fuzz_Folder() {
    std::error_code error;
    fs::remove_all(Fuzz_Folder(), error);
}
}  // namespace

void Enter_Fuzz_Folder(const char* target) {
    static bool entered = false;
    if (entered) return;
    entered = true;
    fs::path& folder = Fuzz_Folder();
    folder = fs::temp_directory_path() / ("kelvara-fuzz-" + std::string(target) + "-" +
                                                         std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder / "stunt_1");
    if (const char* data = std::getenv("KELVARA_FUZZ_DATA")) {
        // Made absolute before the chdir below, or a relative data folder would be looked up
        // inside the fuzz folder.
        const fs::path textures = fs::absolute(data) / "stunt_1" / "textures";
        if (fs::is_directory(textures)) fs::create_directory_symlink(textures, folder / "stunt_1" / "textures", error);
    }
    if (chdir(folder.c_str()) != 0) {
        std::perror(folder.c_str());
        std::abort();
    }
    std::atexit(Remove_Fuzz_Folder);
}

void Write_Fuzz_File(const char* name, const uint8_t* data, size_t size) {
    const fs::path parent = fs::path(name).parent_path();
    if (!parent.empty()) fs::create_directories(parent);
    FILE* f = std::fopen(name, "wb");
    if (!f) {
        std::perror(name);
        std::abort();
    }
    // An empty input skips the write and leaves an empty file.
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

std::string Fuzz_Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }
