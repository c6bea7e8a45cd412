// The render pipeline behind Viewport::render: gathers what hangs under the
// scene, lights it per vertex, clips it to the view and hands the polygons to
// the rasterizer. Internal to the scene layer.
#pragma once
#include <cstdint>
#include <vector>

#include "scene/raster.h"
#include "scene/viewport.h"

namespace scene::detail {

class Renderer {
public:
    Result render(Viewport& viewport, Frame* scene);
    Result clear(Viewport& viewport, bool picture, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    Viewport::Stats stats;

private:
    struct Instance {
        MeshBuilder* mesh;
        Matrix world;
        float depth;  // of its bounding sphere's centre, for the drawing order
        bool inside;  // wholly inside the view: no clipping needed
    };
    struct ViewLight {
        LightType type;
        ColorValue color;
        Vector direction;  // directional: the way the light travels (view space)
        Vector position;   // point: view space
        float range;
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

    // Checks the target and fills `out` (with this renderer's own depth
    // buffer when the target has none).
    Result target_for(Viewport& viewport, RasterTarget& out);
    void gather(Frame* frame, const Matrix& parent_world);
    void draw_instance(const Instance& in);
    void light_corner(const Vector& p, const Vector& n, ColorValue base, float power, ColorValue specular,
                      ColorValue emissive, bool split_specular, ClipVertex& out) const;
    int clip(int count, uint32_t planes);
    void emit(const RasterFace& face, int count, bool defer);

    // Per render.
    Device* device_ = nullptr;
    RasterTarget target_;
    Matrix view_;
    float front_ = 1, back_ = 100, scale_ = 1, centre_x_ = 0, centre_y_ = 0, guard_w_ = 0, guard_h_ = 0;
    Vector plane_normals_[4];  // left, right, top, bottom (unit, view space)
    bool mono_ = false, blend_ = false, sort_blended_ = false, bilinear_ = false;
    uint32_t shades_ = 32;
    bool vertex_fog_ = false;
    float fog_start_ = 0, fog_end_ = 1;
    ColorValue ambient_;
    std::vector<ViewLight> lights_;
    std::vector<std::pair<Frame*, Matrix>> pending_lights_;
    std::vector<Instance> instances_;

    // Scratch kept between renders.
    std::vector<Vector> view_positions_;
    std::vector<uint8_t> outcodes_;
    std::vector<ClipVertex> poly_, poly_tmp_;
    std::vector<ScreenVertex> screen_;
    std::vector<ScreenVertex> deferred_vertices_;
    std::vector<Deferred> deferred_;
    std::vector<uint16_t> own_depth_;
    int32_t own_depth_width_ = 0;
    RasterQueue queue_;
};

}  // namespace scene::detail
