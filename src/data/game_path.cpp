/*
 * Makes game file names openable here; null gives an empty path.
 */
#include "data/data.h"

std::string Game_Path(const char* name) {
    std::string path = name ? name : "";
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}
