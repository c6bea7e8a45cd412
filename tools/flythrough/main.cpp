// kelvara-flythrough: builds a course with the game's own builder and rides
// one of its computer racers' paths: the ground under every path point as a
// CSV, a summary of the ground steps and the time-bonus rings, and pictures
// from an upright racer's eye along the path.
//
//   kelvara-flythrough --data DIR --course stunt_1 [--out DIR] [--profile FILE]
//       [--every 300] [--path 1] [--size 640x480] [--detail 2] [--kind 0] [--fog 3]
//
// The CSV goes to standard output unless --profile names a file; every other
// line on standard output starts with "#". Pictures are OUT/<course>_<arc>.png
// every --every units of arc length along the path (0: none). Exit 0 when
// done, 1 when the course cannot be built or a picture cannot be made, 2 for
// bad input (options, data folder, course name, path file).
#include <unistd.h>

#include <filesystem>

#include "course/course_local.h"
#include "course/course_workshop.h"
#include "dynamics/dynamics.h"
#include "flythrough.h"
#include "images/images.h"
#include "menu/menu.h"
#include "race/race_local.h"
#include "shell/display_setup.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* TOOL = "kelvara-flythrough";

bool find_course(const std::string& name, Course_Id& out) {
    for (int32_t c = 0; c < 5; ++c) {
        const auto id = static_cast<Course_Id>(c);
        if (name == Course_Catalogue(id).folder) {
            out = id;
            return true;
        }
    }
    return false;
}

// The options and flags the start-up and the start page leave for a race on
// a device with table fog, as the builder reads them.
void set_race_options(const FlyOptions& o, Course_Id id) {
    Reset_Course_Tables();
    Reset_Racer_State();
    Reset_Failure_Record();
    Reset_Menu_State();
    Game_Options.screen_size = 1;
    Game_Options.view_distance = 2;
    Game_Options.racer_count = 1;
    Game_Options.software_3d = 0;
    Game_Options.detail_level = o.detail;
    Game_Options.keyboard_control = 1;
    Game_Options.sky_model = 1;
    Game_Options.fog_level = o.fog;
    Game_Options.dark_fog = 0;
    Game_Options.game_speed = 0;
    Fog_Caps = 2;
    Alpha_Blend = 1;
    Sky_Model_Active = 1;
    Racer_Kind = o.kind;
    Fog_Colour = 0xCED5E6;
    Fog_Start = 0.0f;
    Fog_End = o.fog == 1 ? 2000.0f : 1000.0f;
    if (o.fog == 1) Fog_Colour = 0xFFFFFF;
    Dark_Course = 0;
    Fog_Background = (o.fog == 2 || o.fog == 3) ? 1 : 0;
    if (id == Course_Id::tunnel_1) Dark_Course = 1;
    Game_Mode = MODE_MENU;
}

