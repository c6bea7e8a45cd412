// The game clock: milliseconds like the multimedia timer, and sleep.
//
// Normally both read and wait on the real clock. With a fixed clock the time
// moves only by a set amount at every presented flip and by the asked amount
// at every sleep, so a run is repeatable frame for frame.
#pragma once
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start; wraps like a u32.
uint32_t time_get_time();

// Waits ms milliseconds, or advances the fixed clock by ms.
void sleep_ms(uint32_t ms);

// ms_per_flip > 0 switches to the fixed clock starting at `start`; 0 switches back.
void set_fixed_clock(uint32_t ms_per_flip, uint32_t start = 1000);
bool fixed_clock_active();

// Called by the presenter after each flip.
void clock_on_flip();

}  // namespace platform
