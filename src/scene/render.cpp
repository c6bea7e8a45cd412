/*
 * Draws a tree of frames through a viewport's camera onto a 16-bit target. A render first gathers
 * the lights and mesh instances, orders the instances and has the strip threads walk the list; for
 * each instance positions go to view space in blocks, faces are culled, lit, clipped and
 * projected, and then rasterized at once or set aside to be blended far to near. Caches are not
 * emptied between meshes but outdated by a stamp, so begin_instance has to come before any lookup
 * of a projected point or a lit corner. Helper renderers copy the settings of the render from the
 * main one and read its instance list, but keep caches of their own.
 */
#include "scene/render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scene::detail {
namespace {

// Clip planes: near, far, then the four sides widened by a guard band (the
// rasterizer clips to the pixel rectangle itself; the band only keeps the
// projected coordinates small).
enum Plane { NEAR, FAR, LEFT, RIGHT, TOP, BOTTOM, PLANE_COUNT };
// With a viewport 640 wide at x 0, the half width 320 grows to 384, so clipped corners land
// between x = -64 and x = 704.
constexpr float guard_pixels = 64;
// Lit corners remembered by value; a later one with the same hash takes the
// place (the game's meshes repeat a corner within the next few faces).
constexpr size_t shared_entries = 4096;
// Kept lighting for this many differently turned instances of a mesh.
constexpr size_t kept_turns = 8;

// Keeps the top 5, 6 and 5 bits: red 255, green 128, blue 8 give 0xF800 | 0x0400 | 0x0001 =
// 0xFC01.
uint16_t to_565(Color c) {
    return uint16_t(((color_red(c) & 0xF8) << 8) | ((color_green(c) & 0xFC) << 3) | (color_blue(c) >> 3));
}

// The rows are what the three axes become, so the longest is the most a length can grow under a
// matrix that scales along the axes and then turns: scales of 1, 2 and 3 give 3. gather uses it to
// carry a sphere's radius into the view.
float max_axis_scale(const Matrix& m) {
    return std::max({length(m.row(0)), length(m.row(1)), length(m.row(2))});
}

// Of the 3x3 part: negative when the matrix mirrors.
float determinant(const Matrix& a) {
    const auto& m = a.m;
    // Expanded along the first row. A scale of -1 on one axis gives -1; on two axes it gives 1, as
    // two mirrorings make a turn.
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace

// Checks the device's buffers and describes them in pixels rather than bytes, with the part of the
// viewport that lies on the target as the clip rectangle. On failure `out` is left as it was.
Result Renderer::target_for(Viewport& viewport, RasterTarget& out) {
    RenderTarget rt = viewport.device()->target();
    // Pitches come in bytes, two to a pixel, so a row of 640 needs at least 1280. An odd pitch
    // could not be halved into whole pixels below.
    if (!rt.pixels || rt.width <= 0 || rt.height <= 0 || rt.pitch < rt.width * 2 || (rt.pitch & 1))
        return err::bad_device;
    if (rt.depth && (rt.depth_pitch < rt.width * 2 || (rt.depth_pitch & 1))) return err::bad_device;
    out = RasterTarget{};
    out.pixels = rt.pixels;
    out.pitch = rt.pitch / 2;
    if (rt.depth) {
        out.depth = rt.depth;
        out.depth_pitch = rt.depth_pitch / 2;
    } else {
        // A device without a depth buffer gets one kept by the renderer. Its contents last from
        // call to call, so that a clear followed by renders works as with a device's own; only a
        // change of shape refills it. The width is compared too, as 320x200 and 200x320 need the
        // same count.
        size_t need = size_t(rt.width) * size_t(rt.height);
        if (own_depth_.size() != need || own_depth_width_ != rt.width) {
            own_depth_.assign(need, 0xFFFF);
            own_depth_width_ = rt.width;
        }
        out.depth = own_depth_.data();
        out.depth_pitch = rt.width;
    }
    // The far edges are exclusive. A viewport at x = -10 and 100 wide covers columns 0 to 89; one
    // wholly off the target ends up with its first edge at or past its last.
    out.clip_x0 = std::max(0, viewport.x());
    out.clip_y0 = std::max(0, viewport.y());
    out.clip_x1 = std::min(rt.width, viewport.x() + viewport.width());
    out.clip_y1 = std::min(rt.height, viewport.y() + viewport.height());
    return ok;
}

// Clears the part of the given rectangle (x2 and y2 exclusive) that lies in the viewport. Depth is
// reset every time, the picture only when asked for, and then to black if the viewport has no
// camera to give a scene.
Result Renderer::clear(Viewport& viewport, bool picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    RasterTarget t;
    if (Result r = target_for(viewport, t); r != ok) return r;
    int32_t cx0 = std::max(t.clip_x0, x1), cy0 = std::max(t.clip_y0, y1);
    int32_t cx1 = std::min(t.clip_x1, x2), cy1 = std::min(t.clip_y1, y2);
    // Nothing to clear counts as success, and the threads are not woken for it.
    if (cx0 >= cx1 || cy0 >= cy1) return ok;
    uint16_t background = 0;
    if (picture && viewport.camera()) background = to_565(viewport.camera()->scene_root()->scene_background());
    threads_.clear(t, cx0, cy0, cx1, cy1, picture, background);
    return ok;
}

// Walks the tree depth first, collecting lights and the meshes that may be seen. Nothing is drawn
// here: a light found late in the tree also shines on meshes met before it, so the whole walk has
// to be over before the first corner is lit.
void Renderer::gather(Frame* frame, const Matrix& parent_world) {
    // Vectors are rows, so the frame's own transform applies first and its parent's after it.
    Matrix world = frame->transform() * parent_world;
    for (auto& light : frame->lights()) {
        Light* l = light.get();
        ColorValue c = l->color();
        if (mono_) {
            // One grey for all three channels, their mean: (0.9, 0.6, 0.3) becomes 0.6.
            float grey = (c.r + c.g + c.b) / 3;
            c = {grey, grey, grey, 1};
        }
        if (l->type() == LightType::ambient) {
            // Ambient light has no place or direction, so it is summed up once here and starts off
            // every corner's diffuse light.
            ambient_.r += c.r, ambient_.g += c.g, ambient_.b += c.b;
            continue;
        }
        ViewLight v;
        // Whatever is neither ambient nor directional is lit as a point light.
        v.type = l->type() == LightType::directional ? LightType::directional : LightType::point;
        v.color = c;
        // A light shines along its frame's z axis, row 2. The direction is kept in the view and in
        // the world: lighting that is to outlast a camera move can only be worked out from the
        // second.
        v.direction = normalize(transform_direction(world.row(2), view_));
        v.world_direction = normalize(world.row(2));
        v.position = transform_point(world.row(3), view_);
        v.range = l->range();
        // One point light makes lighting depend on position for every mesh, so it turns off the
        // kept lighting for the whole render.
        if (v.type == LightType::point) point_lights_ = true;
        lights_.push_back(v);
    }
    for (auto& visual : frame->visuals()) {
        auto* mesh = static_cast<MeshBuilder*>(visual.get());
        ++stats.visuals;
        if (mesh->faces().empty()) continue;
        Vector centre;
        float radius;
        mesh->bounding_sphere(centre, radius);
        Matrix mv = world * view_;
        Vector c = transform_point(centre, mv);
        float r = radius * max_axis_scale(mv);
        // Signed distances of the sphere's centre to the six planes, positive inside; the side
        // normals have length 1, so all can be held against the radius. With front 1 and radius 2,
        // a centre at z = 10 is 9 inside, one at z = 0.5 straddles the plane (-0.5), and one at z
        // = -2 is wholly outside (-3).
        float d[PLANE_COUNT] = {c.z - front_, back_ - c.z, dot(plane_normals_[0], c), dot(plane_normals_[1], c),
                                dot(plane_normals_[2], c), dot(plane_normals_[3], c)};
        bool outside = false, inside = true;
        for (float v : d) {
            if (v < -r) outside = true;
            if (v < r) inside = false;
        }
        if (outside) {
            ++stats.visuals_culled;
            continue;
        }
        // The eye is the origin of the view, so the sphere holds it when the centre is nearer to
        // the origin than the radius. The centre's z is what the instances are sorted by.
        instances_.push_back({mesh, world, c.z, inside, dot(c, c) < r * r});
    }
    for (auto& child : frame->children()) gather(child.get(), world);
}

// Sums the light that falls on a point with unit normal `n` and writes colours scaled to 0..255.
// `world` says that `n` is in world space; only the branch without highlights and point lights
// heeds it, so any other caller has to pass a view-space normal and leave it false.
void Renderer::light_corner(const Vector& p, const Vector& n, ColorValue base, const FaceLighting& face,
                            Lit& out, bool world) const {
    float dr = ambient_.r, dg = ambient_.g, db = ambient_.b;
    float sr = 0, sg = 0, sb = 0;
    if (!(face.power > 0) && !point_lights_) {
        // The common case, directional lights and no highlights: the sums
        // below without what they leave out. It alone can be worked out in
        // world space.
        for (const ViewLight& l : lights_) {
            // Turned round, as the stored direction runs away from the light. A surface turned
            // away (k at or below 0) gets nothing from it.
            float k = dot(n, (world ? l.world_direction : l.direction) * -1.0f);
            if (k <= 0) continue;
            dr += l.color.r * k, dg += l.color.g * k, db += l.color.b * k;
        }
    } else {
        Vector to_eye{};
        bool want_specular = face.power > 0;
        // The eye sits at the origin, so the way to it from p is -p.
        if (want_specular) to_eye = normalize(p * -1.0f);
        for (const ViewLight& l : lights_) {
            Vector to_light;
            if (l.type == LightType::directional) {
                to_light = l.direction * -1.0f;
            } else {
                Vector d = l.position - p;
                float dist = length(d);
                // The range is a sharp end: within it a point light counts in full at any
                // distance.
                if (dist > l.range) continue;
                // A light exactly on the corner has no direction; the zero vector makes k 0, so
                // the light is passed over instead of dividing by zero.
                to_light = dist > 0 ? d * (1.0f / dist) : Vector{0, 0, 0};
            }
            float k = dot(n, to_light);
            // This also leaves out the highlight, so none shows on a side the light does not
            // reach.
            if (k <= 0) continue;
            dr += l.color.r * k, dg += l.color.g * k, db += l.color.b * k;
            if (want_specular) {
                // The highlight is strongest where the normal lies halfway between the light and
                // the eye. The power narrows it: a cosine of 0.9 with power 10 leaves about 0.35.
                Vector h = normalize(to_light + to_eye);
                float s = dot(n, h);
                if (s > 0) {
                    s = std::pow(s, face.power);
                    sr += l.color.r * s, sg += l.color.g * s, sb += l.color.b * s;
                }
            }
        }
    }
    if (mono_) {
        // Mono light is rounded to one of `shades_` even steps from 0 to 1: with 5 shades, 0.6
        // becomes floor(2.9) / 4 = 0.5. Fewer than two shades would divide by zero or worse, so
        // they mean no steps. Highlights are averaged but not stepped.
        float i = std::clamp((dr + dg + db) / 3, 0.0f, 1.0f);
        if (shades_ > 1) i = std::floor(i * float(shades_ - 1) + 0.5f) / float(shades_ - 1);
        dr = dg = db = i;
        float s = (sr + sg + sb) / 3;
        sr = sg = sb = s;
    }
    const ColorValue &emissive = face.emissive, &specular = face.specular;
    float r = emissive.r + base.r * dr, g = emissive.g + base.g * dg, b = emissive.b + base.b * db;
    sr *= specular.r, sg *= specular.g, sb *= specular.b;
    // Where the highlights are not kept apart they go into the colour before it is clamped, and
    // the separate ones become 0. The order within the line matters: they are added first and
    // zeroed last.
    if (!face.split_specular) r += sr, g += sg, b += sb, sr = sg = sb = 0;
    out.r = std::clamp(r, 0.0f, 1.0f) * 255.0f;
    out.g = std::clamp(g, 0.0f, 1.0f) * 255.0f;
    out.b = std::clamp(b, 0.0f, 1.0f) * 255.0f;
    out.sr = std::clamp(sr, 0.0f, 1.0f) * 255.0f;
    out.sg = std::clamp(sg, 0.0f, 1.0f) * 255.0f;
    out.sb = std::clamp(sb, 0.0f, 1.0f) * 255.0f;
}

// Makes the caches ready for one mesh. Moving the stamp on outdates every slot at once without
// touching them, so a small mesh after a big one costs little.
void Renderer::begin_instance(size_t positions, size_t normals) {
    // After the count wraps, a slot filled long ago could carry the same stamp as a new one and
    // pass for current. 0 is never a current stamp, so counting goes on from 1.
    if (++stamp_ == 0) {  // the stamps went round: forget every slot
        projected_.clear();
        view_normals_.clear();
        lit_by_position_.clear();
        shared_.clear();
        block_stamps_.clear();
        stamp_ = 1;
    }
    // One more than the shift gives, for the block begun at the end: were blocks 64 long, 130
    // positions would need 130 / 64 + 1 = 3.
    const size_t blocks = (positions >> position_block_shift) + 1;
    if (block_stamps_.size() < blocks) block_stamps_.resize(blocks);
    // Both arrays are grown and cleared together, so the size of one speaks for the other.
    if (projected_.size() < positions) {
        projected_.resize(positions);
        lit_by_position_.resize(positions);
    }
    if (view_normals_.size() < normals) view_normals_.resize(normals);
    if (shared_.empty()) shared_.resize(shared_entries);
    // Each mesh gets a fresh chance to show that its corners repeat; see relight.
    shared_looks_ = shared_found_ = 0;
}

// A view-space point's place on screen and depth.
template <typename Screen>
inline void Renderer::to_screen(const Vector& p, Screen& s) const {
    // Held just short of the front plane, so that a point at or behind the eye neither divides by
    // zero nor turns over. The place this gives such a point is not drawn from: faces across the
    // near plane take only texture place and fog from the cache and are projected again after
    // clipping.
    float z = std::max(p.z, front_ * 0.999f);
    s.invz = 1.0f / z;
    s.z = z;
    // With centre 320 and scale 320, a point at x = 1, z = 2 lands on column 480. Rows count
    // downwards while the view's y goes up, hence the minus in the next line but one.
    s.x = centre_x_ + scale_ * p.x * s.invz;
    s.y = centre_y_ - scale_ * p.y * s.invz;
}

// Projects a position the first time a face of this instance asks for it. The reference points
// into the cache, so it holds only until begin_instance grows or clears it for another mesh.
inline const Renderer::Projected& Renderer::projected(uint32_t position) {
    ProjectedSlot& slot = projected_[position];
    if (slot.stamp == stamp_) return slot.v;
    project(slot, position);
    return slot.v;
}

// Needs the position's view-space place, so to_view_between must have covered its block. Texture
// places are stored two floats to a position, not to a corner.
void Renderer::project(ProjectedSlot& slot, uint32_t position) {
    slot.stamp = stamp_;
    const Vector& p = view_positions_[position];
    const float* uvs = current_uvs_;
    Projected& s = slot.v;
    to_screen(p, s);
    s.u = uvs[2 * position];
    s.v = uvs[2 * position + 1];
    // Fog grows evenly from start to end: with 10 and 30, a depth of 15 gives 0.25. When the end
    // is not beyond the start there is no slope to divide by, and fog sets in whole at the end
    // distance.
    s.fog = vertex_fog_ ? (fog_end_ > fog_start_ ? std::clamp((p.z - fog_start_) / (fog_end_ - fog_start_), 0.0f, 1.0f)
                                                 : (p.z >= fog_end_ ? 1.0f : 0.0f))
                        : 0.0f;
}

// Without point lights or specular highlights a corner's colours depend only
// on its normal, base colour and material, so corners that share a normal
// share one lighting, kept from render to render; otherwise only corners at
// one position with one normal do.
inline const Renderer::Lit& Renderer::lit_corner(const FaceLighting& face, uint32_t position, uint32_t normal,
                                                 Color base) {
    // Slots by position live for one instance and go by its stamp; slots by normal belong to the
    // entry keep_lighting chose and go by that entry's stamp, which can stay the same over many
    // renders.
    LitSlot& slot = face.by_position ? lit_by_position_[position] : kept_slots_[normal];
    const uint32_t stamp = face.by_position ? stamp_ : kept_stamp_;
    // The stamp alone is not enough: faces that meet in one slot may still differ in normal,
    // colour or material, and then it is lit anew.
    if (slot.stamp == stamp && slot.normal == normal && slot.base == base && slot.material == face.material &&
        slot.split_specular == face.split_specular)
        return slot.lit;
    relight(slot, stamp, face, position, normal, base);
    return slot.lit;
}

// Meshes often store each triangle's corners apart, so one position and
// normal come back under other indices: those corners share by value. A mesh
// whose corners do not repeat (after a few hundred looks) stops looking.
void Renderer::relight(LitSlot& slot, uint32_t stamp, const FaceLighting& face, uint32_t position, uint32_t normal,
                       Color base) {
    // The slot is labelled before the lookup, since both ways out of this method leave it filled.
    slot.stamp = stamp;
    slot.normal = normal;
    slot.base = base;
    slot.material = face.material;
    slot.split_specular = face.split_specular;

    SharedLit* e = nullptr;
    // Starts as all zeros because the whole key is compared byte by byte. Where lighting does not
    // depend on position its three words stay 0, which lets corners at different places match.
    SharedKey key{};
    // From 256 looks on, at least one in eight must have been found: 32 out of 256 goes on, 31
    // stops. Once stopped neither count moves, so looking stays off until the next instance.
    if (shared_looks_ < 256 || shared_found_ * 8 >= shared_looks_) {
        ++shared_looks_;
        if (face.by_position) std::memcpy(&key.words[0], &current_positions_[position], sizeof(Vector));
        std::memcpy(&key.words[3], &current_normals_[normal], sizeof(Vector));
        key.words[6] = base;
        key.words[7] = uint32_t(face.material);
        key.words[8] = (face.split_specular ? 1u : 0u) | (face.by_position ? 2u : 0u);
        const uint32_t* w = key.words;
        // Material and flags (words 7 and 8) are left out of the hash; corners that differ only
        // there fall on the same entry, and the comparison of the full key tells them apart. The
        // mask works because the number of entries is a power of two.
        uint32_t h = w[0] * 0x9E3779B1u + w[1] * 0x85EBCA77u + w[2] * 0xC2B2AE3Du + w[3] * 0x27D4EB2Fu +
                     w[4] * 0x165667B1u + w[5] * 0xD3A2646Du + w[6];
        e = &shared_[(h ^ (h >> 15)) & (shared_entries - 1)];
        // Entries count for the current instance only, as the key says nothing of how the mesh is
        // turned or which lights shine.
        if (e->stamp == stamp_ && std::memcmp(&e->key, &key, sizeof key) == 0) {
            ++shared_found_;
            slot.lit = e->lit;
            return;
        }
    }
    // Kept lighting must not change with the camera, so the normal goes to world space here. The
    // position handed over is a view-space one, but goes unread: these faces have no highlight
    // power and there are no point lights.
    if (!face.by_position) {
        const Vector n = normalize(transform_direction(current_normals_[normal], *world_normal_matrix_));
        light_corner(view_positions_[position], n, color_value(base), face, slot.lit, true);
    } else {
        NormalSlot& n = view_normals_[normal];
        // View-space normals are worked out once per instance, since one normal often serves
        // corners at many positions.
        if (n.stamp != stamp_) {
            n.stamp = stamp_;
            n.n = normalize(transform_direction(current_normals_[normal], normal_matrix_));
        }
        light_corner(view_positions_[position], n.n, color_value(base), face, slot.lit);
    }
    // Null when the lookup was skipped; then the result stays in the slot alone.
    if (e) *e = {stamp_, key, slot.lit};
}

// Moves `lights_seen_` on when the lights differ from the last render's, which outdates all kept
// lighting. View directions are left out so that a camera move keeps it; positions and ranges are
// left out because nothing is kept while there are point lights.
void Renderer::check_lights() {
    std::vector<float>& now = light_scratch_;
    now.clear();
    now.insert(now.end(), {ambient_.r, ambient_.g, ambient_.b, mono_ ? 1.0f : 0.0f, float(shades_)});
    for (const ViewLight& l : lights_)
        now.insert(now.end(), {float(l.type), l.color.r, l.color.g, l.color.b, l.world_direction.x,
                               l.world_direction.y, l.world_direction.z});
    // The sizes are compared first, as the byte comparison reads that many values from both. Two
    // lights make 5 + 2 * 7 = 19 values.
    if (now.size() != light_values_.size() ||
        std::memcmp(now.data(), light_values_.data(), now.size() * sizeof(float)) != 0) {
        // The swap hands the old list back as scratch space, so its memory serves again.
        light_values_.swap(now);
        ++lights_seen_;
    }
}

// Finds or makes the store of lit corners for this mesh revision turned this way, and points
// lit_corner at it. It reads `face_lighting_`, which therefore has to be filled first. Where the
// mesh stands is no part of the match, so one that only moves keeps its lighting.
void Renderer::keep_lighting(const MeshBuilder& mesh, const Matrix& world) {
    float turn[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) turn[r * 3 + c] = world.m[r][c];
    emissive_scratch_.clear();
    // A slot names its material by index only, so the emissive colours are compared by value to
    // notice a changed material. Power and specular need no check, as faces with highlights do not
    // use these slots. Each material has two entries with the same emissive, hence the step of 2.
    for (size_t i = 0; i < face_lighting_.size(); i += 2) {
        const ColorValue& e = face_lighting_[i].emissive;
        emissive_scratch_.insert(emissive_scratch_.end(), {e.r, e.g, e.b});
    }
    std::vector<KeptLighting>& entries = kept_[mesh.revision()];
    KeptLighting* k = nullptr;
    // Bit for bit: a turn that differs in the last digit is another turn.
    for (KeptLighting& e : entries)
        if (std::memcmp(e.turn, turn, sizeof turn) == 0) k = &e;
    if (!k) {
        if (entries.size() < kept_turns) {
            k = &entries.emplace_back();
        } else {  // the one drawn longest ago makes way
            k = &entries[0];
            for (KeptLighting& e : entries)
                if (renders_ - e.used > renders_ - k->used) k = &e;
        }
        std::memcpy(k->turn, turn, sizeof turn);
        k->normals = normal_matrix(world);
        // 0 marks the entry as having no valid lighting, so the test below gives it a new stamp
        // and the slots left from its former turn lapse.
        k->stamp = 0;
    }
    // When lights or emissive colours changed, a fresh stamp outdates the entry's slots without
    // clearing them. The stamps are drawn from one count for all entries, so no two entries hold
    // the same one until it wraps.
    if (k->stamp == 0 || k->lights != lights_seen_ || k->emissive != emissive_scratch_) {
        if (++kept_stamps_ == 0) {  // the stamps went round: forget every slot
            for (auto& [revision, list] : kept_)
                for (KeptLighting& e : list) e.slots.clear(), e.stamp = 0;
            kept_stamps_ = 1;
        }
        k->stamp = kept_stamps_;
        k->lights = lights_seen_;
        k->emissive = emissive_scratch_;
    }
    k->used = renders_;
    if (k->slots.size() < mesh.normals().size()) k->slots.resize(mesh.normals().size());
    world_normal_matrix_ = &k->normals;
    // Taken after the resize above, which may move the slots.
    kept_slots_ = k->slots.data();
    kept_stamp_ = k->stamp;
}

// Sets a bit for each plane the point lies outside of. Nothing is divided by z, so it holds for
// points behind the eye too: with scale 320 and guard_w 384, x = -3 at z = 2 gives -960 + 768 < 0,
// which is LEFT. A point exactly on a plane is inside, as it is in clip.
uint8_t outcode(const Vector& p, const ClipPlanes& c) {
    uint8_t code = 0;
    if (p.z < c.front) code |= 1 << NEAR;
    if (p.z > c.back) code |= 1 << FAR;
    if (c.scale * p.x + c.guard_w * p.z < 0) code |= 1 << LEFT;
    if (c.guard_w * p.z - c.scale * p.x < 0) code |= 1 << RIGHT;
    if (c.guard_h * p.z - c.scale * p.y < 0) code |= 1 << TOP;
    if (c.guard_h * p.z + c.scale * p.y < 0) code |= 1 << BOTTOM;
    return code;
}

// Four positions a step where the machine can, with the numbers of
// transform_point and outcode: a course's meshes have thousands, most of
// them on faces that go no further than these.
void to_view(const Vector* positions, size_t count, const Matrix& mv, const ClipPlanes& planes, Vector* out,
             uint8_t* codes) {
    // Shared by both loops: of ten positions the wide one does eight in two steps and the last
    // loop the other two. Without SSE2 the last loop does them all.
    size_t i = 0;
#if defined(__SSE2__)
    const auto& m = mv.m;
    const __m128 m00 = _mm_set1_ps(m[0][0]), m10 = _mm_set1_ps(m[1][0]), m20 = _mm_set1_ps(m[2][0]),
                 m30 = _mm_set1_ps(m[3][0]), m01 = _mm_set1_ps(m[0][1]), m11 = _mm_set1_ps(m[1][1]),
                 m21 = _mm_set1_ps(m[2][1]), m31 = _mm_set1_ps(m[3][1]), m02 = _mm_set1_ps(m[0][2]),
                 m12 = _mm_set1_ps(m[1][2]), m22 = _mm_set1_ps(m[2][2]), m32 = _mm_set1_ps(m[3][2]);
    const __m128 front = _mm_set1_ps(planes.front), back = _mm_set1_ps(planes.back), scale = _mm_set1_ps(planes.scale),
                 guard_w = _mm_set1_ps(planes.guard_w), guard_h = _mm_set1_ps(planes.guard_h), zero = _mm_setzero_ps();
    // A comparison leaves a lane all ones or all zeros; the mask turns that into the plane's bit
    // or 0.
    auto bit = [](__m128 where, int plane) {
        return _mm_and_si128(_mm_castps_si128(where), _mm_set1_epi32(1 << plane));
    };
    // The loads below read four positions as twelve floats in a row, which padding in Vector would
    // break.
    static_assert(sizeof(Vector) == 3 * sizeof(float));
    for (; i + 4 <= count; i += 4) {
        // Four x, y, z from x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
        const float* in = &positions[i].x;
        const __m128 a = _mm_loadu_ps(in), b = _mm_loadu_ps(in + 4), c = _mm_loadu_ps(in + 8);
        // The inner shuffle gives x2 x2 x3 x3 from b and c; the outer one takes x0 and x1 from a
        // and one of each pair. The lines for y and z gather theirs the same way.
        const __m128 x = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
        const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                        _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)), c, _MM_SHUFFLE(3, 0, 2, 0));
        auto row = [&](__m128 k0, __m128 k1, __m128 k2, __m128 k3) {
            return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, k0), _mm_mul_ps(y, k1)), _mm_mul_ps(z, k2)), k3);
        };
        const __m128 vx = row(m00, m10, m20, m30), vy = row(m01, m11, m21, m31), vz = row(m02, m12, m22, m32);
        alignas(16) float px[4], py[4], pz[4];
        _mm_store_ps(px, vx), _mm_store_ps(py, vy), _mm_store_ps(pz, vz);
        for (int k = 0; k < 4; ++k) out[i + size_t(k)] = {px[k], py[k], pz[k]};
        // Null codes mean the mesh lies wholly inside the planes, so the positions are all that is
        // wanted.
        if (!codes) continue;
        const __m128 sx = _mm_mul_ps(scale, vx), sy = _mm_mul_ps(scale, vy);
        const __m128 wz = _mm_mul_ps(guard_w, vz), hz = _mm_mul_ps(guard_h, vz);
        __m128i code = _mm_or_si128(bit(_mm_cmplt_ps(vz, front), NEAR), bit(_mm_cmpgt_ps(vz, back), FAR));
        code = _mm_or_si128(code, bit(_mm_cmplt_ps(_mm_add_ps(sx, wz), zero), LEFT));
        code = _mm_or_si128(code, bit(_mm_cmplt_ps(_mm_sub_ps(wz, sx), zero), RIGHT));
        code = _mm_or_si128(code, bit(_mm_cmplt_ps(_mm_sub_ps(hz, sy), zero), TOP));
        code = _mm_or_si128(code, bit(_mm_cmplt_ps(_mm_add_ps(hz, sy), zero), BOTTOM));
        // Narrows four 32-bit codes to four bytes in the low end of the register. The highest bit
        // in use is 1 << 5, so no code is changed by the saturating packs, and the copy puts the
        // first position's code first.
        code = _mm_packus_epi16(_mm_packs_epi32(code, code), code);
        const uint32_t four = uint32_t(_mm_cvtsi128_si32(code));
        std::memcpy(codes + i, &four, sizeof four);
    }
