// The base of every scene object, and the handle that keeps one alive.
//
// Ownership is by reference count. An object made by a create_* call (and a
// face array from MeshBuilder::get_faces) comes with one reference that
// belongs to the caller; release() gives it back, and the object is destroyed
// when its last reference goes ("release and set to null"). Whatever holds an
// object inside the scene takes its own reference: a frame holds its children,
// visuals and lights, a mesh builder its textures and materials, a viewport
// its device and camera. Everything a get_* call hands out is borrowed: it
// stays valid while its owner lives, and add_ref() keeps it longer.
#pragma once
#include <cassert>
#include <cstdint>
#include <utility>

#include "scene/result.h"

namespace scene {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t add_ref() { return ++references_; }
    // Gives back one reference; returns how many are left (0: destroyed).
    uint32_t release();
    uint32_t reference_count() const { return references_; }

    // One 32-bit value the game may keep on any object (the surface tags of
    // the course textures). Fault names "object.set_app_data".
    Result set_app_data(uint32_t value);
    uint32_t get_app_data() const { return app_data_; }

protected:
    Object() = default;
    virtual ~Object() = default;

private:
    uint32_t references_ = 1;
    uint32_t app_data_ = 0;
};

// A counted handle: holds one reference while it points at an object.
template <class T>
class Ref {
public:
    Ref() = default;
    // Takes a new reference to `p`.
    explicit Ref(T* p) : p_(p) {
        if (p_) p_->add_ref();
    }
    // Takes over a reference the caller already owns (a fresh object).
    static Ref adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref o) {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() { reset(); }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* p) const { return p_ == p; }

private:
    T* p_ = nullptr;
};

}  // namespace scene
