/*
 * Keeps the tree of frames and stores each frame's placement and motion relative to its parent.
 * Values given in a reference frame's space are carried to world space by the reference's world
 * transform, then into the parent's space by the inverse of the parent's. Vectors are rows, so a
 * product applies its left matrix first, and row 3 holds the position. Children are held through
 * Ref while parent_ is a plain pointer back, so attaching, detaching and destruction must keep the
 * two in step.
 */
#include "scene/frame.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "scene/fault.h"

namespace scene {
namespace {

bool finite(Vector v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Removes the first match only, which is enough because the add methods never list the same item
// twice. The order of the rest is kept.
template <class T>
bool remove_one(std::vector<Ref<T>>& list, T* item) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == item) {
            list.erase(it);
            return true;
        }
    return false;
}

}  // namespace

Result Frame::create(Frame* parent, Frame*& out) {
    auto* f = new (std::nothrow) Frame;
    if (!f) return err::bad_alloc;
    if (parent) {
        f->parent_ = parent;
        parent->children_.emplace_back(f);
    }
    out = f;
    return ok;
}

Frame::~Frame() {
    // A child can outlive this frame when something else holds it. It then becomes a root, instead
    // of keeping a pointer to a destroyed parent.
    for (auto& child : children_) child->parent_ = nullptr;
}

Frame* Frame::scene_root() {
    Frame* f = this;
    while (f->parent_) f = f->parent_;
    return f;
}

bool Frame::is_ancestor_of(const Frame* f) const {
    for (; f; f = f->parent_)
        if (f == this) return true;
    return false;
}

Result Frame::add_child(Frame* child) {
    if (Result r = check_fault("frame.add_child"); r != ok) return r;
    if (!child) return err::bad_object;
    // A frame counts as its own ancestor here, so adding a frame to itself is refused too. With a
    // loop, the walks up parent_ in scene_root and world_transform would not end.
    if (child->is_ancestor_of(this)) return err::bad_value;  // would make a loop
    if (child->parent_ == this) return ok;
    // The old parent's list may hold the last reference, so this one keeps the child alive between
    // leaving that list and joining the new one.
    Ref<Frame> keep(child);
    if (child->parent_) remove_one(child->parent_->children_, child);
    child->parent_ = this;
    children_.push_back(keep);
    return ok;
}

Result Frame::delete_child(Frame* child) {
    if (Result r = check_fault("frame.delete_child"); r != ok) return r;
    if (!child) return err::bad_object;
    if (child->parent_ != this) return err::not_found;
    // Cleared before the removal, because afterwards the pointer may no longer lead to a live
    // frame.
    child->parent_ = nullptr;
    remove_one(children_, child);  // may destroy the child
    return ok;
}

Result Frame::add_visual(Visual* visual) {
    if (Result r = check_fault("frame.add_visual"); r != ok) return r;
    if (!visual) return err::bad_object;
    for (auto& v : visuals_)
        if (v.get() == visual) return ok;
    visuals_.emplace_back(visual);
    return ok;
}

Result Frame::delete_visual(Visual* visual) {
    if (Result r = check_fault("frame.delete_visual"); r != ok) return r;
    if (!visual) return err::bad_object;
    return remove_one(visuals_, visual) ? ok : err::not_found;
}

Result Frame::add_light(Light* light) {
    if (Result r = check_fault("frame.add_light"); r != ok) return r;
    if (!light) return err::bad_object;
    for (auto& l : lights_)
        if (l.get() == light) return ok;
    lights_.emplace_back(light);
    return ok;
}

Result Frame::delete_light(Light* light) {
    if (Result r = check_fault("frame.delete_light"); r != ok) return r;
    if (!light) return err::bad_object;
    return remove_one(lights_, light) ? ok : err::not_found;
}

Matrix Frame::world_transform() const {
    Matrix m = local_;
    // Each ancestor multiplies on the right, from the nearest up to the root. With no turns, a
    // frame at (1,0,0) under a parent at (10,0,0) gets world position (11,0,0).
    for (const Frame* p = parent_; p; p = p->parent_) m = m * p->local_;
    return m;
}

