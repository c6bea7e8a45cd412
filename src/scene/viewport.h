// The viewport: a rectangle of the device seen from a camera frame.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/device.h"
#include "scene/frame.h"
#include "scene/object.h"

namespace scene {

namespace detail {
class Renderer;
}

// How many threads draw the pixels of each render, 1 .. max_render_threads.
// The pictures are the same for any number. Until set: the machine's cores,
// at most 4.
constexpr int max_render_threads = 8;
void set_render_threads(int count);
int render_threads();

class Viewport : public Object {
public:
    // The rectangle (x, y, width, height) must lie inside the device.
    static Result create(Device* device, Frame* camera, int32_t x, int32_t y, int32_t width,
                         int32_t height, Viewport*& out);

    // Fills the rectangle with the camera scene's background colour and
    // clears its depth. "viewport.clear".
    Result clear();
    // Clears only the depth inside the rectangle (x1, y1)-(x2, y2) (right and
    // bottom edges excluded), clipped to the viewport; the picture stays.
    // "viewport.clear_depth".
    Result clear_depth(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Draws what hangs under `scene` (lit by the lights under it, fogged by
    // its scene fog) as the camera sees it. "viewport.render".
    Result render(Frame* scene);
    // Marks a rectangle for presentation; the display's flip presents the
    // whole picture, so this only checks its arguments. "viewport.force_update".
    Result force_update(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // The view: the camera looks along its frame's +z. The field is half the
    // width of the view at distance 1 along the wider side of the rectangle.
    // Front plane 1 and back plane 100 until set; nothing nearer than the
    // front or farther than the back plane is drawn.
    // "viewport.set_back", "viewport.set_front", "viewport.set_field", "viewport.set_camera".
    Result set_back(float distance);
    Result set_front(float distance);
    Result set_field(float field);
    Result set_camera(Frame* camera);
    float back() const { return back_; }
    float front() const { return front_; }
    float field() const { return field_; }
    Frame* camera() const { return camera_.get(); }
    Device* device() const { return device_.get(); }
    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // What the last render did (for tests and benchmarks).
    struct Stats {
        uint32_t visuals = 0;         // visuals met under the scene
        uint32_t visuals_culled = 0;  // ... of which outside the view
        uint32_t faces = 0;           // faces of the visuals in view
        uint32_t faces_drawn = 0;     // ... that reached the rasterizer
        uint32_t transparent_faces = 0;
    };
    const Stats& stats() const;

    // Prefer create(). A viewport constructed directly has no device: its
    // clears and renders do nothing and succeed. It belongs to its owner and
    // must never be released.
    Viewport();
    ~Viewport() override;

private:
    Ref<Device> device_;
    Ref<Frame> camera_;
    int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    float front_ = 1, back_ = 100, field_ = 0.5f;
    std::unique_ptr<detail::Renderer> renderer_;
};

}  // namespace scene
