// The llvmpipe reference: see gl_reference.h for what it matches and where
// it only comes close.
#include "gl_reference.h"

#ifndef KELVARA_HAVE_GL
// A build that does not define the macro gets the stub half below instead of a compile error on
// missing EGL headers.
#define KELVARA_HAVE_GL 0
#endif

#if KELVARA_HAVE_GL
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <type_traits>
#endif

namespace bench {

#if !KELVARA_HAVE_GL

// Empty, but it has to be a complete type before the destructor below can destroy the member that
// holds it.
struct GlReference::State {};
GlReference::GlReference() = default;
GlReference::~GlReference() = default;
// Fails with a reason, so a caller that checks the result needs no conditional compilation of its
// own; the remaining stubs do nothing, and read() leaves the vector as it was.
bool GlReference::start(int32_t, int32_t, int32_t, TextureFilter, std::string& why) {
    why = "built without EGL and OpenGL (scripts/install-deps.sh installs libegl-dev and libopengl-dev)";
    return false;
}
bool GlReference::started() const { return false; }
std::string GlReference::renderer() const { return {}; }
void GlReference::load(scene::Viewport&, scene::Frame*) {}
void GlReference::draw() {}
void GlReference::read(std::vector<uint16_t>&) const {}

#else

namespace {

using scene::Color;
using scene::Matrix;
using scene::Vector;

constexpr int max_lights = 8;         // GL_LIGHT0 .. GL_LIGHT7
constexpr float max_shininess = 128;  // GL's limit on GL_SHININESS
constexpr float guard_pixels = 64;    // the guard band of our renderer's view culling

// The GL entry points past OpenGL 1.1, looked up through EGL.
struct Gl {
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status;
    PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
    PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC get_renderbuffer_parameter;
    PFNGLGENBUFFERSPROC gen_buffers;
    PFNGLBINDBUFFERPROC bind_buffer;
    PFNGLBUFFERDATAPROC buffer_data;
    PFNGLPROVOKINGVERTEXPROC provoking_vertex;
    PFNGLMULTIDRAWARRAYSPROC multi_draw_arrays;

    bool load() {
        bool ok = true;
        // Takes the member by reference and casts to that member's own type, so a name needs no
        // type beside it. One missing entry point turns the whole result false, but the later
        // lookups still run.
        auto get = [&ok](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(eglGetProcAddress(name));
            ok = ok && fn;
        };
        get(gen_framebuffers, "glGenFramebuffers");
        get(bind_framebuffer, "glBindFramebuffer");
        get(framebuffer_renderbuffer, "glFramebufferRenderbuffer");
        get(check_framebuffer_status, "glCheckFramebufferStatus");
        get(gen_renderbuffers, "glGenRenderbuffers");
        get(bind_renderbuffer, "glBindRenderbuffer");
        get(renderbuffer_storage, "glRenderbufferStorage");
        get(get_renderbuffer_parameter, "glGetRenderbufferParameteriv");
        get(gen_buffers, "glGenBuffers");
        get(bind_buffer, "glBindBuffer");
        get(buffer_data, "glBufferData");
        get(provoking_vertex, "glProvokingVertex");
        get(multi_draw_arrays, "glMultiDrawArrays");
        return ok;
    }
};

// One corner of a triangle in world space.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    // Bytes in the order GL reads a four-part colour. Vertices go to the GL buffer as they lie in
    // memory, and load() describes them by offsetof and sizeof, so a new field needs no change
    // there unless GL is to read it.
    uint8_t rgba[4];
};

// The GL state a group of faces is drawn with.
struct Style {
    GLuint texture = 0;  // 0: untextured
    bool keyed = false;  // decal transparency: alpha test
    bool lit = false;
    bool smooth = true;  // false: lit flat, the colour of the polygon's first corner
    bool split_specular = false;
    bool blend = false;
    int32_t material = -1;  // into State::materials; -1 when unlit
    // Orders the map of pending faces and finds equal styles among the blended ones. The texture
    // is the first field and so the main sort key, which puts groups sharing a texture next to
    // each other and saves rebinding.
    auto operator<=>(const Style&) const = default;
};

// Compared by value, so two material objects with the same numbers share one index and their faces
// can share a group.
struct MaterialValues {
    float power = 0;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    auto operator<=>(const MaterialValues&) const = default;
};

// A visual hung on a frame: its world-space bounding sphere and the GL lights
// that shine on it.
struct Instance {
    Vector centre;
    float radius;
    // Bit i stands for GL light i. It stays 0 during the walk and is filled in by load() once the
    // lights are all known.
    uint32_t lights;
};

struct Range {
    // Positions and lengths count vertices, not triangles; instance leads to the bounds and lights
    // that decide whether and how the range is drawn.
    uint32_t first, count, instance;
};

struct Group {
    Style style;
    std::vector<Range> ranges;  // in instance order
};

// A blended polygon, drawn after the opaque ones, far to near.
struct BlendFace {
    // During the walk, first counts from the start of the blended vertices; load() shifts it to a
    // position in the shared buffer.
    uint32_t first, count, instance, style;
    Vector centroid;  // world space
};

struct WorldLight {
    scene::LightType type;  // directional or point
    scene::ColorValue color;
    Vector position, direction;  // world space; direction is where the light travels
    float range;
};

// The rows are the images of the local axes. Taking the longest keeps a bounding sphere large
// enough under uneven scaling: with scales 1, 2 and 1 a radius of 5 becomes 10.
float max_axis_scale(const Matrix& m) {
    return std::max({scene::length(m.row(0)), scene::length(m.row(1)), scene::length(m.row(2))});
}

// A 5-6-5 channel widened to 0..1 so that GL stores exactly that value.
float exact_565(uint32_t value8, int bits) {
    // Dropping the low bits first matches a plain truncation to 5-6-5. For 5 bits the value 7
    // becomes 0, whereas 7 / 255 handed to GL would round up to 1 of 31.
    const uint32_t top = (1u << bits) - 1;
    return float(value8 >> (8 - bits)) / float(top);
}

}  // namespace

