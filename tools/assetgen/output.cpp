/*
 * Writes files under the root folder and folds each result into one running flag, so a single
 * failure keeps ok() false from then on; failed paths are still recorded.
 */
#include "output.h"

#include <cstdio>

namespace assetgen {

bool Output::put(const std::string& rel, const Bytes& data) {
    bool good = !data.empty() && write_file(root_ / rel, data);
    if (data.empty()) std::fprintf(stderr, "kelvara-assets: nothing to write for %s\n", rel.c_str());
    ok_ = ok_ && good;
    written_.push_back(rel);
    return good;
}

bool Output::put_text(const std::string& rel, const std::string& text) {
    bool good = write_file(root_ / rel, std::string_view(text));
    ok_ = ok_ && good;
    written_.push_back(rel);
    return good;
}

}  // namespace assetgen
