// Fault injection for the scene layer.
//
// A test says "the Nth call of operation X from now fails with code C"; each
// scene operation asks check_fault(X) before it does anything. Operation names
// are "object.operation": "frame.add_visual", "mesh_builder.load",
// "face.get_vertex", "root.create_frame", "device.execute", ... (each
// operation's comment in its header gives its name). A failed operation
// changes nothing.
#pragma once
#include <string_view>

#include "scene/result.h"

namespace scene {

// Makes the nth (1-based) call of `operation` from now return `code`.
void inject_fault(std::string_view operation, int nth_call, Result code);

// Forgets every planned fault.
void clear_faults();

namespace detail {
extern bool faults_planned;
Result check_planned_fault(std::string_view operation);
}  // namespace detail

// Called by a scene operation: the planned code when this call is the one that
// must fail, else ok. Costs one test of a flag while no fault is planned.
inline Result check_fault(std::string_view operation) {
    if (!detail::faults_planned) return ok;
    return detail::check_planned_fault(operation);
}

}  // namespace scene