// Holds the EGL context, the GL objects and a flattened copy of the scene. load() walks the
// frames, fills the groups and blended faces and uploads the vertices; draw() works from that copy
// alone, so a change to the scene shows only after another load(). The fields that mirror GL state
// are right only while GL is changed through apply() and use_lights().
struct GlReference::State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    Gl gl{};
    GLuint framebuffer = 0, colour = 0, depth = 0, buffer = 0;
    int32_t width = 0, height = 0;
    TextureFilter filter = TextureFilter::linear;
    std::string renderer;

    // Keyed by address. The held reference keeps the texture alive, so its address cannot pass to
    // another texture while the entry exists.
    std::map<const scene::Texture*, std::pair<scene::Ref<scene::Texture>, GLuint>> textures;

    // The loaded view.
    Matrix view;  // world to our view space (left-handed, +z ahead)
    float front = 1, back = 100;
    // The planes go through the eye and their normals point inwards, so a dot product alone gives
    // the distance and no offset is stored.
    Vector side_planes[4];  // view culling: left, right, top, bottom
    float clear_rgb[3] = {0, 0, 0};
    bool blend_on = false, sort_blended = false;
    bool device_lit = true;
    uint32_t device_shade = scene::quality::shade_gouraud;
    std::vector<WorldLight> lights;
    scene::ColorValue ambient{0, 0, 0, 1};
    // Lights outside this mask reach everything and stay enabled from load() on; the per-instance
    // switching touches only the lights in it.
    uint32_t ranged_lights = 0;  // bit i: GL light i has a range
    std::vector<MaterialValues> materials;
    std::vector<Instance> instances;
    std::vector<Group> groups;
    std::vector<Style> blend_styles;
    std::vector<BlendFace> blend_faces;

    // Built by the walk, uploaded at the end of load.
    std::vector<Vertex> vertices;
    // For each style, one chunk of vertices per instance. Meshes are added in walk order, so the
    // chunks are in instance order without sorting.
    std::map<Style, std::vector<std::pair<uint32_t, std::vector<Vertex>>>> pending;
    std::vector<Vertex> blend_vertices;

    // Per frame.
    std::vector<uint8_t> visible;
    // View depth and index into blend_faces.
    std::vector<std::pair<float, uint32_t>> order;
    // Parallel arrays, one entry in each per range. They are members so that their storage is
    // reused from frame to frame.
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;
    Style current;
    int32_t gl_material = -1;  // the material GL holds now
    uint32_t current_lights = 0;

    // Also cleans up after a start() that failed halfway. The context is made not current first,
    // because EGL puts off destroying a current one; the GL objects go with it.
    ~State() {
        if (display == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        eglTerminate(display);
    }

    // Uploads a texture at its first use in a load and returns the cached name after that. It
    // binds the texture without recording it in current, which is harmless only because load()
    // resets that record after the walk.
    GLuint texture_of(const scene::Texture* t) {
        auto it = textures.find(t);
        if (it != textures.end()) return it->second.second;
        const scene::Texture::Texels& tx = t->texels();
        std::vector<uint8_t> rgba(tx.texels.size() * 4);
        for (size_t i = 0; i < tx.texels.size(); ++i) {
            // Colour sits in the low three bytes and a non-zero top byte marks transparency:
            // 0x00206020 becomes 32, 96, 32 with alpha 255.
            const uint32_t c = tx.texels[i];
            rgba[4 * i] = uint8_t(c >> 16);
            rgba[4 * i + 1] = uint8_t(c >> 8);
            rgba[4 * i + 2] = uint8_t(c);
            rgba[4 * i + 3] = (c >> 24) ? 0 : 255;  // a decal-transparent texel
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        const GLint f = filter == TextureFilter::nearest ? GL_NEAREST : GL_LINEAR;
        // GL's default minifying filter wants mipmaps; with only level 0 uploaded the texture
        // would count as incomplete and not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tx.width, tx.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        textures.emplace(t, std::make_pair(scene::Ref<scene::Texture>(const_cast<scene::Texture*>(t)), name));
        return name;
    }

    // Returns an index that stays valid until the next load(), since entries are only appended
    // during the walk.
    int32_t material_of(const MaterialValues& m) {
        auto it = std::find(materials.begin(), materials.end(), m);
        if (it != materials.end()) return int32_t(it - materials.begin());
        materials.push_back(m);
        return int32_t(materials.size() - 1);
    }

    // Depth first. Points are row vectors here, so the frame's own transform stands left of its
    // parent's. Lights are only collected on the way: one found late in the tree still shines on
    // meshes found earlier.
    void gather(scene::Frame* frame, const Matrix& parent_world) {
        const Matrix world = frame->transform() * parent_world;
        for (const auto& light : frame->lights()) {
            const scene::Light* l = light.get();
            const scene::ColorValue c = l->color();
            if (l->type() == scene::LightType::ambient) {
                // Ambient lights add up into one colour, unclamped, and so use up none of GL's
                // eight lights.
                ambient.r += c.r, ambient.g += c.g, ambient.b += c.b;
                continue;
            }
            WorldLight w;
            // Anything that is neither ambient nor directional is treated as a point light.
            w.type = l->type() == scene::LightType::directional ? scene::LightType::directional
                                                                 : scene::LightType::point;
            w.color = c;
            // Row 3 of a world matrix is the frame's origin and row 2 its z axis; normalizing
            // removes the frame's scale from the direction.
            w.position = world.row(3);
            w.direction = scene::normalize(world.row(2));
            w.range = l->range();
            lights.push_back(w);
        }
        for (const auto& visual : frame->visuals()) {
            // The cast is unchecked: visuals in a tree given to load() have to be mesh builders.
            const auto* mesh = static_cast<const scene::MeshBuilder*>(visual.get());
            if (!mesh->faces().empty()) add_mesh(*mesh, world);
        }
        for (const auto& child : frame->children()) gather(child.get(), world);
    }

    // The mesh's faces as our renderer lights and colours them, in world space.
    void add_mesh(const scene::MeshBuilder& mesh, const Matrix& world) {
        const uint32_t instance = uint32_t(instances.size());
        Vector centre;
        float radius = 0;
        mesh.bounding_sphere(centre, radius);
        instances.push_back({scene::transform_point(centre, world), radius * max_axis_scale(world), 0});

        const Matrix nm = scene::normal_matrix(world);
        const auto& positions = mesh.positions();
        const auto& normals = mesh.normals();
        const auto& uvs = mesh.uvs();
        const auto& corners = mesh.corners();
        const auto& vertex_colors = mesh.vertex_colors();
        // Each position is transformed once here, since several corners may share it.
        std::vector<Vector> wp(positions.size());
        for (size_t i = 0; i < positions.size(); ++i) wp[i] = scene::transform_point(positions[i], world);

        const scene::Quality mq = mesh.quality();
        const bool lit = (mq & scene::quality::light_on) && device_lit;
        // The lower of the mesh's and the device's shade modes wins, so a flat device flattens a
        // gouraud mesh. This relies on the shade constants rising with quality.
        const bool gouraud = std::min(mq & scene::quality::shade_mask, device_shade) >= scene::quality::shade_gouraud;

        // Sorting the mesh's faces by style first gives at most one chunk, and so one range, per
        // style and instance.
        std::map<Style, std::vector<Vertex>> local;
        std::vector<Vertex> polygon;
        for (const scene::MeshBuilder::FaceRecord& f : mesh.faces()) {
            const uint32_t n = f.corner_count;
            if (n < 3) continue;
            const scene::MeshBuilder::Corner* fc = corners.data() + f.first_corner;
            // The face normal as ours takes it: the first three corners of a
            // triangle, Newell's sum over a larger polygon.
            Vector normal;
            const Vector& v0 = wp[fc[0].position];
            if (n == 3) {
                normal = scene::cross(wp[fc[1].position] - v0, wp[fc[2].position] - v0);
            } else {
                // Summing over every edge gives a usable normal even when the first three corners
                // lie on a line or the polygon is not quite flat.
                for (uint32_t k = 0; k < n; ++k) {
                    const Vector a = wp[fc[k].position], b = wp[fc[(k + 1) % n].position];
                    normal.x += (a.y - b.y) * (a.z + b.z);
                    normal.y += (a.z - b.z) * (a.x + b.x);
                    normal.z += (a.x - b.x) * (a.y + b.y);
                }
            }
            normal = scene::normalize(normal);

            const scene::Texture* texture = f.texture >= 0 ? mesh.textures()[size_t(f.texture)].get() : nullptr;
            if (texture && texture->texels().texels.empty()) texture = nullptr;
            MaterialValues m;
            if (f.material >= 0) {
                const scene::Material& mat = *mesh.materials()[size_t(f.material)];
                m.power = mat.power();
                // Without a power the specular colour stays black. GL raises the highlight term to
                // the power, and anything to the power 0 is 1, so a coloured specular would
                // brighten the lit corners all over.
                if (m.power > 0) {
                    const scene::ColorValue s = mat.specular();
                    m.specular[0] = s.r, m.specular[1] = s.g, m.specular[2] = s.b;
                }
                const scene::ColorValue e = mat.emissive();
                m.emissive[0] = e.r, m.emissive[1] = e.g, m.emissive[2] = e.b;
            }
            const uint32_t alpha = scene::color_alpha(f.color);

            Style style;
            style.texture = texture ? texture_of(texture) : 0;
            style.keyed = texture && texture->texels().has_transparent;
            style.lit = lit;
            style.smooth = !lit || gouraud;
            // Modulation would tint the highlight with the texture, so GL is told to add it after
            // texturing. Untextured faces look the same either way and keep the flag off, which
            // avoids needless groups.
            style.split_specular = texture && lit && m.power > 0;
            // With blending off on the device, a translucent face is drawn as an opaque one and
            // its alpha is ignored.
            style.blend = blend_on && alpha < 255;
            // Unlit faces use no material, so they are not split into groups by it.
            style.material = lit ? material_of(m) : -1;

            polygon.resize(n);
            for (uint32_t k = 0; k < n; ++k) {
                Vertex& v = polygon[k];
                const uint32_t p = fc[k].position;
                v.x = wp[p].x, v.y = wp[p].y, v.z = wp[p].z;
                Vector vn = normal;
                if (lit && gouraud) vn = scene::normalize(scene::transform_direction(normals[fc[k].normal], nm));
                v.nx = vn.x, v.ny = vn.y, v.nz = vn.z;
                v.u = uvs[2 * p];
                v.v = uvs[2 * p + 1];
                // Without gouraud shading every corner takes the first corner's colour. That is
                // why an unlit face can be drawn in GL's smooth mode and still come out in one
                // colour.
                const uint32_t from = gouraud ? p : fc[0].position;
                // Vertex colours, where the mesh has them, replace the face's colour, but the
                // alpha still comes from the face.
                const Color base = vertex_colors.empty() ? f.color : vertex_colors[from];
                v.rgba[0] = uint8_t(scene::color_red(base));
                v.rgba[1] = uint8_t(scene::color_green(base));
                v.rgba[2] = uint8_t(scene::color_blue(base));
                v.rgba[3] = style.blend ? uint8_t(alpha) : 255;
            }
            // This creates an entry even for a blended face, whose vertices go elsewhere; the
            // final loop skips the entries left empty.
            std::vector<Vertex>* out = &local[style];
            BlendFace blended{};
            if (style.blend) {
                auto it = std::find(blend_styles.begin(), blend_styles.end(), style);
                if (it == blend_styles.end()) it = blend_styles.insert(blend_styles.end(), style);
                blended.first = uint32_t(blend_vertices.size());
                blended.instance = instance;
                blended.style = uint32_t(it - blend_styles.begin());
                // Averaged over the polygon's corners rather than the fan's vertices, which would
                // count some corners twice: a quad's six fan vertices repeat corners 0 and 2.
                for (uint32_t k = 0; k < n; ++k) blended.centroid = blended.centroid + wp[fc[k].position];
                blended.centroid = blended.centroid * (1.0f / float(n));
                out = &blend_vertices;
            }
            // A fan from the first corner, which is each triangle's provoking vertex.
            for (uint32_t k = 1; k + 1 < n; ++k) {
                // A quad becomes 0 1 2 and 0 2 3; n corners give 3 * (n - 2) vertices.
                out->push_back(polygon[0]);
                out->push_back(polygon[k]);
                out->push_back(polygon[k + 1]);
            }
            if (style.blend) {
                // The whole polygon is one entry, so its triangles stay together in the depth
                // sort.
                blended.count = uint32_t(blend_vertices.size()) - blended.first;
                blend_faces.push_back(blended);
            }
        }
        for (auto& [style, verts] : local)
            if (!verts.empty()) pending[style].emplace_back(instance, std::move(verts));
    }

    // Sends GL only what differs from the style in force. Ranges already collected would be drawn
    // with the new state, so they have to be flushed before the call.
    void apply(const Style& s) {
        if (s.texture != current.texture) {
            if (!s.texture) {
                glDisable(GL_TEXTURE_2D);
            } else {
                if (!current.texture) glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, s.texture);
            }
        }
        // The threshold depends on blending too, so it is set again when blending changes between
        // two keyed styles. A solid texel on a face of alpha 100 has about 0.39, which a threshold
        // of 0.5 would throw away.
        if (s.keyed != current.keyed || (s.keyed && s.blend != current.blend)) {
            if (s.keyed) {
                glEnable(GL_ALPHA_TEST);
                // Keyed texels have alpha 0; a blended face's alpha is its own.
                glAlphaFunc(GL_GREATER, s.blend ? 0.0f : 0.5f);
            } else {
                glDisable(GL_ALPHA_TEST);
            }
        }
        if (s.lit != current.lit) (s.lit ? glEnable : glDisable)(GL_LIGHTING);
        if (s.smooth != current.smooth) glShadeModel(s.smooth ? GL_SMOOTH : GL_FLAT);
        if (s.split_specular != current.split_specular)
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, s.split_specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        if (s.blend != current.blend) {
            (s.blend ? glEnable : glDisable)(GL_BLEND);
            glDepthMask(s.blend ? GL_FALSE : GL_TRUE);  // blended faces leave the depth alone
        }
        // Tracked apart from current.material, which drops to -1 for an unlit style while GL still
        // holds the last material. Returning to that material then costs nothing.
        if (s.material >= 0 && s.material != gl_material) {
            const MaterialValues& m = materials[size_t(s.material)];
            const float specular[4] = {m.specular[0], m.specular[1], m.specular[2], 1};
            const float emissive[4] = {m.emissive[0], m.emissive[1], m.emissive[2], 1};
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
            glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
            // GL rejects a shininess outside 0 to 128 with an error and would keep the old value.
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.power, 0.0f, max_shininess));
            gl_material = s.material;
        }
        current = s;
    }

    // Switches only the ranged lights whose bit differs. With lights 0111 on, a mask of 0101 and
    // ranged lights 0110, only light 1 changes, and it goes off. As with apply(), collected ranges
    // must be flushed first.
    void use_lights(uint32_t mask) {
        const uint32_t change = (mask ^ current_lights) & ranged_lights;
        for (int i = 0; i < max_lights; ++i)
            if (change & (1u << i)) ((mask >> i) & 1 ? glEnable : glDisable)(GLenum(GL_LIGHT0 + i));
        // Bits of unranged lights are carried over unchanged, because GL was not told to change
        // them.
        current_lights = (current_lights & ~ranged_lights) | (mask & ranged_lights);
    }

    // Draws the collected ranges, if any, and starts a new collection.
    void flush() {
        if (!firsts.empty()) gl.multi_draw_arrays(GL_TRIANGLES, firsts.data(), counts.data(), GLsizei(firsts.size()));
        firsts.clear();
        counts.clear();
    }

    // Tests the bounding sphere in view space and rejects it only when it lies wholly beyond one
    // plane, so a sphere near a corner of the view may pass without being visible. With front at 1
    // and a radius of 5, a centre at z = -5 is rejected and one at z = -3 is kept.
    bool in_view(const Instance& in) const {
        const Vector c = scene::transform_point(in.centre, view);
        const float r = in.radius;
        if (c.z - front < -r || back - c.z < -r) return false;
        for (const Vector& n : side_planes)
            if (scene::dot(n, c) < -r) return false;
        return true;
    }
};