Matrix Frame::reference_transform(Frame* reference) const {
    return reference ? reference->world_transform() : Matrix{};
}

Result Frame::set_position(Frame* reference, float x, float y, float z) {
    if (Result r = check_fault("frame.set_position"); r != ok) return r;
    Vector p{x, y, z};
    if (!finite(p)) return err::bad_value;
    Vector world = transform_point(p, reference_transform(reference));
    // With an unturned parent at (10,0,0), a world position of (12,0,0) is stored as (2,0,0). Only
    // row 3 is written, so the frame's turn and scale stay.
    Vector local = parent_ ? transform_point(world, inverse(parent_->world_transform())) : world;
    local_.set_row(3, local);
    return ok;
}

Result Frame::get_position(Frame* reference, Vector& out) {
    if (Result r = check_fault("frame.get_position"); r != ok) return r;
    Vector world = world_transform().row(3);
    out = reference ? transform_point(world, inverse(reference->world_transform())) : world;
    return ok;
}

// Builds three perpendicular unit axes in the reference's space, then carries them to the
// parent's. Rows 0 to 2 of local_ are replaced, so any scale they held is lost, while the position
// in row 3 stays.
Result Frame::set_orientation(Frame* reference, float dx, float dy, float dz, float ux, float uy, float uz) {
    if (Result r = check_fault("frame.set_orientation"); r != ok) return r;
    Vector dir{dx, dy, dz}, up{ux, uy, uz};
    if (!finite(dir) || !finite(up)) return err::bad_value;
    Vector z = normalize(dir);
    if (z.x == 0 && z.y == 0 && z.z == 0) return err::bad_value;
    // Direction (0,0,1) with up (0,1,0) gives x = (1,0,0) and then y = (0,1,0). An up that leans
    // towards the direction is straightened, since y is rebuilt from z and x.
    Vector x = normalize(cross(up, z));
    if (x.x == 0 && x.y == 0 && x.z == 0) {
        // Up along the direction: any up across it will do.
        Vector other = std::fabs(z.y) < 0.9f ? Vector{0, 1, 0} : Vector{0, 0, 1};
        x = normalize(cross(other, z));
    }
    Vector y = cross(z, x);
    // Rows in the reference's space, carried to world space, then to the parent's.
    Matrix ref = reference_transform(reference);
    Matrix rot = Matrix::from_rows(x, y, z, {});
    Matrix world = rot * ref;
    world.set_row(3, {});
    Matrix local = world;
    // Takes out the parent's turn, which world_transform will put back. If the parent already
    // faces the wanted way, the local turn comes out as none.
    if (parent_) {
        Matrix parent_inverse = inverse(parent_->world_transform());
        parent_inverse.set_row(3, {});
        local = world * parent_inverse;
    }
    // Only the turn is taken: the rows are made unit length again.
    local_.set_row(0, normalize(local.row(0)));
    local_.set_row(1, normalize(local.row(1)));
    local_.set_row(2, normalize(local.row(2)));
    return ok;
}

Result Frame::get_orientation(Frame* reference, Vector& direction, Vector& up) {
    if (Result r = check_fault("frame.get_orientation"); r != ok) return r;
    // Rows 2 and 1 of the world matrix are the directions that the frame's own +z and +y take in
    // world space. They are normalised on return, so scale along the chain does not change their
    // length.
    Matrix w = world_transform();
    if (reference) {
        Matrix inv = inverse(reference->world_transform());
        direction = normalize(transform_direction(w.row(2), inv));
        up = normalize(transform_direction(w.row(1), inv));
    } else {
        direction = normalize(w.row(2));
        up = normalize(w.row(1));
    }
    return ok;
}

Result Frame::set_transform(const Matrix& local) {
    if (Result r = check_fault("frame.set_transform"); r != ok) return r;
    local_ = local;
    // Forces the last column to 0, 0, 0, 1 whatever the caller passed, so that row 3 stays a plain
    // position and products up the tree keep that form.
    local_.m[0][3] = local_.m[1][3] = local_.m[2][3] = 0;
    local_.m[3][3] = 1;
    return ok;
}

