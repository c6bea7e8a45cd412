/*
 * Counts an object's references down to its destruction, and keeps the library's one error text
 * along with the fixed names of its result codes. A failing call's code and the error text are
 * separate: nothing here sets one from the other.
 */
#include "scene/object.h"

#include <cstdio>

#include "scene/fault.h"

namespace scene {

uint32_t Object::release() {
    assert(references_ > 0 && "release() of an object that has no reference left");
    if (--references_ == 0) {
        // The destructor is protected, so outside code ends an object through here; the literal 0
        // is returned because the count is gone with it.
        delete this;
        return 0;
    }
    return references_;
}

Result Object::set_app_data(uint32_t value) {
    // Checked before the store, so a fault leaves the old value in place.
    if (Result r = check_fault("object.set_app_data"); r != ok) return r;
    app_data_ = value;
    return ok;
}

namespace {
std::string& error_text() {
    // Built on first use, so callers running during static initialization still find a constructed
    // string.
    static std::string text;
    return text;
}
}  // namespace

// Refers to the live string: copy it to keep the text past the next set or clear.
const std::string& last_error() { return error_text(); }
void clear_last_error() { error_text().clear(); }

namespace detail {
void set_error(const std::string& text) {
    error_text() = text;
}
}  // namespace detail

const char* result_text(Result r) {
    switch (r) {
        case ok: return "ok";
        case err::bad_object: return "bad object";
        case err::bad_type: return "bad type";
        case err::bad_alloc: return "out of memory";
        case err::face_used: return "face used";
        case err::not_found: return "not found";
        case err::not_done_yet: return "not done yet";
        case err::file_not_found: return "file not found";
        case err::bad_file: return "bad file";
        case err::bad_device: return "bad device";
        case err::bad_value: return "bad value";
        case err::bad_major_version: return "bad major version";
        case err::bad_minor_version: return "bad minor version";
        case err::unable_to_execute: return "unable to execute";
        case err::execute_create_failed: return "execute buffer not created";
        case err::execute_lock_failed: return "execute buffer not locked";
        case err::execute_failed: return "execute failed";
        default: return "unknown";
    }
}

}  // namespace scene
