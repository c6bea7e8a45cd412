// Animation sets: a frame hierarchy loaded from a .X file with keys that pose
// its frames over time (the racers and the menu arrow).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "scene/frame.h"
#include "scene/mesh.h"
#include "scene/object.h"
#include "scene/xfile.h"

namespace scene {

class AnimationSet : public Object {
public:
    static Result create(AnimationSet*& out);

    // Loads a .X file under `parent`: the file's frames become children of
    // `parent` (with their meshes as visuals; meshes outside any frame hang on
    // `parent` itself), and the animations of the file's first animation set
    // (or the file's loose animations) join this set. Texture names go to
    // `callback` as for a mesh builder. On failure nothing is added anywhere.
    // Fault name "animation_set.load".
    Result load(const char* file, LoadTextureCallback callback, void* arg, Frame* parent);
    Result load_text(std::string_view text, const char* name, LoadTextureCallback callback, void* arg,
                     Frame* parent);

    // Poses every animated frame for time `time` (in the file's key ticks):
    // positions and scales are interpolated linearly between the keys around
    // the time, rotations along the shorter arc, matrices element by element.
    // Before the first key an animation holds its first pose, after the last
    // its last one, unless its options make it closed: then it repeats.
    // A frame keeps the parts of its file transform its keys do not give.
    // Fault name "animation_set.set_time".
    Result set_time(float time);

    uint32_t animation_count() const { return uint32_t(tracks_.size()); }

private:
    AnimationSet() = default;
    Result load_content(std::string_view text, const char* name, LoadTextureCallback callback, void* arg,
                        Frame* parent);
    struct Track {
        Ref<Frame> frame;
        xfile::Animation animation;
        Vector base_scale;
        Matrix base_rotation;
        Vector base_position;
    };
    std::vector<Track> tracks_;
};

}  // namespace scene
