// Fault injection for the platform stand-ins.
//
// A test says "the Nth call of operation X from now fails with code C"; the
// stand-in asks check_fault(X) at the top of each call. Operation names are
// "family.operation", for example "display.flip", "surface.lock",
// "window.create", "sound.create". Every failure path of the game can so be
// reached from a test without a real failing device.
#pragma once
#include <string_view>

#include "platform/results.h"

namespace platform {

// Makes the nth (1-based) call of `operation` from now return `code`.
void inject_fault(std::string_view operation, int nth_call, Result code);

// Forgets every planned fault.
void clear_faults();

// Called by a stand-in operation: returns the planned code when this call is the
// one that must fail, else ok. Counts only operations that have a planned fault.
Result check_fault(std::string_view operation);

}  // namespace platform
