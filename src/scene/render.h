// The render pipeline behind Viewport::render: gathers what hangs under the
// scene, lights it per vertex, clips it to the view and hands the polygons to
// the rasterizer. Within one instance of a mesh every position is transformed
// and projected once and every lit corner lit once, whatever the number of
// faces that share it; corners lit by their normal alone keep their colours
// from render to render. Internal to the scene layer.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "scene/raster.h"
#include "scene/viewport.h"

namespace scene::detail {

// The planes a view-space point is clipped against: the front and back
// planes and the four sides widened by the guard band (scale * x against
// guard_w * z, scale * y against guard_h * z).
struct ClipPlanes {
    float front, back, scale, guard_w, guard_h;
};
// Bit k set: the point lies outside plane k (near, far, left, right, top, bottom).
uint8_t outcode(const Vector& p, const ClipPlanes& planes);
// out[k] = transform_point(positions[k], mv) and, unless codes is null,
// codes[k] = outcode(out[k], planes), for k < count: a few at a time where
// the machine can, with the same numbers.
void to_view(const Vector* positions, size_t count, const Matrix& mv, const ClipPlanes& planes, Vector* out,
             uint8_t* codes);

class Renderer {
public:
    Result render(Viewport& viewport, Frame* scene);
    Result clear(Viewport& viewport, bool picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    Viewport::Stats stats;

private:
    struct Instance {
        MeshBuilder* mesh;
        Matrix world;
        float depth;     // of its bounding sphere's centre, for the drawing order
        bool inside;     // wholly inside the view: no clipping needed
        bool holds_eye;  // its bounding sphere holds the eye (a sky dome)
    };
    struct ViewLight {
        LightType type;
        ColorValue color;
        Vector direction;  // directional: the way the light travels (view space)
        Vector world_direction;  // the same in world space
        Vector position;   // point: view space
        float range;
    };
    // A lit corner: colours 0..255, the specular part apart for textured faces.
    struct Lit {
        float r, g, b, sr, sg, sb;
    };
    struct ClipVertex {
        Vector p;
        float r, g, b, sr, sg, sb, u, v, fog;
    };
    struct Deferred {
        uint32_t first, count;
        float depth;
        RasterFace face;
    };
    // What a face brings to the lighting of its corners besides their
    // positions, normals and base colours.
    struct FaceLighting {
        float power;
        ColorValue specular, emissive;
        int32_t material;
        bool split_specular;
        bool by_position;  // the colours depend on where the corner lies
    };
    // Per-instance caches, valid while `stamp` is the instance's stamp: one
    // projected vertex per position and one lit corner per position (when
    // the lighting depends on where a corner lies), keyed by everything else
    // the colours depend on.
    // A corner's screen values but its colours: its position alone decides them.
    struct Projected {
        float x, y, z, invz;  // as ScreenVertex's
        float u, v, fog;
    };
    struct ProjectedSlot {
        uint32_t stamp;
        Projected v;
    };
    struct NormalSlot {
        uint32_t stamp;
        Vector n;  // view space, unit
    };
    // A lit corner by value: the position (when the lighting depends on
    // it) and the normal as the mesh holds them, bit for bit, the base
    // colour, the material and how the face takes its specular part.
    struct SharedKey {
        uint32_t words[9];
    };
    struct SharedLit {
        uint32_t stamp;
        SharedKey key;
        Lit lit;
    };
    struct LitSlot {
        uint32_t stamp;
        uint32_t normal;  // slots by position: the normal lit with
        Color base;
        int32_t material;
        bool split_specular;
        Lit lit;
    };
    // Corners whose lighting does not depend on where they lie (no point
    // lights, no highlights) are lit in world space, one slot per normal,
    // and keep their colours from one render to the next while the mesh's
    // content, how its frame turns it, the lights and the materials' own
    // light stay the same: the course's meshes are lit once. A slot is
    // valid while its stamp is the entry's.
    struct KeptLighting {
        float turn[9];               // the 3x3 part of the mesh's world transform
        Matrix normals;              // its normals into world space
        uint32_t lights;             // lights_seen_ when it was lit
        std::vector<float> emissive;  // each material's (the default first), r g b
        uint32_t stamp = 0;
        uint32_t used = 0;  // the render that last drew it
        std::vector<LitSlot> slots;
    };

    // Checks the target and fills `out` (with this renderer's own depth
    // buffer when the target has none).
    Result target_for(Viewport& viewport, RasterTarget& out);
    void gather(Frame* frame, const Matrix& parent_world);
    // Takes the view, lights and drawing modes of `main`'s render, to draw a part of it.
    void share_render(const Renderer& main);
    // Draws the instances (in order) and then the blended faces, the rows of
    // `target` only.
    void draw_part(const RasterTarget& target, const std::vector<Instance>& instances);
    void draw_instance(const Instance& in);
    // Starts the caches for an instance of `positions` positions and `normals` normals.
    void begin_instance(size_t positions, size_t normals);
    const Projected& projected(uint32_t position);
    void project(ProjectedSlot& slot, uint32_t position);
    const Lit& lit_corner(const FaceLighting& face, uint32_t position, uint32_t normal, Color base);
    void relight(LitSlot& slot, uint32_t stamp, const FaceLighting& face, uint32_t position, uint32_t normal,
                 Color base);
    // `world`: n is in world space, and the lights' world directions are used.
    void light_corner(const Vector& p, const Vector& n, ColorValue base, const FaceLighting& face, Lit& out,
                      bool world = false) const;
    // Finds or starts the kept lighting of an instance (sets kept_slots_, kept_stamp_ and world_normal_matrix_).
    void keep_lighting(const MeshBuilder& mesh, const Matrix& world);
    // Notes the lights of this render; kept lighting from other lights is stale.
    void check_lights();
    int clip(int count, uint32_t planes);
    template <typename Screen>
    void to_screen(const Vector& p, Screen& s) const;
    // Projects poly_[0..count) into screen_.
    void project_clipped(int count);
    // Hands screen_[0..count) to the rasterizer, or keeps it for the sorted
    // transparent faces.
    // `counted`: the face counts as drawn here (see StripTest::counts).
    void submit(const RasterFace& face, int count, bool defer, bool counted);
    // Where a run of an instance's faces lies: outside the view or this
    // renderer's strips (passed over as a whole), across the strips' edges
    // (each face is looked at), or within them.
    enum class RunFit { outside, across, within };
    RunFit fit_of(const Box& run, const Matrix& mv, bool inside) const;

    // Per render.
    Device* device_ = nullptr;
    RasterTarget target_;
    StripTest strips_;  // the target's strips, when it draws some
    Matrix view_;
    float front_ = 1, back_ = 100, scale_ = 1, centre_x_ = 0, centre_y_ = 0, guard_w_ = 0, guard_h_ = 0;
    Vector plane_normals_[4];  // left, right, top, bottom (unit, view space)
    bool mono_ = false, blend_ = false, sort_blended_ = false, bilinear_ = false;
    uint32_t shades_ = 32;
    bool vertex_fog_ = false;
    float fog_start_ = 0, fog_end_ = 1;
    ColorValue ambient_;
    std::vector<ViewLight> lights_;
    bool point_lights_ = false;  // some light's effect depends on where a corner lies
    std::vector<Instance> instances_;
    std::vector<float> light_values_;  // what the lights of the last render were
    uint32_t lights_seen_ = 0;        // moves on when they change
    uint32_t renders_ = 0;

    // Per instance.
    Matrix normal_matrix_;  // into view space
    // The instance's kept lighting (its slots by normal, their stamp and
    // its normals into world space).
    LitSlot* kept_slots_ = nullptr;
    uint32_t kept_stamp_ = 0;
    const Matrix* world_normal_matrix_ = nullptr;
    const Vector* current_positions_ = nullptr;  // the mesh's positions
    const float* current_uvs_ = nullptr;         // the mesh's u, v per position
    const Vector* current_normals_ = nullptr;    // the mesh's normals
    uint32_t stamp_ = 0;                         // of the instance being drawn
    std::vector<const Texture::Texels*> texels_;  // per texture of the mesh
    // Per material of the mesh (the default first), untextured then textured.
    std::vector<FaceLighting> face_lighting_;

    // Scratch kept between renders.
    std::vector<Vector> view_positions_;
    std::vector<uint8_t> outcodes_;
    // Positions are moved into the view a block at a time, as the runs of
    // faces that use them are looked at: a block is in view_positions_
    // (and outcodes_) while its stamp is the instance's.
    static constexpr uint32_t position_block_shift = 6;
    std::vector<uint32_t> block_stamps_;
    // Moves the blocks holding positions first .. last into the view.
    void to_view_between(uint32_t first, uint32_t last);
    size_t instance_position_count_ = 0;  // of current_positions_
    Matrix instance_mv_;
    bool instance_inside_ = false;
    std::vector<ProjectedSlot> projected_;
    std::vector<NormalSlot> view_normals_;
    std::vector<LitSlot> lit_by_position_;
    // Kept lighting by mesh revision: a few entries each, for instances turned differently.
    std::unordered_map<uint64_t, std::vector<KeptLighting>> kept_;
    uint32_t kept_stamps_ = 0;
    std::vector<float> light_scratch_, emissive_scratch_;
    std::vector<SharedLit> shared_;  // by a hash of the key
    uint32_t shared_looks_ = 0, shared_found_ = 0;  // in shared_, this instance
    std::vector<const Lit*> corner_lit_;
    std::vector<Lit> face_lit_;  // colours kept for one face: unlit corners, a flat face's one colour
    std::vector<ClipVertex> poly_, poly_tmp_;
    std::vector<ScreenVertex> screen_;
    std::vector<ScreenVertex> deferred_vertices_;
    std::vector<Deferred> deferred_;
    std::vector<uint16_t> own_depth_;
    int32_t own_depth_width_ = 0;
    RasterThreads threads_;
    // With several threads, each helper thread's own renderer (its caches
    // and scratch), drawing its strips of the render.
    std::vector<std::unique_ptr<Renderer>> helpers_;
};

}  // namespace scene::detail
