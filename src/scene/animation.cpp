/*
 * Loads a frame hierarchy with its key animations and poses the frames for a given time. Both
 * loading entries end in load_content, which parses the text, builds frames and meshes through
 * Builder, and turns each animation into a track tied to its frame. Each track also stores the
 * frame's file transform split into scale, rotation and position. set_time starts from those
 * stored parts, replaces the ones that have keys, and writes the result to the frame, so a pose
 * depends on the time given and not on the previous pose.
 */
#include "scene/animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>

#include "scene/fault.h"
#include "scene/local.h"
#include "scene/mesh_load.h"

namespace scene {

// `out` is written only on success; after bad_alloc it keeps its old value.
Result AnimationSet::create(AnimationSet*& out) {
    auto* a = new (std::nothrow) AnimationSet;
    if (!a) return err::bad_alloc;
    out = a;
    return ok;
}

namespace {

// Holds the state shared by the recursive build of one file. It refers to the parsed file and the
// texture source, so both must outlive it.
struct Builder {
    const xfile::File& file;
    detail::TextureSource& textures;
    // Frames that name the same mesh index share one builder, so its data is converted and its
    // textures are requested once.
    std::map<size_t, Ref<MeshBuilder>> meshes;  // one builder per mesh of the file
    // These are plain pointers, valid while the holding frame in load_content keeps the tree
    // alive.
    std::map<std::string, Frame*> frames;       // by name, first one wins

    Result mesh(size_t index, Ref<MeshBuilder>& out) {
        auto it = meshes.find(index);
        if (it != meshes.end()) {
            out = it->second;
            return ok;
        }
        MeshBuilder* m = nullptr;
        if (MeshBuilder::create(m) != ok) return err::bad_alloc;
        // Adopted before anything can fail, so an early return releases the builder.
        out = Ref<MeshBuilder>::adopt(m);
        m->set_name(file.meshes[index].name);
        if (Result r = detail::MeshAppender::append(file.meshes[index], nullptr, textures, *m); r != ok)
            return r;
        // Entered only after the append succeeded; a half-filled builder never gets into the map.
        meshes[index] = out;
        return ok;
    }

    // Builds the frame before its children, so with a repeated name the outer or earlier frame is
    // the one the map keeps. Unnamed frames are built but cannot be animated.
    Result frame(const xfile::Frame& x, Frame* parent) {
        Frame* f = nullptr;
        if (Frame::create(parent, f) != ok) return err::bad_alloc;
        Ref<Frame> own = Ref<Frame>::adopt(f);  // the parent keeps it
        f->set_transform(x.transform);
        if (!x.name.empty()) frames.emplace(x.name, f);
        for (size_t m : x.meshes) {
            Ref<MeshBuilder> mb;
            if (Result r = mesh(m, mb); r != ok) return r;
            f->add_visual(mb.get());
        }
        for (const xfile::Frame& child : x.children)
            if (Result r = frame(child, f); r != ok) return r;
        return ok;
    }
};

// Finds the key at or before t and how far t lies towards the next one. With keys at 0, 10 and 30,
// t = 15 gives i = 1 and 5 / 20 = 0.25. At or outside the ends it returns 0 with the end key,
// which holds the first or last pose. Keys must be sorted by time and not empty.
float segment_fraction(const std::vector<xfile::Key>& keys, float t, size_t& i) {
    if (t <= keys.front().time) {
        i = 0;
        return 0;
    }
    if (t >= keys.back().time) {
        i = keys.size() - 1;
        return 0;
    }
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const xfile::Key& k) { return v < k.time; });
    // upper_bound finds the first key later than t, so with several keys at the same time the last
    // of them starts the segment.
    i = size_t(it - keys.begin()) - 1;
    float span = keys[i + 1].time - keys[i].time;
    return span > 0 ? (t - keys[i].time) / span : 0;
}

}  // namespace

Result AnimationSet::load(const char* file, LoadTextureCallback callback, void* arg, Frame* parent) {
    clear_last_error();  // what a failure of this load says is about this file
    if (Result r = check_fault("animation_set.load"); r != ok) return r;
    if (!file) return err::bad_value;
    if (!parent) return err::bad_object;
    std::string path = detail::native_path(file);
    std::vector<uint8_t> bytes;
    Result r = detail::read_whole_file(path, bytes);
    if (r == err::file_not_found) {
        detail::set_errorf("animation file '%s' not found", path.c_str());
        return r;
    }
    if (r != ok) return r;  // the reader said why
    return load_content(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        path.c_str(), callback, arg, parent);
}

// Shares its fault name with load, so one setting covers both entries.
Result AnimationSet::load_text(std::string_view text, const char* name, LoadTextureCallback callback,
                               void* arg, Frame* parent) {
    clear_last_error();  // what a failure of this load says is about this file
    if (Result r = check_fault("animation_set.load"); r != ok) return r;
    return load_content(text, name, callback, arg, parent);
}