#endif
    for (; i < count; ++i) {
        out[i] = transform_point(positions[i], mv);
        if (codes) codes[i] = outcode(out[i], planes);
    }
}

// Clips poly_[0..count) against the planes in the mask; returns the new count.
int Renderer::clip(int count, uint32_t planes) {
    // Not scaled to true distances, which does not matter: only the sign and the ratio of two of
    // them are used. The formulas must stay those of outcode, or a face would be clipped against
    // planes other than the ones its corners were found outside of.
    auto distance = [&](int plane, const Vector& p) {
        switch (plane) {
            case NEAR: return p.z - front_;
            case FAR: return back_ - p.z;
            case LEFT: return scale_ * p.x + guard_w_ * p.z;
            case RIGHT: return guard_w_ * p.z - scale_ * p.x;
            case TOP: return guard_h_ * p.z - scale_ * p.y;
            default: return guard_h_ * p.z + scale_ * p.y;
        }
    };
    // Each plane cuts what the one before has left, and a convex face gains at most one corner
    // from each. Once fewer than three corners remain nothing is left to draw.
    for (int plane = 0; plane < PLANE_COUNT && count >= 3; ++plane) {
        if (!(planes & (1u << plane))) continue;
        poly_tmp_.clear();
        for (int i = 0; i < count; ++i) {
            const ClipVertex& a = poly_[size_t(i)];
            const ClipVertex& b = poly_[size_t((i + 1) % count)];
            float da = distance(plane, a.p), db = distance(plane, b.p);
            if (da >= 0) poly_tmp_.push_back(a);
            // An edge that crosses the plane gets a new corner there. The signs differ, so da - db
            // is never 0: da = 1 and db = -3 give t = 0.25, a quarter of the way from a to b.
            if ((da >= 0) != (db >= 0)) {
                float t = da / (da - db);
                ClipVertex m;
                m.p = a.p + (b.p - a.p) * t;
                m.r = a.r + (b.r - a.r) * t;
                m.g = a.g + (b.g - a.g) * t;
                m.b = a.b + (b.b - a.b) * t;
                m.sr = a.sr + (b.sr - a.sr) * t;
                m.sg = a.sg + (b.sg - a.sg) * t;
                m.sb = a.sb + (b.sb - a.sb) * t;
                m.u = a.u + (b.u - a.u) * t;
                m.v = a.v + (b.v - a.v) * t;
                m.fog = a.fog + (b.fog - a.fog) * t;
                // Rounding may put the new corner a hair in front of the near plane; this sets it
                // back.
                if (plane == NEAR) m.p.z = std::max(m.p.z, front_);
                poly_tmp_.push_back(m);
            }
        }
        // The result is in `poly_` again for the next plane or the caller, and both buffers keep
        // their memory.
        poly_.swap(poly_tmp_);
        count = int(poly_.size());
    }
    return count;
}