Result Frame::set_rotation(Frame* reference, float ax, float ay, float az, float radians) {
    if (Result r = check_fault("frame.set_rotation"); r != ok) return r;
    Vector axis{ax, ay, az};
    if (!finite(axis) || !std::isfinite(radians)) return err::bad_value;
    Vector world = transform_direction(axis, reference_transform(reference));
    // The axis is converted once, at the time of the call. If the reference turns later, or this
    // frame gets another parent, the stored numbers stay the same.
    spin_axis_ = normalize(parent_ ? transform_direction(world, inverse(parent_->world_transform())) : world);
    // A zero axis switches the spin off, so move_tree does not build a turn from an axis without
    // direction.
    spin_ = (spin_axis_.x == 0 && spin_axis_.y == 0 && spin_axis_.z == 0) ? 0 : radians;
    return ok;
}

Result Frame::set_velocity(Frame* reference, float x, float y, float z) {
    if (Result r = check_fault("frame.set_velocity"); r != ok) return r;
    Vector v{x, y, z};
    if (!finite(v)) return err::bad_value;
    Vector world = transform_direction(v, reference_transform(reference));
    velocity_ = parent_ ? transform_direction(world, inverse(parent_->world_transform())) : world;
    return ok;
}

// Recurses without asking check_fault, so one move() counts as a single call for a planned fault,
// however many frames lie below.
void Frame::move_tree(float delta) {
    if (spin_ != 0) {
        // A spin of 0.5 with a delta of 2 turns the frame by 1 radian. The turn multiplies on the
        // right because its axis is in parent space.
        Matrix turn = matrix_from_quaternion(quaternion_from_axis_angle(spin_axis_, spin_ * delta));
        Vector t = local_.row(3);
        // The position is lifted out during the turn and put back after it. Otherwise the frame
        // would circle its parent's origin instead of spinning in place.
        local_.set_row(3, {});
        local_ = local_ * turn;
        local_.set_row(3, t);
    }
    if (velocity_.x != 0 || velocity_.y != 0 || velocity_.z != 0)
        local_.set_row(3, local_.row(3) + velocity_ * delta);
    for (auto& child : children_) child->move_tree(delta);
}

Result Frame::move(float delta) {
    if (Result r = check_fault("frame.move"); r != ok) return r;
    if (!std::isfinite(delta)) return err::bad_value;
    move_tree(delta);
    return ok;
}

Result Frame::set_sort_mode(SortMode mode) {
    if (Result r = check_fault("frame.set_sort_mode"); r != ok) return r;
    if (uint32_t(mode) > uint32_t(SortMode::back_to_front)) return err::bad_value;
    sort_mode_ = mode;
    return ok;
}

Result Frame::set_scene_background(Color color) {
    if (Result r = check_fault("frame.set_scene_background"); r != ok) return r;
    background_ = color;
    return ok;
}

Result Frame::set_scene_background_rgb(float red, float green, float blue) {
    // Has no fault check of its own: a fault planned for "frame.set_scene_background" also hits
    // this call.
    return set_scene_background(create_color_rgb(red, green, blue));
}

Result Frame::set_scene_fog_enable(bool on) {
    if (Result r = check_fault("frame.set_scene_fog_enable"); r != ok) return r;
    fog_enabled_ = on;
    return ok;
}

Result Frame::set_scene_fog_color(Color color) {
    if (Result r = check_fault("frame.set_scene_fog_color"); r != ok) return r;
    fog_color_ = color;
    return ok;
}

Result Frame::set_scene_fog_mode(FogMode mode) {
    if (Result r = check_fault("frame.set_scene_fog_mode"); r != ok) return r;
    if (uint32_t(mode) > uint32_t(FogMode::exponential_squared)) return err::bad_value;
    fog_mode_ = mode;
    return ok;
}

Result Frame::set_scene_fog_params(float start, float end, float density) {
    if (Result r = check_fault("frame.set_scene_fog_params"); r != ok) return r;
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(density)) return err::bad_value;
    fog_start_ = start;
    fog_end_ = end;
    fog_density_ = density;
    return ok;
}

}  // namespace scene
