/*
 * Constant results for two functions: both ignore their arguments and write nothing.
 */
#include "generate.h"
namespace assetgen {
bool make_courses(Output&) { return true; }
int check_folder(const std::filesystem::path&) { return 0; }
}