// Corners made by clipping have no slot in the projection cache, so every corner of a clipped face
// is projected here. The near plane has been dealt with by now, so the floor on z in to_screen no
// longer shifts them.
void Renderer::project_clipped(int count) {
    screen_.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const ClipVertex& c = poly_[size_t(i)];
        ScreenVertex& s = screen_[size_t(i)];
        to_screen(c.p, s);
        s.r = c.r, s.g = c.g, s.b = c.b;
        s.sr = c.sr, s.sg = c.sg, s.sb = c.sb;
        s.u = c.u, s.v = c.v;
        s.fog = c.fog;
    }
}

// Draws the first `count` corners in `screen_`, or puts the face aside for draw_part to blend
// later. `counted` touches the statistics only: the face is drawn or put aside either way.
void Renderer::submit(const RasterFace& face, int count, bool defer, bool counted) {
    if (counted) ++stats.faces_drawn;
    if (defer) {
        // The face is sorted by the mean depth of its corners: 2, 4 and 6 give 4.
        float depth_sum = 0;
        for (int i = 0; i < count; ++i) depth_sum += screen_[size_t(i)].z;
        if (counted) ++stats.transparent_faces;
        // The corners are copied, as the next face overwrites `screen_`, and found again by index,
        // as the growing list may move in memory.
        deferred_.push_back({uint32_t(deferred_vertices_.size()), uint32_t(count), depth_sum / float(count), face});
        deferred_vertices_.insert(deferred_vertices_.end(), screen_.begin(), screen_.begin() + count);
        return;
    }
    draw_polygon(target_, face, screen_.data(), count);
}

