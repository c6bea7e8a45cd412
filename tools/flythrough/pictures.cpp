// Pictures along the path: a device drawing into memory, the fog and view
// work of the race, and the camera at an upright racer's eye looking ahead.
#include <cmath>
#include <string>
#include <vector>

#include "dynamics/dynamics.h"
#include "flythrough.h"
#include "images/images.h"
#include "menu/menu.h"
#include "platform/platform.h"
#include "race/race.h"
#include "race/race_local.h"
#include "shell/display_setup.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

constexpr const char* TOOL = "kelvara-flythrough";
constexpr double LOOK_AHEAD = 40.0;   // units along the path to the point the camera looks at
constexpr double LOOK_DOWN = 4.0;     // the look point lies this far below eye height over its ground
constexpr float VIEW_FIELD = 0.75f;   // the race's field of view

// The device and viewport of the pictures; while they exist the game's fog
// calls reach them through RM_Device and RM_Viewport.
struct PictureDevice {
    std::vector<uint16_t> pixels, depth;
    scene::Device* device = nullptr;
    scene::Viewport* viewport = nullptr;

    ~PictureDevice() {
        RM_Viewport = nullptr;
        RM_Device = nullptr;
        if (viewport) viewport->release();
        if (device) device->release();
    }
};

// The ground height under (x, z), or `fallback` where there is none.
double ground_or(double x, double z, double fallback) {
    const Block_Face* face = nullptr;
    double height = 0.0;
    return FINDFACE2(x, z, 0, face, height) ? height : fallback;
}

// Puts the player's racer at (x, eye, z) facing `heading`, as the view work
// and the trees read it.
void stand_racer(double x, double eye, double z, int32_t heading, double fx, double fy, double fz) {
    Player_Racer_State& p = Player_Racer;
    p.prev_x = p.pos_x = x;
    p.prev_y = p.pos_y = eye;
    p.prev_z = p.pos_z = z;
    p.heading = p.prev_heading = p.travel_heading = heading;
    p.fwd_x = fx;
    p.fwd_y = fy;
    p.fwd_z = fz;
}

bool write_picture(const std::string& file, const PictureDevice& d, int32_t w, int32_t h) {
    std::vector<uint32_t> rgb(d.pixels.size());
    for (size_t i = 0; i < rgb.size(); ++i) {
        const uint32_t p = d.pixels[i];
        const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        rgb[i] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
    return platform::write_png(file, rgb.data(), static_cast<uint32_t>(w), static_cast<uint32_t>(h));
}

bool make_device(const FlyOptions& o, PictureDevice& d) {
    const size_t n = static_cast<size_t>(o.width) * static_cast<size_t>(o.height);
    d.pixels.assign(n, 0);
    d.depth.assign(n, 0xFFFF);
    PictureDevice* self = &d;
    const int32_t w = o.width, h = o.height;
    auto target = [self, w, h] {
        scene::RenderTarget t;
        t.pixels = self->pixels.data();
        t.pitch = w * 2;
        t.width = w;
        t.height = h;
        t.depth = self->depth.data();
        t.depth_pitch = w * 2;
        return t;
    };
    scene::Root* root = Texture_Root;
    if (!root || root->create_device(scene::hardware_device_id, target, d.device) != scene::ok ||
        d.device->set_render_mode(scene::render_mode::blended_transparency |
                                  scene::render_mode::sorted_transparency) != scene::ok ||
        root->create_viewport(d.device, Camera_Frame, 0, 0, w, h, d.viewport) != scene::ok ||
        d.viewport->set_field(VIEW_FIELD) != scene::ok ||
        d.viewport->set_back(static_cast<float>(View_Distance)) != scene::ok) {
        std::fprintf(stderr, "%s: cannot make the 3D device: %s\n", TOOL, scene::last_error().c_str());
        return false;
    }
    d.device->set_quality(scene::quality::gouraud);
    d.device->set_texture_quality(scene::TextureQuality::linear);
    d.device->set_shades(32);
    RM_Device = d.device;
    RM_Viewport = d.viewport;
    return true;
}

// Camera, sky dome and (in the dark) the light at the eye, looking at `look`.
bool place_view(double x, double eye, double z, double lx, double ly, double lz) {
    scene::Frame* root = Scene_Root_Frame;
    const auto fx = static_cast<float>(x), fy = static_cast<float>(eye), fz = static_cast<float>(z);
    if (Camera_Frame->set_position(root, fx, fy, fz) != scene::ok ||
        Camera_Frame->set_orientation(root, static_cast<float>(lx - x), static_cast<float>(ly - eye),
                                      static_cast<float>(lz - z), 0.0f, 1.0f, 0.0f) != scene::ok) {
        return false;
    }
    if (Dark_Course && Light_Frame && Light_Frame->set_position(root, fx, fy + 70.0f, fz) != scene::ok) return false;
    if (Sky_Model_Active && !Dark_Course && Sky_Frame && Sky_Frame->set_position(root, fx, fy, fz) != scene::ok) {
        return false;
    }
    return true;
}

}  // namespace

