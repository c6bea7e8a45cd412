// Frames: the scene graph. A frame has a placement relative to its parent,
// children, visuals (a visual may hang on many frames at once) and lights.
// A frame with no parent is the root of a scene; the scene's background and
// fog are set on that root.
#pragma once
#include <cstdint>
#include <vector>

#include "scene/math.h"
#include "scene/mesh.h"
#include "scene/object.h"
#include "scene/texture.h"

namespace scene {

enum class SortMode : uint32_t { from_parent = 0, none = 1, front_to_back = 2, back_to_front = 3 };
enum class FogMode : uint32_t { linear = 0, exponential = 1, exponential_squared = 2 };

class Frame : public Object {
public:
    // A new frame, a child of `parent` (null: a new scene root).
    static Result create(Frame* parent, Frame*& out);

    Frame* parent() const { return parent_; }
    // The top of this frame's hierarchy (the frame itself when it has no parent).
    Frame* scene_root();
    const std::vector<Ref<Frame>>& children() const { return children_; }
    const std::vector<Ref<Visual>>& visuals() const { return visuals_; }
    const std::vector<Ref<Light>>& lights() const { return lights_; }

    // Makes `child` a child of this frame, taking it from its old parent; its
    // placement relative to its parent is kept. Fault name "frame.add_child".
    Result add_child(Frame* child);
    // Removes a child (not_found when it is not one). "frame.delete_child".
    Result delete_child(Frame* child);

    // Hangs a visual on the frame; adding one that hangs here already changes
    // nothing. "frame.add_visual".
    Result add_visual(Visual* visual);
    // not_found when the visual does not hang here. "frame.delete_visual".
    Result delete_visual(Visual* visual);
    Result add_light(Light* light);     // "frame.add_light"
    Result delete_light(Light* light);  // "frame.delete_light"

    // Placement. `reference` is the frame whose space the values are given in;
    // null means world space (the space of the scene roots).
    // "frame.set_position", "frame.get_position".
    Result set_position(Frame* reference, float x, float y, float z);
    Result get_position(Frame* reference, Vector& out);
    // Turns the frame so that its +z points along `direction` and its +y
    // along `up` as far as it can (x = up x direction, y = direction x x, both
    // normalised); the position stays. A zero or non-finite direction is
    // bad_value; an up along the direction is replaced by another up.
    // "frame.set_orientation", "frame.get_orientation".
    Result set_orientation(Frame* reference, float dx, float dy, float dz, float ux, float uy, float uz);
    Result get_orientation(Frame* reference, Vector& direction, Vector& up);

    // The placement relative to the parent as a matrix. "frame.set_transform".
    Result set_transform(const Matrix& local);
    const Matrix& transform() const { return local_; }
    // This frame's space to world space.
    Matrix world_transform() const;

    // Motion applied by move(): a spin about `axis` (given in the reference's
    // space) of `radians` per unit of delta, and a velocity in scene units per
    // unit of delta. "frame.set_rotation", "frame.set_velocity".
    Result set_rotation(Frame* reference, float ax, float ay, float az, float radians);
    Result set_velocity(Frame* reference, float x, float y, float z);
    // Advances the motions of this frame and its children by `delta`.
    // "frame.move".
    Result move(float delta);

    // Kept for the game; the renderer sorts transparent faces back to front
    // whatever the frames ask. "frame.set_sort_mode".
    Result set_sort_mode(SortMode mode);
    SortMode sort_mode() const { return sort_mode_; }

    // --- the scene's look, read from the scene root ---------------------------
    // "frame.set_scene_background".
    Result set_scene_background(Color color);
    Result set_scene_background_rgb(float red, float green, float blue);
    Color scene_background() const { return background_; }
    // "frame.set_scene_fog_enable", "..._fog_color", "..._fog_mode", "..._fog_params".
    Result set_scene_fog_enable(bool on);
    Result set_scene_fog_color(Color color);  // alpha ignored
    Result set_scene_fog_mode(FogMode mode);  // linear is the only one drawn
    Result set_scene_fog_params(float start, float end, float density);
    bool scene_fog_enabled() const { return fog_enabled_; }
    Color scene_fog_color() const { return fog_color_; }
    FogMode scene_fog_mode() const { return fog_mode_; }
    float scene_fog_start() const { return fog_start_; }
    float scene_fog_end() const { return fog_end_; }
    float scene_fog_density() const { return fog_density_; }

    // Prefer create(). A frame constructed directly (a static or a member)
    // belongs to its owner and must never be released.
    Frame() = default;
    ~Frame() override;

private:
    bool is_ancestor_of(const Frame* f) const;
    Matrix reference_transform(Frame* reference) const;  // reference space -> world
    void move_tree(float delta);

    Frame* parent_ = nullptr;
    std::vector<Ref<Frame>> children_;
    std::vector<Ref<Visual>> visuals_;
    std::vector<Ref<Light>> lights_;
    Matrix local_;
    Vector spin_axis_;  // parent space
    float spin_ = 0;
    Vector velocity_;   // parent space
    SortMode sort_mode_ = SortMode::from_parent;
    Color background_ = 0xFF000000u;
    bool fog_enabled_ = false;
    Color fog_color_ = 0;
    FogMode fog_mode_ = FogMode::linear;
    float fog_start_ = 1, fog_end_ = 100, fog_density_ = 1;
};

}  // namespace scene