int run(const FlyOptions& o) {
    Course_Id id{};
    if (!find_course(o.course, id)) {
        std::fprintf(stderr, "%s: unknown course %s (stunt_1, stunt_2, slalom_1, tunnel_1 or speed_1)\n", TOOL,
                     o.course.c_str());
        return EXIT_BAD_INPUT;
    }
    std::error_code ec;
    if (!fs::is_directory(o.data, ec)) {
        std::fprintf(stderr, "%s: no data folder %s\n", TOOL, o.data.c_str());
        return EXIT_BAD_INPUT;
    }
    if (chdir(o.data.c_str()) != 0 || !fs::is_directory(o.course, ec)) {
        std::fprintf(stderr, "%s: the data folder %s holds no course folder %s\n", TOOL, o.data.c_str(),
                     o.course.c_str());
        return EXIT_BAD_INPUT;
    }

    // The path first: a path that cannot be read is bad input, not a failed build.
    const Course_Entry& entry = Course_Catalogue(id);
    const char* path_name = (o.kind == 2 ? entry.sled_paths : entry.paths)[o.path - 1];
    const std::string path_file = Game_Path(path_name);
    if (FILE* f = std::fopen(path_file.c_str(), "rb")) {
        std::fclose(f);
    } else {
        std::fprintf(stderr, "%s: cannot read the path %s in %s\n", TOOL, path_file.c_str(), o.data.c_str());
        return EXIT_BAD_INPUT;
    }
    static Path_Point points[VIEW_PATH_POINTS];
    int32_t count = 0;
    if (!Read_View_Path(path_name, count, points)) return EXIT_BAD_INPUT;  // the reader said why
    if (count < 1) {
        std::fprintf(stderr, "%s: the path %s holds no points\n", TOOL, path_file.c_str());
        return EXIT_BAD_INPUT;
    }

    FILE* profile = stdout;
    if (!o.profile.empty() && !(profile = std::fopen(o.profile.c_str(), "w"))) {
        std::fprintf(stderr, "%s: cannot write the profile %s\n", TOOL, o.profile.c_str());
        return EXIT_BAD_INPUT;
    }
    struct CloseFile {
        FILE* f;
        ~CloseFile() {
            if (f != stdout) std::fclose(f);
        }
    } close_profile{profile};
    if (o.every > 0.0) {
        fs::create_directories(o.out, ec);
        if (!fs::is_directory(o.out, ec)) {
            std::fprintf(stderr, "%s: cannot make the picture folder %s\n", TOOL, o.out.c_str());
            return EXIT_BAD_INPUT;
        }
    }

    // The scene as the course tests and the game set it up: a root for the
    // loaders, the scene root frame and the camera under it.
    Course_Workshop workshop;
    if (!workshop.Ready()) {
        std::fprintf(stderr, "%s: cannot make the 3D scene: %s\n", TOOL, scene::last_error().c_str());
        return EXIT_FAILED;
    }
    set_race_options(o, id);
    if (Fog_Background == 1 && Scene_Root_Frame->set_scene_background(0xFF000000u | Fog_Colour) != scene::ok) {
        std::fprintf(stderr, "%s: cannot set the scene background\n", TOOL);
        return EXIT_FAILED;
    }
    if (!BUILD_COURSE(id) || Course_Frame->set_sort_mode(scene::SortMode::back_to_front) != scene::ok) {
        std::fprintf(stderr, "%s: the course %s could not be built%s%s", TOOL, o.course.c_str(),
                     Failure_Flag ? ": " : "\n", Failure_Flag ? Failure_Text : "");
        return EXIT_FAILED;
    }
    Game_Mode = Course_Game_Mode(id);

    const std::vector<RidePoint> ride = ride_path(points, count);
    write_profile(profile, ride);
    if (std::fflush(profile) != 0 || std::ferror(profile)) {
        std::fprintf(stderr, "%s: cannot write the profile %s\n", TOOL,
                     o.profile.empty() ? "(standard output)" : o.profile.c_str());
        return EXIT_FAILED;
    }
    const Event_Entry* event = Find_Event(Game_Mode);
    std::printf("# %s path %d (%s), racer kind %d, detail %d\n", o.course.c_str(), o.path, path_file.c_str(), o.kind,
                o.detail);
    write_summary(stdout, ride, event ? event->rings : nullptr);
    std::fflush(stdout);
    // The race hangs only what is in view: along the path, at the shortest
    // view distance, the racer's searches must find what the whole course holds.
    int disagreements = 0;
    for (int32_t i = 1; i < count; ++i) {
        const RidePoint& r = ride[static_cast<size_t>(i)];
        if (!r.has_ground) continue;
        const View_Agreement a = Compare_View_Searches(points[i - 1], points[i], r.ground_y + EYE_HEIGHT, SHORTEST_VIEW);
        if (a.ground && a.walls) continue;
        if (++disagreements <= 10) {
            std::fprintf(stderr, "%s: point %d at (%.1f, %.1f): the %s in view differ from the whole course's\n", TOOL, i,
                         r.x, r.z, !a.ground ? "ground" : "walls");
        }
    }
    std::printf("# view: %d of %d points where the searches in view differ from the whole course's\n", disagreements,
                count > 0 ? count - 1 : 0);
    const int pictures = render_pictures(o, ride);
    return disagreements ? EXIT_FAILED : pictures;
}

}  // namespace

int main(int argc, char** argv) {
    FlyOptions o;
    if (!parse_fly_options(argc, argv, o)) return o.help ? 0 : EXIT_BAD_INPUT;
    return run(o);
}