// Everything that reads the file's content comes before the first change to `parent`: a parse
// error, a failed mesh or an unknown frame name returns while the new tree still hangs on the
// local holder, which is dropped on return.
Result AnimationSet::load_content(std::string_view text, const char* name, LoadTextureCallback callback,
                                  void* arg, Frame* parent) {
    if (!parent) return err::bad_object;
    std::string file_name = name ? name : "(animation)";
    xfile::File file;
    if (Result r = xfile::parse(text, file_name, file); r != ok) return r;

    // Everything is built under a holding frame first and moved under the
    // parent only when the whole file made sense.
    Frame* holder_raw = nullptr;
    if (Frame::create(nullptr, holder_raw) != ok) return err::bad_alloc;
    Ref<Frame> holder = Ref<Frame>::adopt(holder_raw);
    detail::TextureSource textures(callback, arg, file_name);
    Builder b{file, textures, {}, {}};
    std::vector<Ref<MeshBuilder>> loose_meshes;
    // Meshes outside any frame wait in a list, because adding them to the parent now would leave
    // them there if a later step failed.
    for (size_t m : file.top_meshes) {
        Ref<MeshBuilder> mb;
        if (Result r = b.mesh(m, mb); r != ok) return r;
        loose_meshes.push_back(mb);
    }
    for (const xfile::Frame& f : file.frames)
        if (Result r = b.frame(f, holder.get()); r != ok) return r;

    // Only the first animation set is used; loose animations count only when the file has no set
    // at all.
    const std::vector<xfile::Animation>& animations =
        file.animation_sets.empty() ? file.loose_animations : file.animation_sets.front().animations;
    std::vector<Track> tracks;
    for (const xfile::Animation& a : animations) {
        auto it = b.frames.find(a.frame);
        if (it == b.frames.end()) {
            detail::set_errorf("%s: an animation names frame '%s', which the file does not hold",
                               file_name.c_str(), a.frame.c_str());
            return err::bad_file;
        }
        Track t;
        t.frame = Ref<Frame>(it->second);
        t.animation = a;
        // segment_fraction searches by halves and needs rising times. The stable sort keeps keys
        // with equal times in file order.
        for (xfile::KeySet& ks : t.animation.key_sets)
            std::stable_sort(ks.keys.begin(), ks.keys.end(),
                             [](const xfile::Key& x, const xfile::Key& y) { return x.time < y.time; });
        const Matrix& m = it->second->transform();
        // Splits the file transform: row lengths are the scale, unit rows the rotation, row 3 the
        // position. A row 0 of (2, 0, 0) gives scale 2 and rotation row (1, 0, 0). set_time
        // multiplies them together again for parts without keys.
        t.base_scale = {length(m.row(0)), length(m.row(1)), length(m.row(2))};
        t.base_rotation = Matrix::from_rows(normalize(m.row(0)), normalize(m.row(1)), normalize(m.row(2)), {});
        t.base_position = m.row(3);
        tracks.push_back(std::move(t));
    }

    for (auto& mb : loose_meshes) parent->add_visual(mb.get());
    // Takes the front child each time, because add_child moves it out of the holder; the loop
    // relies on that to end.
    while (!holder->children().empty()) {
        Frame* child = holder->children().front().get();
        if (Result r = parent->add_child(child); r != ok) return r;
    }
    // Appends, so a second load adds its animations to those already in the set.
    for (Track& t : tracks) tracks_.push_back(std::move(t));
    return ok;
}

Result AnimationSet::set_time(float time) {
    if (Result r = check_fault("animation_set.set_time"); r != ok) return r;
    if (!std::isfinite(time)) return err::bad_value;
    for (Track& track : tracks_) {
        Vector scale = track.base_scale, position = track.base_position;
        Matrix rotation = track.base_rotation;
        bool whole_matrix = false;
        Matrix matrix;
        for (const xfile::KeySet& ks : track.animation.key_sets) {
            if (ks.keys.empty()) continue;
            float t = time;
            float first = ks.keys.front().time, last = ks.keys.back().time;
            // Each key set wraps over its own first-to-last range. The last > first test keeps a
            // single key, whose range is zero, away from fmod.
            if (track.animation.closed && last > first) {
                t = std::fmod(t - first, last - first);
                // fmod keeps the sign of its first argument. With keys from 10 to 110 and time
                // -20, the remainder is -30, which becomes 70 and then 80 once `first` is added
                // back.
                if (t < 0) t += last - first;
                t += first;
            }
            size_t i;
            float f = segment_fraction(ks.keys, t, i);
            const float* a = ks.keys[i].values;
            // At the last key there is no next one, so b is the same key and, with f = 0, the pose
            // is exactly that key.
            const float* b = ks.keys[std::min(i + 1, ks.keys.size() - 1)].values;
            auto lerp3 = [&] { return Vector{a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f}; };
            switch (ks.type) {
                case xfile::rotation_key:
                    rotation = matrix_from_quaternion(slerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, f));
                    break;
                case xfile::scale_key: scale = lerp3(); break;
                case xfile::position_key: position = lerp3(); break;
                // Any other key type is read as a full matrix of 16 values, row by row.
                default:
                    whole_matrix = true;
                    for (int k = 0; k < 16; ++k) matrix.m[k / 4][k % 4] = a[k] + (b[k] - a[k]) * f;
                    break;
            }
        }
        Matrix local;
        // A matrix key replaces the whole transform, even if the same animation also has rotation,
        // scale or position keys.
        if (whole_matrix) {
            local = matrix;
        } else {
            // Scale multiplies whole rows, the reverse of the split done at loading.
            local.set_row(0, rotation.row(0) * scale.x);
            local.set_row(1, rotation.row(1) * scale.y);
            local.set_row(2, rotation.row(2) * scale.z);
            local.set_row(3, position);
        }
        track.frame->set_transform(local);
    }
    return ok;
}

}  // namespace scene