int render_pictures(const FlyOptions& o, const std::vector<RidePoint>& ride) {
    if (!(o.every > 0.0) || ride.empty()) return 0;
    View_Distance = Game_Mode == MODE_SPEED_1 ? 2000.0 : 1300.0;  // view distance 2
    PictureDevice d;
    if (!make_device(o, d)) return EXIT_FAILED;
    if (!Setup_Fog()) {
        std::fprintf(stderr, "%s: cannot set the fog: %s\n", TOOL, scene::last_error().c_str());
        return EXIT_FAILED;
    }
    Reset_Fog_Wave();
    Under_Water = 0;
    Frame_Step = 1.0;
    const Event_Entry* event = Find_Event(Game_Mode);
    bool final_stretch = false;

    const double length = ride.back().arc;
    size_t next_point = 0;
    for (long k = 0; k * o.every <= length + 1e-6; ++k) {
        const double arc = k * o.every;
        // The race runs the view work every frame: do it for every path point
        // passed on the way, so the fog swings as it would.
        for (; next_point < ride.size() && ride[next_point].arc <= arc; ++next_point) {
            const RidePoint& r = ride[next_point];
            const double ground = r.has_ground ? r.ground_y : r.path_y;
            const double angle = r.heading * (2.0 * M_PI / 4096.0);
            stand_racer(r.x, ground + EYE_HEIGHT, r.z, r.heading, std::cos(angle), 0.0, std::sin(angle));
            if (!UPDATE_VIEW()) {
                std::fprintf(stderr, "%s: the view work failed at path point %d\n", TOOL, r.index);
                return EXIT_FAILED;
            }
        }

        const PathPlace at = place_at(ride, arc);
        const PathPlace ahead = place_at(ride, arc + LOOK_AHEAD);
        const double eye = ground_or(at.x, at.z, at.path_y) + EYE_HEIGHT;
        const double look_y = ground_or(ahead.x, ahead.z, ahead.path_y) + EYE_HEIGHT - LOOK_DOWN;
        const double dx = ahead.x - at.x, dy = look_y - eye, dz = ahead.z - at.z;
        const double span = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(span > 0.0)) continue;
        stand_racer(at.x, eye, at.z, at.heading, dx / span, dy / span, dz / span);

        // The last stretch of a course is seen farther, as in the race.
        if (!final_stretch && event && event->final_stretch.Holds(at.x, eye, at.z)) {
            final_stretch = true;
            View_Distance = 2000.0;
            if (d.viewport->set_back(2000.0f) != scene::ok) return EXIT_FAILED;
        }
        if (!UPDATE_VIEW() || ((o.detail == 1 || o.detail == 2) && !FACE_TREES()) ||
            (Game_Mode == MODE_SLALOM_1 && !FACE_GATES()) || !place_view(at.x, eye, at.z, ahead.x, look_y, ahead.z)) {
            std::fprintf(stderr, "%s: cannot place the view at arc %.0f: %s\n", TOOL, arc,
                         scene::last_error().c_str());
            return EXIT_FAILED;
        }
        if (d.viewport->clear() != scene::ok || d.viewport->render(Scene_Root_Frame) != scene::ok ||
            d.device->update() != scene::ok) {
            std::fprintf(stderr, "%s: render failed at arc %.0f: %s\n", TOOL, arc, scene::last_error().c_str());
            return EXIT_FAILED;
        }
        char name[64];
        std::snprintf(name, sizeof name, "%s_%05ld.png", o.course.c_str(), std::lround(arc));
        const std::string file = o.out + "/" + name;
        if (!write_picture(file, d, o.width, o.height)) {
            std::fprintf(stderr, "%s: cannot write %s\n", TOOL, file.c_str());
            return EXIT_FAILED;
        }
        std::printf("# picture %s: arc %.0f, point %d, x %.1f, z %.1f, eye %.1f, fog end %.0f\n", file.c_str(), arc,
                    at.last_index, at.x, at.z, eye, d.device->table_fog() ? d.device->table_fog_end() : 0.0);
    }
    return 0;
}