GlReference::GlReference() = default;

GlReference::~GlReference() = default;

// start() stores the state only after its last check, so a failed start leaves this false.
bool GlReference::started() const { return s_ && s_->context != EGL_NO_CONTEXT; }

std::string GlReference::renderer() const { return s_ ? s_->renderer : std::string(); }

// Works on a local state and hands it over at the very end; each early return destroys the
// half-built one and puts the reason in why. An earlier state is dropped first, so start() can be
// called again with another size, thread count or filter.
bool GlReference::start(int32_t width, int32_t height, int32_t threads, TextureFilter filter, std::string& why) {
    s_.reset();
    // llvmpipe reads these when EGL loads it; a setting already made by the
    // person running the bench is kept, except the thread count, which the
    // bench controls.
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);

    auto st = std::make_unique<State>();
    st->width = width;
    st->height = height;
    st->filter = filter;
    // Asked without a display, this lists what EGL itself can do. It may return null where such a
    // query is not supported, hence the test before the search.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!client || !std::strstr(client, "EGL_MESA_platform_surfaceless")) {
        why = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless): is Mesa's libegl-mesa0 installed?";
        return false;
    }
    auto get_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_display) st->display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (st->display == EGL_NO_DISPLAY || !eglInitialize(st->display, &major, &minor)) {
        why = "the surfaceless EGL display does not start (EGL error " + std::to_string(eglGetError()) + ")";
        return false;
    }
    // There is no window: the framebuffer object made below is the only thing drawn into, so the
    // context must be allowed to be current without a surface.
    const char* extensions = eglQueryString(st->display, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_KHR_surfaceless_context") ||
        !std::strstr(extensions, "EGL_KHR_no_config_context")) {
        why = "EGL cannot make a context without a surface or a config";
        return false;
    }
    // EGL creates contexts for the bound API, and its default is OpenGL ES, so this has to come
    // before eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        why = "EGL offers no desktop OpenGL";
        return false;
    }
    // The matrix stacks, fixed lights, alpha test and client arrays used here exist only in the
    // compatibility profile.
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    st->context = eglCreateContext(st->display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (st->context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(st->display, EGL_NO_SURFACE, EGL_NO_SURFACE, st->context)) {
        why = "no OpenGL compatibility context (EGL error " + std::to_string(eglGetError()) + ")";
        return false;
    }
    if (!st->gl.load()) {
        why = "the OpenGL context lacks framebuffer objects, buffers or glProvokingVertex";
        return false;
    }
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    st->renderer = std::string(name ? name : "?") + ", OpenGL " + (version ? version : "?");

    Gl& gl = st->gl;
    gl.gen_renderbuffers(1, &st->colour);
    gl.bind_renderbuffer(GL_RENDERBUFFER, st->colour);
    // GL may store more bits than were asked for, so the sizes are read back and compared further
    // down; otherwise the comparison would be made at another precision.
    gl.renderbuffer_storage(GL_RENDERBUFFER, GL_RGB565, width, height);
    GLint bits[3] = {0, 0, 0};
    gl.get_renderbuffer_parameter(GL_RENDERBUFFER, GL_RENDERBUFFER_RED_SIZE, &bits[0]);
    gl.get_renderbuffer_parameter(GL_RENDERBUFFER, GL_RENDERBUFFER_GREEN_SIZE, &bits[1]);
    gl.get_renderbuffer_parameter(GL_RENDERBUFFER, GL_RENDERBUFFER_BLUE_SIZE, &bits[2]);
    gl.gen_renderbuffers(1, &st->depth);
    gl.bind_renderbuffer(GL_RENDERBUFFER, st->depth);
    gl.renderbuffer_storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    GLint depth_bits = 0;
    gl.get_renderbuffer_parameter(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &depth_bits);
    gl.gen_framebuffers(1, &st->framebuffer);
    gl.bind_framebuffer(GL_FRAMEBUFFER, st->framebuffer);
    gl.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, st->colour);
    gl.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, st->depth);
    if (gl.check_framebuffer_status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        why = "llvmpipe cannot draw into a 5-6-5 framebuffer with 16-bit depth";
        return false;
    }
    if (bits[0] != 5 || bits[1] != 6 || bits[2] != 5 || depth_bits != 16) {
        why = "the framebuffer came out " + std::to_string(bits[0]) + "-" + std::to_string(bits[1]) + "-" +
              std::to_string(bits[2]) + " with " + std::to_string(depth_bits) + "-bit depth, not 5-6-5 with 16";
        return false;
    }
    gl.gen_buffers(1, &st->buffer);

    // The state every frame shares with our device.
    glDisable(GL_DITHER);  // ours does not dither
    glEnable(GL_DEPTH_TEST);
    // A face at exactly the depth already stored wins, so of two coplanar faces the one drawn
    // later shows.
    glDepthFunc(GL_LEQUAL);
    glClearDepth(1.0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // front faces run clockwise on the screen
    gl.provoking_vertex(GL_FIRST_VERTEX_CONVENTION);  // flat faces take their first corner's colour
    // The vertex colour serves as the lit face's ambient and diffuse colour. Faces of different
    // colours can therefore share a material and a group.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);  // highlights seen from the eye, not from far off
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glHint(GL_FOG_HINT, GL_NICEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Rows of 16-bit pixels are packed without gaps. The default alignment of 4 would pad an odd
    // width: 641 pixels take 1282 bytes and would be stretched to 1284.
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL keeps an error until it is asked for, so this one test covers the calls above it.
    if (glGetError() != GL_NO_ERROR) {
        why = "setting up the fixed-function state failed";
        return false;
    }
    s_ = std::move(st);
    return true;
}

// Takes a snapshot in a fixed order: view, fog and device settings, the walk, the lights, then the
// vertex upload. The lights need the modelview matrix already loaded, and their masks need the
// instances from the walk.
void GlReference::load(scene::Viewport& viewport, scene::Frame* scene_frame) {
    if (!started()) return;
    State& s = *s_;
    scene::Device* device = viewport.device();
    scene::Frame* camera = viewport.camera();

    // The view, as our renderer sets it up.
    s.front = viewport.front();
    s.back = viewport.back();
    const float w = float(viewport.width()), h = float(viewport.height());
    // Pixels per unit at depth 1, taken from the longer side and used for both axes so that pixels
    // stay square. For 640 x 350 and a field of 0.75 it is 320 / 0.75, about 426.7.
    const float scale = std::max(w, h) * 0.5f / viewport.field();
    const float guard_w = w * 0.5f + guard_pixels, guard_h = h * 0.5f + guard_pixels;
    // The dot product with a view-space point is x * scale + z * guard_w, which is negative once
    // the point projects left of the guard band: 384 pixels from the centre for a width of 640.
    s.side_planes[0] = scene::normalize({scale, 0, guard_w});
    s.side_planes[1] = scene::normalize({-scale, 0, guard_w});
    s.side_planes[2] = scene::normalize({0, -scale, guard_h});
    s.side_planes[3] = scene::normalize({0, scale, guard_h});
    s.view = scene::inverse(camera->world_transform());

    // Our screen runs y down from the viewport's top; GL's window y runs up
    // from the bottom, and read() turns the rows over again.
    // The clear, like ours, touches only the viewport's rectangle.
    glViewport(viewport.x(), s.height - viewport.y() - viewport.height(), viewport.width(), viewport.height());
    // glClear ignores the viewport but obeys the scissor box. In a target 480 high, a viewport at
    // y = 86 with height 350 starts at GL row 480 - 86 - 350 = 44.
    glScissor(viewport.x(), s.height - viewport.y() - viewport.height(), viewport.width(), viewport.height());
    glEnable(GL_SCISSOR_TEST);
    const float n = s.front, f = s.back;
    // Listed column by column, as GL expects. The -1 makes w the distance ahead of the eye; the
    // third column and the last put the front plane at -1 and the back plane at +1 after the
    // division.
    const float projection[16] = {scale / (w * 0.5f), 0, 0, 0, 0, scale / (h * 0.5f), 0, 0,
                                  0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    // Our view space is left-handed with +z ahead; GL's eye looks down -z.
    float modelview[16];
    // A row-vector matrix stored by rows has the same memory layout as GL's column-vector matrix
    // stored by columns, so no transpose is needed, only the change of sign in the z results.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) modelview[i * 4 + j] = s.view.m[i][j] * (j == 2 ? -1.0f : 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview);

    // The device's and the scene's settings.
    const bool software = device->software();
    // A software device gets neither blending nor, further down, fog.
    s.blend_on = !software && (device->render_mode() & scene::render_mode::blended_transparency);
    s.sort_blended = device->render_mode() & scene::render_mode::sorted_transparency;
    s.device_lit = device->quality() & scene::quality::light_on;
    s.device_shade = device->quality() & scene::quality::shade_mask;
    const Color background = camera->scene_root()->scene_background();
    s.clear_rgb[0] = exact_565(scene::color_red(background), 5);
    s.clear_rgb[1] = exact_565(scene::color_green(background), 6);
    s.clear_rgb[2] = exact_565(scene::color_blue(background), 5);
    if (!software && scene_frame->scene_fog_enabled()) {
        const Color c = scene_frame->scene_fog_color();
        const float colour[4] = {scene::color_red(c) / 255.0f, scene::color_green(c) / 255.0f,
                                 scene::color_blue(c) / 255.0f, 1};
        // Table fog, when the device has it, replaces the scene's own start and end; the colour
        // comes from the scene in both cases.
        const bool table = device->table_fog();
        float start = table ? device->table_fog_start() : scene_frame->scene_fog_start();
        float end = table ? device->table_fog_end() : scene_frame->scene_fog_end();
        // GL divides by end - start, so equal ends must be moved apart; the tiny gap acts as a
        // sharp step at the end distance.
        if (!(end > start)) start = end - 1e-3f;  // ours: all fog from `end` on
        glFogfv(GL_FOG_COLOR, colour);
        glFogf(GL_FOG_START, start);
        glFogf(GL_FOG_END, end);
        glEnable(GL_FOG);
    } else {
        glDisable(GL_FOG);
    }

    // The walk.
    for (auto& [texture, held] : s.textures) glDeleteTextures(1, &held.second);
    s.textures.clear();  // a texture's texels may have changed since the last view
    // The walk only adds, so whatever it fills is emptied first; otherwise a second load() would
    // add its meshes and light to the first one's.
    s.ambient = {0, 0, 0, 1};
    s.lights.clear();
    s.materials.clear();
    s.instances.clear();
    s.groups.clear();
    s.blend_styles.clear();
    s.blend_faces.clear();
    s.vertices.clear();
    s.pending.clear();
    s.blend_vertices.clear();
    // gather() applies the scene frame's own transform itself, so it is given the parent's world
    // matrix, or the identity when there is no parent.
    s.gather(scene_frame, scene_frame->parent() ? scene_frame->parent()->world_transform() : Matrix{});

    // The lights, given in world space under the view's modelview.
    const float ambient[4] = {s.ambient.r, s.ambient.g, s.ambient.b, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // Walk order decides which lights stay. Ambient lights were summed separately and do not count
    // towards the limit.
    if (s.lights.size() > size_t(max_lights)) {
        std::fprintf(stderr, "llvmpipe reference: %zu lights; GL draws the first %d\n", s.lights.size(), max_lights);
        s.lights.resize(max_lights);
    }
    s.ranged_lights = 0;
    // Visits all eight slots, so that lights enabled by an earlier load() with more of them are
    // switched off.
    for (int i = 0; i < max_lights; ++i) {
        const GLenum id = GLenum(GL_LIGHT0 + i);
        if (size_t(i) >= s.lights.size()) {
            glDisable(id);
            continue;
        }
        const WorldLight& l = s.lights[size_t(i)];
        const float none[4] = {0, 0, 0, 1};
        const float colour[4] = {l.color.r, l.color.g, l.color.b, 1};
        float position[4] = {l.position.x, l.position.y, l.position.z, 1};
        if (l.type == scene::LightType::directional) {
            // GL points at where the light comes from.
            position[0] = -l.direction.x, position[1] = -l.direction.y, position[2] = -l.direction.z;
            // A w of 0 makes GL read the position as a direction.
            position[3] = 0;
        } else if (std::isfinite(l.range)) {
            s.ranged_lights |= 1u << i;
        }
        // The scene's ambient light is already in the light model. No attenuation is set, so a
        // point light does not weaken with distance; its range acts only through the instance
        // masks below.
        glLightfv(id, GL_AMBIENT, none);
        glLightfv(id, GL_DIFFUSE, colour);
        glLightfv(id, GL_SPECULAR, colour);
        glLightfv(id, GL_POSITION, position);
        glEnable(id);
    }
    // One bit per enabled light, matching what GL has on now: three lights give 0111.
    s.current_lights = (1u << s.lights.size()) - 1;
    for (Instance& in : s.instances) {
        in.lights = s.current_lights;
        for (size_t i = 0; i < s.lights.size(); ++i) {
            const WorldLight& l = s.lights[i];
            // The light stays when any part of the sphere is within range, and then lights the
            // whole instance. At distance 50 with radius 10, a range of 45 is enough, since 50 -
            // 10 = 40.
            if ((s.ranged_lights >> i) & 1 && scene::length(in.centre - l.position) - in.radius > l.range)
                in.lights &= ~(1u << i);
        }
    }

    // One buffer: the opaque groups, each in instance order, then the blended faces.
    for (auto& [style, chunks] : s.pending) {
        Group g{style, {}};
        for (auto& [instance, verts] : chunks) {
            g.ranges.push_back({uint32_t(s.vertices.size()), uint32_t(verts.size()), instance});
            s.vertices.insert(s.vertices.end(), verts.begin(), verts.end());
        }
        s.groups.push_back(std::move(g));
    }
    s.pending.clear();
    const uint32_t blend_base = uint32_t(s.vertices.size());
    // The blended vertices are appended behind the opaque ones, so their positions move up by the
    // opaque count.
    for (BlendFace& b : s.blend_faces) b.first += blend_base;
    s.vertices.insert(s.vertices.end(), s.blend_vertices.begin(), s.blend_vertices.end());
    s.blend_vertices.clear();

    Gl& gl = s.gl;
    gl.bind_buffer(GL_ARRAY_BUFFER, s.buffer);
    gl.buffer_data(GL_ARRAY_BUFFER, GLsizeiptr(s.vertices.size() * sizeof(Vertex)), s.vertices.data(), GL_STATIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // With a buffer bound, GL takes these pointers as byte offsets into it, so the buffer must be
    // bound before these calls.
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glNormalPointer(GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, nx)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, rgba)));

    // A known state for apply() to change from.
    s.current = Style{};
    s.gl_material = -1;
    // These calls spell out the defaults of Style. If a default there changes, the matching call
    // has to change too, or apply() will skip a change that GL needs.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    s.vertices.clear();
    // GL has its own copy by now; shrinking returns the memory that clear() alone would keep.
    s.vertices.shrink_to_fit();
}

void GlReference::draw() {
    if (!started()) return;
    State& s = *s_;
    glClearColor(s.clear_rgb[0], s.clear_rgb[1], s.clear_rgb[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    s.visible.resize(s.instances.size());
    // Decided once per instance and frame; the ranges and blended faces of an instance share the
    // answer.
    for (size_t i = 0; i < s.instances.size(); ++i) s.visible[i] = s.in_view(s.instances[i]);

    // Opaque faces, a group at a time; a change of lights splits a group.
    for (const Group& g : s.groups) {
        bool applied = false;
        for (const Range& r : g.ranges) {
            if (!s.visible[r.instance]) continue;
            // Put off until a visible range turns up, so a group that is wholly out of view costs
            // no state changes.
            if (!applied) s.apply(g.style), applied = true;
            const uint32_t lights = s.instances[r.instance].lights;
            if ((lights ^ s.current_lights) & s.ranged_lights) {
                // The ranges collected so far belong to the old lights, so they are drawn before
                // the switch.
                s.flush();
                s.use_lights(lights);
            }
            s.firsts.push_back(GLint(r.first));
            s.counts.push_back(GLsizei(r.count));
        }
        // Emptying the collection here lets the next group's apply() change state without
        // affecting these ranges.
        s.flush();
    }

    // Blended faces after every opaque one, far to near by the mean depth of
    // their corners as ours sorts them.
    s.order.clear();
    for (uint32_t i = 0; i < s.blend_faces.size(); ++i) {
        const BlendFace& b = s.blend_faces[i];
        if (s.visible[b.instance]) s.order.push_back({scene::transform_point(b.centroid, s.view).z, i});
    }
    // Equal depths keep walk order, as the sort is stable. With sorting off on the device, the
    // faces stay in walk order altogether.
    if (s.sort_blended)
        std::stable_sort(s.order.begin(), s.order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Matches no index, so the first blended face always sets its style.
    uint32_t style = UINT32_MAX;
    for (const auto& [depth, i] : s.order) {
        const BlendFace& b = s.blend_faces[i];
        const uint32_t lights = s.instances[b.instance].lights;
        // Only neighbours in depth order with the same style and lights share a draw call; the
        // order is not changed to join more. Styles 0, 0, 1, 0 under the same lights make three
        // calls.
        if (b.style != style || ((lights ^ s.current_lights) & s.ranged_lights)) {
            s.flush();
            style = b.style;
            s.apply(s.blend_styles[style]);
            s.use_lights(lights);
        }
        s.firsts.push_back(GLint(b.first));
        s.counts.push_back(GLsizei(b.count));
    }
    s.flush();
    // Waits until the drawing is done, so a timed draw() includes the rasterizing and not just the
    // queueing of commands.
    glFinish();
}

// Resizes pixels to the whole framebuffer, not just the viewport, with the top row first. Before a
// successful start() it leaves the vector untouched.
void GlReference::read(std::vector<uint16_t>& pixels) const {
    if (!started()) return;
    const State& s = *s_;
    std::vector<uint16_t> rows(size_t(s.width) * size_t(s.height));
    // The format matches the framebuffer's own 5-6-5 layout, so the stored bits arrive without
    // rounding, red in the highest ones.
    glReadPixels(0, 0, s.width, s.height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rows.data());
    pixels.resize(rows.size());
    // GL's first row is the bottom one: in a target 480 high, row 0 of the result comes from row
    // 479.
    for (int32_t y = 0; y < s.height; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(s.width)], &rows[size_t(s.height - 1 - y) * size_t(s.width)],
                    size_t(s.width) * sizeof(uint16_t));
}

#endif  // KELVARA_HAVE_GL

}  // namespace bench
