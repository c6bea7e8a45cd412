/*
 * Checks what callers ask of a view and passes the drawing to a renderer, which reads the
 * rectangle, planes and camera back from the viewport it is given. create() sets device, camera
 * and renderer together, while a directly constructed viewport has none of them. That is why the
 * drawing calls test the device before they touch the renderer.
 */
#include "scene/viewport.h"

#include <cmath>
#include <new>

#include "scene/fault.h"
#include "scene/render.h"

namespace scene {

Result Viewport::create(Device* device, Frame* camera, int32_t x, int32_t y, int32_t width, int32_t height,
                        Viewport*& out) {
    if (!device || !camera) return err::bad_object;
    // The sums are made in 64 bits so that a huge x or width cannot wrap past the test. On a
    // device 640 wide, x 600 takes width 40 but not 41.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t(x) + width > device->width() ||
        int64_t(y) + height > device->height())
        return err::bad_value;
    auto* v = new (std::nothrow) Viewport;
    if (!v) return err::bad_alloc;
    v->renderer_.reset(new (std::nothrow) detail::Renderer);
    if (!v->renderer_) {
        v->release();
        return err::bad_alloc;
    }
    v->device_ = Ref<Device>(device);
    v->camera_ = Ref<Frame>(camera);
    v->x_ = x, v->y_ = y, v->width_ = width, v->height_ = height;
    out = v;
    return ok;
}

// Defined here because destroying the unique_ptr needs the full Renderer type, which the header
// only declares.
Viewport::Viewport() = default;
Viewport::~Viewport() = default;

Result Viewport::clear() {
    if (Result r = check_fault("viewport.clear"); r != ok) return r;
    if (!device_) return ok;
    return renderer_->clear(*this, true, x_, y_, x_ + width_, y_ + height_);
}

Result Viewport::clear_depth(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (Result r = check_fault("viewport.clear_depth"); r != ok) return r;
    if (!device_) return ok;
    return renderer_->clear(*this, false, x1, y1, x2, y2);
}

Result Viewport::render(Frame* scene) {
    if (Result r = check_fault("viewport.render"); r != ok) return r;
    if (!scene) return err::bad_object;
    if (!device_) return ok;
    return renderer_->render(*this, scene);
}

Result Viewport::force_update(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (Result r = check_fault("viewport.force_update"); r != ok) return r;
    if (x2 < x1 || y2 < y1) return err::bad_value;
    return ok;
}

// Front must stay below back after each single call, so order matters: going from 1 and 100 to 200
// and 1000 needs the back plane set first.
Result Viewport::set_back(float distance) {
    if (Result r = check_fault("viewport.set_back"); r != ok) return r;
    if (!std::isfinite(distance) || !(distance > front_)) return err::bad_value;
    back_ = distance;
    return ok;
}

Result Viewport::set_front(float distance) {
    if (Result r = check_fault("viewport.set_front"); r != ok) return r;
    if (!std::isfinite(distance) || !(distance > 0) || !(distance < back_)) return err::bad_value;
    front_ = distance;
    return ok;
}

Result Viewport::set_field(float field) {
    if (Result r = check_fault("viewport.set_field"); r != ok) return r;
    if (!std::isfinite(field) || !(field > 0)) return err::bad_value;
    field_ = field;
    return ok;
}

Result Viewport::set_camera(Frame* camera) {
    if (Result r = check_fault("viewport.set_camera"); r != ok) return r;
    if (!camera) return err::bad_object;
    camera_ = Ref<Frame>(camera);
    return ok;
}

// Without a renderer the caller gets a shared set of zeros; otherwise the reference is to the
// renderer's own live counts.
const Viewport::Stats& Viewport::stats() const {
    static const Stats none;
    return renderer_ ? renderer_->stats : none;
}

}  // namespace scene
