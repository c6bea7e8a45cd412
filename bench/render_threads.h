// KELVARA_RENDER_THREADS, when set, is how many threads draw each render in
// the benchmarks that include this (else the scene layer's own default);
// each including file sets it as the program starts.
#pragma once
#include <cstdlib>

#include "scene/viewport.h"

namespace bench {

[[maybe_unused]] static const bool render_threads_from_environment = [] {
    if (const char* n = std::getenv("KELVARA_RENDER_THREADS")) scene::set_render_threads(std::atoi(n));
    return true;
}();

}  // namespace bench