// Tests a whole run of faces by its box. `outside` lets the run be skipped, `within` means its
// faces need no test against the strips one by one, and `across` means they do.
Renderer::RunFit Renderer::fit_of(const Box& run, const Matrix& mv, bool inside) const {
    // The box in the view: its centre, and how far it reaches along each axis.
    const Vector c = transform_point((run.min + run.max) * 0.5f, mv), half = (run.max - run.min) * 0.5f;
    const auto& m = mv.m;
    // Grown by what rounding may put between the box and its corners: the
    // numbers moved into the view may be far larger than the view's own.
    const float slack = 1e-5f * (std::fabs(m[3][0]) + std::fabs(m[3][1]) + std::fabs(m[3][2]) + std::fabs(c.x) +
                                 std::fabs(c.y) + std::fabs(c.z) + half.x + half.y + half.z);
    // How far the turned box reaches along each view axis, from the absolute values of the matrix:
    // halves of 2 and 2 turned by 45 degrees reach 0.707 * 2 + 0.707 * 2 = 2.83.
    const Vector e{std::fabs(m[0][0]) * half.x + std::fabs(m[1][0]) * half.y + std::fabs(m[2][0]) * half.z + slack,
                   std::fabs(m[0][1]) * half.x + std::fabs(m[1][1]) * half.y + std::fabs(m[2][1]) * half.z + slack,
                   std::fabs(m[0][2]) * half.x + std::fabs(m[1][2]) * half.y + std::fabs(m[2][2]) * half.z + slack};
    // When the mesh's sphere lies inside all planes none of its runs can be outside one, so only
    // the rows remain to be tested.
    if (!inside) {
        if (c.z + e.z < front_ || c.z - e.z > back_) return RunFit::outside;
        for (const Vector& n : plane_normals_)  // every corner outside one side
            if (dot(n, c) < -(std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z))
                return RunFit::outside;
    }
    // With a single share of strips every row is this thread's.
    if (target_.strip_period <= 1) return RunFit::within;
    // A box that reaches the near plane has no sure bounds for y / z. Written with a negation so
    // that a value that is not a number ends up here as well.
    if (!(c.z - e.z > front_)) return RunFit::across;
    // The rows the box covers: y / z is at its least and greatest at
    // corners of the box.
    const float to_near = 1 / (c.z - e.z), to_far = 1 / (c.z + e.z);
    // For y from 1 to 2 and z from 2 to 4 the four quotients are 0.5, 0.25, 1 and 0.5. With scale
    // and centre 240 the box then covers rows 0 (from the greatest, 1) to 180 (from the least,
    // 0.25).
    const float a = (c.y - e.y) * to_near, b = (c.y - e.y) * to_far, g = (c.y + e.y) * to_near, h = (c.y + e.y) * to_far;
    const float least = std::min(std::min(a, b), std::min(g, h)), most = std::max(std::max(a, b), std::max(g, h));
    const float top = centre_y_ - scale_ * most, bottom = centre_y_ - scale_ * least;
    return strips_.misses(top, bottom) ? RunFit::outside : strips_.holds(top, bottom) ? RunFit::within : RunFit::across;
}

