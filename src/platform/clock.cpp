#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

uint32_t g_fixed_step = 0;
uint32_t g_fixed_now = 0;

uint32_t real_ms() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    // Start well above zero like a machine that has been up a while, so that
    // "time since 0" computations behave as on a real clock.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count()) + 100000u;
}

}  // namespace

uint32_t time_get_time() { return g_fixed_step ? g_fixed_now : real_ms(); }

void sleep_ms(uint32_t ms) {
    if (g_fixed_step) {
        g_fixed_now += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void set_fixed_clock(uint32_t ms_per_flip, uint32_t start) {
    g_fixed_step = ms_per_flip;
    g_fixed_now = start;
}

bool fixed_clock_active() { return g_fixed_step != 0; }

void clock_on_flip() {
    if (g_fixed_step) g_fixed_now += g_fixed_step;
}

}  // namespace platform
