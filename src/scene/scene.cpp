/*
 * Frame::move hands the same delta down the tree of children; the viewport and device calls report
 * success without drawing.
 */
#include "scene/scene.h"

namespace scene {

Result Frame::move(float delta) {
    for (Frame* child : children) child->move(delta);
    return ok;
}

Result Viewport::clear() { return ok; }
Result Viewport::clear_depth(int, int, int, int) { return ok; }
Result Viewport::render(Frame*) { return ok; }
Result Viewport::force_update(int, int, int, int) { return ok; }
Result Device::update() { return ok; }

}  // namespace scene