// Moves the positions `first` to `last`, both included, into the view in whole blocks, each once
// per instance. Positions used only by runs that were skipped may thus never be worked out.
void Renderer::to_view_between(uint32_t first, uint32_t last) {
    const ClipPlanes planes{front_, back_, scale_, guard_w_, guard_h_};
    for (uint32_t block = first >> position_block_shift; block <= last >> position_block_shift; ++block) {
        if (block_stamps_[block] == stamp_) continue;
        block_stamps_[block] = stamp_;
        const size_t from = size_t(block) << position_block_shift;
        // The last block may be cut short by the end of the positions.
        const size_t count = std::min(size_t(1) << position_block_shift, instance_position_count_ - from);
        to_view(current_positions_ + from, count, instance_mv_, planes, view_positions_.data() + from,
                instance_inside_ ? nullptr : outcodes_.data() + from);
    }
}

// Draws one mesh, run by run and face by face. The order of the set-up counts: the current_
// pointers and begin_instance first, then the lighting table, then keep_lighting, which reads that
// table, and the faces last.
void Renderer::draw_instance(const Instance& in) {
    const MeshBuilder& mesh = *in.mesh;
    Matrix mv = in.world * view_;
    normal_matrix_ = normal_matrix(mv);
    const auto& positions = mesh.positions();
    const auto& corners = mesh.corners();
    const auto& vertex_colors = mesh.vertex_colors();
    const auto& materials = mesh.materials();
    const auto& textures = mesh.textures();
    // Leads each normal to the first one equal to it, so that normals stored several times share a
    // slot of kept lighting.
    const uint32_t* normal_of = mesh.first_equal_normals().data();
    current_positions_ = positions.data();
    current_uvs_ = mesh.uvs().data();
    current_normals_ = mesh.normals().data();
    begin_instance(positions.size(), mesh.normals().size());

    // Grown, never shrunk: the course's big meshes and its small ones take turns.
    if (view_positions_.size() < positions.size()) view_positions_.resize(positions.size());
    if (!in.inside && outcodes_.size() < positions.size()) outcodes_.resize(positions.size());
    instance_position_count_ = positions.size();
    instance_mv_ = mv;
    instance_inside_ = in.inside;
    // A mirroring transform turns every face's corners the other way round
    // on screen: its fronts are then the sides from which they run anticlockwise.
    float front_sign = determinant(mv) < 0 ? -1.0f : 1.0f;

    // Both the mesh and the device must ask for light, and the lower of their two shading grades
    // is the one used.
    Quality mq = mesh.quality(), dq = device_->quality();
    bool lit = (mq & quality::light_on) && (dq & quality::light_on);
    bool gouraud_shading = std::min(mq & quality::shade_mask, dq & quality::shade_mask) >= quality::shade_gouraud;
    bool perspective = mesh.perspective();

    // What each texture and material brings to a face, looked up once.
    texels_.resize(textures.size());
    for (size_t i = 0; i < textures.size(); ++i) texels_[i] = &textures[i]->texels();
    // Two entries for each material, the first pair for faces without one (index -1). In each pair
    // the second is for textured faces: material 2 with a texture is entry (2 + 1) * 2 + 1 = 7.
    face_lighting_.resize((materials.size() + 1) * 2);
    for (size_t i = 0; i <= materials.size(); ++i) {
        FaceLighting fl{0, {0, 0, 0, 1}, {0, 0, 0, 1}, int32_t(i) - 1, false, false};
        if (i > 0) {
            const Material& m = *materials[i - 1];
            fl.power = m.power(), fl.specular = m.specular(), fl.emissive = m.emissive();
        }
        // Highlights move with the eye and point lights with the distance, so either ties a
        // corner's lighting to its position.
        fl.by_position = point_lights_ || fl.power > 0;
        face_lighting_[i * 2] = fl;
        fl.split_specular = lit && fl.power > 0;  // textured faces add the highlights after the texture
        face_lighting_[i * 2 + 1] = fl;
    }
    // Left out where lit_corner is not called, or where point lights make every face go by
    // position; the kept slots are not read then.
    if (lit && gouraud_shading && !point_lights_) keep_lighting(mesh, in.world);

    const auto& faces = mesh.faces();
    const auto& runs = mesh.face_runs();
    for (size_t run = 0; run < runs.size(); ++run) {
        const size_t run_first = run * MeshBuilder::face_run;
        const size_t run_end = std::min(faces.size(), run_first + MeshBuilder::face_run);
        const RunFit fit = fit_of(runs[run].bounds, mv, in.inside);
        if (fit == RunFit::outside) {
            // Skipped faces still count as faces looked at.
            stats.faces += uint32_t(run_end - run_first);
            continue;
        }
        const bool strips = fit == RunFit::across;
        // Must come before the loop: it fills the view positions and outcodes that the faces of
        // this run read.
        to_view_between(runs[run].first_position, runs[run].last_position);
        for (size_t face_index = run_first; face_index < run_end; ++face_index) {
            const MeshBuilder::FaceRecord& f = faces[face_index];
            ++stats.faces;
            const MeshBuilder::Corner* fc = corners.data() + f.first_corner;
            uint32_t n = f.corner_count;
            // A bit left in `and_code` means all corners lie outside one plane, so nothing can
            // show; `or_code` holds the planes some corner is outside of, the ones to clip
            // against. For a mesh wholly inside it stays 0, which takes the faces down the short
            // way without clipping.
            uint32_t and_code = 0xFF, or_code = 0;
            if (!in.inside) {
                for (uint32_t k = 0; k < n; ++k) {
                    and_code &= outcodes_[fc[k].position];
                    or_code |= outcodes_[fc[k].position];
                }
                if (and_code) continue;
            }
            // Back faces: the front is the side from which the corners run clockwise.
            const Vector& v0 = view_positions_[fc[0].position];
            Vector normal;
            if (n == 3) {
                normal = cross(view_positions_[fc[1].position] - v0, view_positions_[fc[2].position] - v0);
            } else {
                // Sums over all edges, so that a face whose first three corners lie in a line, or
                // whose corners are not quite flat, still gets a useful normal.
                for (uint32_t k = 0; k < n; ++k) {
                    Vector a = view_positions_[fc[k].position], b = view_positions_[fc[(k + 1) % n].position];
                    normal.x += (a.y - b.y) * (a.z + b.z);
                    normal.y += (a.z - b.z) * (a.x + b.x);
                    normal.z += (a.x - b.x) * (a.y + b.y);
                }
            }
            normal = normal * front_sign;
            // The eye is the origin, so v0 is also the line of sight to the face. A face without
            // area has a zero normal and is dropped here too, as the test passes only what is
            // truly below 0.
            if (!(dot(normal, v0) < 0)) continue;
            // A thread drawing its own strips of rows passes over a face that
            // lies wholly outside them before lighting it, counting it drawn if
            // it is the thread that counts it. (Clipping leaves a face in front
            // of the eye within the rows of its corners; one whose clipping
            // might leave nothing is clipped by the thread that counts it.)
            bool counted = true;
            // A corner in front of the near plane has no usable row yet; such faces are counted
            // after clipping.
            if (strips && !(or_code & (1u << NEAR))) {
                float top = projected(fc[0].position).y, bottom = top;
                for (uint32_t k = 1; k < n; ++k) {
                    const float y = projected(fc[k].position).y;
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
                counted = strips_.counts(top);
                const bool some = or_code ? strips_.touches(top, bottom) : strips_.draws_in(top, bottom);
                if (!some && !(counted && or_code)) {
                    if (counted) {
                        ++stats.faces_drawn;
                        // The same condition submit goes by, so the count does not depend on which
                        // thread passes a face over.
                        if (blend_ && sort_blended_ && color_alpha(f.color) < 255) ++stats.transparent_faces;
                    }
                    continue;
                }
            }

            const Texture::Texels* texels = f.texture >= 0 ? texels_[size_t(f.texture)] : nullptr;
            const FaceLighting& fl = face_lighting_[size_t(f.material + 1) * 2 + (texels ? 1 : 0)];

            // The corners' colours.
            corner_lit_.resize(n);
            auto base_of = [&](uint32_t k) { return vertex_colors.empty() ? f.color : vertex_colors[fc[k].position]; };
            if (!lit) {
                face_lit_.resize(n);
                for (uint32_t k = 0; k < n; ++k) {
                    // Without smooth shading the whole face takes its first corner's colour.
                    ColorValue b = color_value(gouraud_shading || k == 0 ? base_of(k) : base_of(0));
                    face_lit_[k] = {b.r * 255, b.g * 255, b.b * 255, 0, 0, 0};
                    corner_lit_[k] = &face_lit_[k];
                }
            } else if (!gouraud_shading) {
                face_lit_.resize(1);
                // Flat shading lights the face once, at its first corner and with the face's own
                // normal, all in view space.
                light_corner(v0, normalize(normal), color_value(base_of(0)), fl, face_lit_[0]);
                for (uint32_t k = 0; k < n; ++k) corner_lit_[k] = &face_lit_[0];
            } else {
                for (uint32_t k = 0; k < n; ++k)
                    corner_lit_[k] = &lit_corner(fl, fc[k].position, normal_of[fc[k].normal], base_of(k));
            }

            RasterFace face;
            face.texture = texels;
            face.perspective = perspective;
            face.bilinear = texels && bilinear_;
            face.specular = fl.split_specular;
            face.gouraud = false;
            // A face whose corners all came out alike is marked as one colour. Corners that share
            // a slot are equal without comparing values.
            for (uint32_t k = 1; k < n && !face.gouraud; ++k) {
                if (corner_lit_[k] == corner_lit_[0]) continue;
                const Lit &a = *corner_lit_[0], &b = *corner_lit_[k];
                face.gouraud = a.r != b.r || a.g != b.g || a.b != b.b || a.sr != b.sr || a.sg != b.sg || a.sb != b.sb;
            }
            uint32_t alpha = color_alpha(f.color);
            face.blend = blend_ && alpha < 255;
            // Stretches 0..255 to a scale where 256 is opaque: 128 becomes (32768 + 127) / 255 =
            // 129, and 0 stays 0. The alpha is the face's own, even where the mesh has vertex
            // colours.
            face.alpha = face.blend ? (alpha * 256 + 127) / 255 : 256;
            bool defer = face.blend && sort_blended_;

            if (!or_code) {  // straight from the caches to the rasterizer
                screen_.resize(n);
                for (uint32_t k = 0; k < n; ++k) {
                    ScreenVertex& s = screen_[k];
                    const Projected& at = projected(fc[k].position);
                    const Lit& c = *corner_lit_[k];
                    s.x = at.x, s.y = at.y, s.z = at.z, s.invz = at.invz;
                    s.r = c.r, s.g = c.g, s.b = c.b;
                    s.sr = c.sr, s.sg = c.sg, s.sb = c.sb;
                    s.u = at.u, s.v = at.v, s.fog = at.fog;
                }
                submit(face, int(n), defer, counted);
                continue;
            }
            // Clipping needs the corners in the view, where values change evenly along an edge; of
            // the cached projection only texture place and fog are used.
            poly_.resize(n);
            for (uint32_t k = 0; k < n; ++k) {
                ClipVertex& c = poly_[k];
                const Projected& s = projected(fc[k].position);
                const Lit& l = *corner_lit_[k];
                c.p = view_positions_[fc[k].position];
                c.u = s.u, c.v = s.v, c.fog = s.fog;
                c.r = l.r, c.g = l.g, c.b = l.b;
                c.sr = l.sr, c.sg = l.sg, c.sb = l.sb;
            }
            int count = clip(int(n), or_code);
            if (count < 3) continue;
            project_clipped(count);
            if (strips && (or_code & (1u << NEAR))) {
                // Clipping at the near plane moves the corners, so the top row that decides which
                // thread counts the face is known only now.
                float top = screen_[0].y;
                for (int k = 1; k < count; ++k) top = std::min(top, screen_[size_t(k)].y);
                counted = strips_.counts(top);
            }
            submit(face, count, defer, counted);
        }
    }
}

// Sets up everything the threads will read, then has them draw and adds up their counts. It fails
// on an unusable target or a missing camera before anything is drawn.
Result Renderer::render(Viewport& viewport, Frame* scene) {
    stats = {};
    device_ = viewport.device();
    if (Result r = target_for(viewport, target_); r != ok) return r;
    Frame* camera = viewport.camera();
    if (!camera) return err::bad_object;

    front_ = viewport.front();
    back_ = viewport.back();
    float w = float(viewport.width()), h = float(viewport.height());
    // The field is half the larger side's extent at distance 1. For 640x480 and a field of 0.5 the
    // scale is 640, so x = 0.5 at z = 1 lies 320 pixels from the centre, on the edge.
    scale_ = std::max(w, h) * 0.5f / viewport.field();
    centre_x_ = float(viewport.x()) + w * 0.5f;
    centre_y_ = float(viewport.y()) + h * 0.5f;
    guard_w_ = w * 0.5f + guard_pixels;
    guard_h_ = h * 0.5f + guard_pixels;
    // The side planes pass through the eye, so a normal alone describes each. They point inwards
    // and match the sides in outcode, but scaled to length 1 so that they give true distances.
    plane_normals_[0] = normalize({scale_, 0, guard_w_});
    plane_normals_[1] = normalize({-scale_, 0, guard_w_});
    plane_normals_[2] = normalize({0, -scale_, guard_h_});
    plane_normals_[3] = normalize({0, scale_, guard_h_});
    view_ = inverse(camera->world_transform());

    threads_.set_threads(render_threads());
    // Wakes the helpers now, so that they are up by the time this thread has gathered and sorted
    // the scene. The number of threads is settled first, as changing it ends the old helpers.
    threads_.nudge();
    TextureQuality tq = device_->texture_quality();
    bilinear_ = tq == TextureQuality::linear || tq == TextureQuality::mip_linear;
    mono_ = device_->color_model() == color_model::mono;
    shades_ = device_->shades();
    bool software = device_->software();
    blend_ = !software && (device_->render_mode() & render_mode::blended_transparency);
    sort_blended_ = device_->render_mode() & render_mode::sorted_transparency;

    target_.front = front_;
    // Spreads the depths from front to back over the 16-bit range; the floor keeps the division
    // finite when back is not beyond front.
    target_.depth_scale = 65535.0f / std::max(back_ - front_, 1e-6f);
    target_.fog = !software && scene->scene_fog_enabled();
    vertex_fog_ = false;
    if (target_.fog) {
        Color fc = scene->scene_fog_color();
        target_.fog_r = color_red(fc), target_.fog_g = color_green(fc), target_.fog_b = color_blue(fc);
        // Fog is either left to the rasterizer by depth or worked out per corner in project, not
        // both.
        if (device_->table_fog()) {
            target_.table_fog = true;
            target_.fog_start = device_->table_fog_start();
            target_.fog_end = device_->table_fog_end();
        } else {
            vertex_fog_ = true;
            fog_start_ = scene->scene_fog_start();
            fog_end_ = scene->scene_fog_end();
        }
    }

    // One count for all renderers, so that no two renders get the same number until it wraps; 0 is
    // skipped when it does.
    static std::atomic<uint32_t> serials{0};
    do target_.serial = serials.fetch_add(1, std::memory_order_relaxed) + 1;
    while (target_.serial == 0);

    ambient_ = {0, 0, 0, 1};
    lights_.clear();
    point_lights_ = false;
    instances_.clear();
    // The scene may itself hang below another frame, so the walk starts from that frame's place in
    // the world.
    gather(scene, scene->parent() ? scene->parent()->world_transform() : Matrix{});
    // Needs the complete list of lights, and must come before share_render, which hands
    // `lights_seen_` to the helpers for their own kept lighting.
    check_lights();
    ++renders_;

    // Opaque work near to far, so that hidden pixels fail the depth test
    // early. A visual around the eye (the sky dome) comes last: its centre
    // says nothing about how far its faces are, and most of them lie behind
    // the rest of the scene. Faces blended as they come would show what is
    // behind them at their turn, so that order is kept where there are some.
    std::sort(instances_.begin(), instances_.end(),
              [](const Instance& a, const Instance& b) { return a.depth < b.depth; });
    if (!blend_ || sort_blended_)
        std::stable_partition(instances_.begin(), instances_.end(), [](const Instance& in) { return !in.holds_eye; });

    // Several threads: each works out the whole render with a renderer of
    // its own and draws its own strips of rows. What the meshes and
    // textures work out when first asked is worked out here, before the
    // threads share them.
    const int threads = threads_.threads();
    // Helpers stay from render to render, and with them their kept lighting.
    while (int(helpers_.size()) < threads - 1) {
        std::unique_ptr<Renderer> helper(new (std::nothrow) Renderer);
        if (!helper) break;
        helpers_.push_back(std::move(helper));
    }
    // With too little memory for all the helpers the thread count drops to match, as each thread
    // needs a renderer of its own.
    if (int(helpers_.size()) < threads - 1) threads_.set_threads(int(helpers_.size()) + 1);
    if (threads_.threads() > 1) {
        for (const Instance& in : instances_) {
            in.mesh->first_equal_normals();
            for (const auto& t : in.mesh->textures()) t->texels();
            in.mesh->face_runs();
        }
        for (int k = 1; k < threads_.threads(); ++k) helpers_[size_t(k - 1)]->share_render(*this);
    }
    // Thread 0 is the caller and uses this renderer; thread k uses helper k - 1. The job can live
    // on the stack because run returns only when all parts are drawn.
    struct Parts : RasterThreads::Job {
        Renderer& main;
        explicit Parts(Renderer& r) : main(r) {}
        void draw(int thread, const RasterTarget& strips) override {
            Renderer& r = thread == 0 ? main : *main.helpers_[size_t(thread - 1)];
            r.draw_part(strips, main.instances_);
        }
    } parts(*this);
    threads_.run(target_, parts);
    // Each face was counted drawn by one thread.
    for (int k = 1; k < threads_.threads(); ++k) {
        // Only these two are added up. Every thread goes through all the faces, so the main
        // renderer's count of faces looked at is already the full one.
        stats.faces_drawn += helpers_[size_t(k - 1)]->stats.faces_drawn;
        stats.transparent_faces += helpers_[size_t(k - 1)]->stats.transparent_faces;
    }
    return ok;
}

// Copies what the main renderer worked out for this render. It must follow the gathering and come
// before the threads start; a new setting that drawing reads has to be added here, or the helpers'
// strips would differ from the caller's. Caches are not copied.
void Renderer::share_render(const Renderer& main) {
    device_ = main.device_;
    view_ = main.view_;
    front_ = main.front_, back_ = main.back_, scale_ = main.scale_;
    centre_x_ = main.centre_x_, centre_y_ = main.centre_y_, guard_w_ = main.guard_w_, guard_h_ = main.guard_h_;
    std::copy(std::begin(main.plane_normals_), std::end(main.plane_normals_), plane_normals_);
    mono_ = main.mono_, blend_ = main.blend_, sort_blended_ = main.sort_blended_, bilinear_ = main.bilinear_;
    shades_ = main.shades_;
    vertex_fog_ = main.vertex_fog_, fog_start_ = main.fog_start_, fog_end_ = main.fog_end_;
    ambient_ = main.ambient_;
    lights_ = main.lights_;
    point_lights_ = main.point_lights_;
    lights_seen_ = main.lights_seen_;
    renders_ = main.renders_;
    stats = {};
}

// One thread's share: all instances in the given order, then the faces put aside. The instance
// list belongs to the main renderer and is only read here.
void Renderer::draw_part(const RasterTarget& target, const std::vector<Instance>& instances) {
    target_ = target;
    strips_ = StripTest(target);
    // Kept lighting of meshes not drawn for a while goes.
    if (renders_ % 64 == 0)
        for (auto it = kept_.begin(); it != kept_.end();) {
            // Looked over every 64th render: at render 192 an entry last used at 127 goes and one
            // used at 128 stays. A mesh revision left without entries is dropped as well.
            std::erase_if(it->second, [&](const KeptLighting& k) { return renders_ - k.used > 64; });
            it = it->second.empty() ? kept_.erase(it) : std::next(it);
        }
    deferred_.clear();
    deferred_vertices_.clear();
    for (const Instance& in : instances) draw_instance(in);
    // Farthest first, so that nearer faces blend over those behind them; faces of equal depth keep
    // the order they came in. Each thread sorts its own list, and since faces keep their order in
    // it, a pixel sees the same sequence whoever draws it.
    std::stable_sort(deferred_.begin(), deferred_.end(),
                     [](const Deferred& a, const Deferred& b) { return a.depth > b.depth; });
    // The list of corners has stopped growing, so pointers into it hold from here on.
    for (const Deferred& d : deferred_)
        draw_polygon(target_, d.face, deferred_vertices_.data() + d.first, int(d.count));
}

}  // namespace scene::detail
