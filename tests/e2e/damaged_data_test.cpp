// Damaged data: a copy of the generated data folder with one file damaged,
// run through the game on the path that opens the file (start-up, the menu
// pages, the sound start-up, a course) and through the data check. The game
// must name the file and stop with a failure (or, where a shorter file is
// allowed, say so and play on); neither program may crash, hang or abort.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/program_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::Slurp;

enum class Damage {
    empty,       // no bytes at all
    cut,         // the first `size` bytes only
    folder,      // a folder where the file should be
    unreadable,  // no read permission
    replace,     // the first match of `pattern` replaced by `text`
    patch,       // `text` written over the bytes at `size`
    content,     // `text` is the whole file
};

// The way into the game that opens the file.
enum class Path { start_up, menus, sound, course };

enum class Outcome_Rule {
    refused,  // non-zero exit, the file named
    warned,   // plays on (exit 0) with one line naming the file
};

struct Damage_Case {
    const char* name;
    const char* file;  // inside the data folder
    Damage damage;
    size_t size;
    const char* pattern;
    std::string text;
    Path path;
    int event;  // event item of a course run
    Outcome_Rule rule;
};

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// The first coordinate, the first face's first index and the first count of
// a course mesh, and the coordinates of a point line of a path file.
constexpr const char* FIRST_COORDINATE = "-?[0-9]+\\.[0-9]+;";
constexpr const char* FIRST_FACE_INDEX = " 3;[0-9]+,";
constexpr const char* VERTEX_COUNT = "\n *[0-9]+;\n";
constexpr const char* FIFTH_POINT = "\n4 [^ ]+ ";

const std::vector<Damage_Case>& Cases() {
    using D = Damage;
    using P = Path;
    using R = Outcome_Rule;
    static const std::vector<Damage_Case> cases = {
        // Start-up: the race palette, the main page's picture and sprite bank.
        {"PaletteEmpty", "stunt_1/xs_sr1.col", D::empty, 0, "", "", P::start_up, 0, R::refused},
        {"PaletteCut", "stunt_1/xs_sr1.col", D::cut, 100, "", "", P::start_up, 0, R::refused},
        {"PaletteFolder", "stunt_1/xs_sr1.col", D::folder, 0, "", "", P::start_up, 0, R::refused},
        {"PaletteUnreadable", "stunt_1/xs_sr1.col", D::unreadable, 0, "", "", P::start_up, 0, R::refused},
        {"MenuPictureWrongMagic", "menu/menu_1.bmp", D::patch, 0, "", "XX", P::start_up, 0, R::refused},
        {"MenuPictureCut", "menu/menu_1.bmp", D::cut, 5000, "", "", P::start_up, 0, R::refused},
        {"MenuPictureHugeWidth", "menu/menu_1.bmp", D::patch, 18, "", Bytes({0xFF, 0xFF, 0xFF, 0x7F}), P::start_up,
         0, R::refused},
        {"SpriteBankCut", "menu/menu_1.dpx", D::cut, 2000, "", "", P::start_up, 0, R::refused},
        {"SpriteBankHugeCount", "menu/menu_1.dpx", D::patch, 768, "", Bytes({0xFF, 0xFF}), P::start_up, 0,
         R::refused},
        // Sound start-up (a sound device is there).
        {"SoundHugeLength", "audio/ouch3.WAV", D::patch, 40, "", Bytes({0xFF, 0xFF, 0xFF, 0x7F}), P::sound, 0,
         R::refused},
        {"SoundSevenChannels", "audio/ouch3.WAV", D::patch, 22, "", Bytes({7, 0}), P::sound, 0, R::refused},
        {"SoundEmpty", "audio/ouch3.WAV", D::empty, 0, "", "", P::sound, 0, R::refused},
        // The other menu pages.
        {"OptionsPictureCut", "menu/so.bmp", D::cut, 3000, "", "", P::menus, 0, R::refused},
        {"OptionsSpritesEmpty", "menu/so.dpx", D::empty, 0, "", "", P::menus, 0, R::refused},
        {"HelpPictureWrongMagic", "menu/help.bmp", D::patch, 0, "", "XX", P::menus, 0, R::refused},
        {"ArrowNegativeIndex", "menu/arrow.X", D::replace, 0, FIRST_FACE_INDEX, " 3;-1,", P::menus, 0,
         R::refused},
        {"RacerPictureCut", "menu/sc.tga", D::cut, 1000, "", "", P::menus, 0, R::warned},
        // Glacier Stunts: its meshes, paths, placements, pictures and models.
        {"GroundCoordinateBeyondFloat", "stunt_1/t9_cr1.X", D::replace, 0, FIRST_COORDINATE, "1e39;", P::course,
         1, R::refused},
        {"GroundIndexOutOfRange", "stunt_1/t9_cr1.X", D::replace, 0, FIRST_FACE_INDEX, " 3;999999,", P::course, 1,
         R::refused},
        {"GroundNegativeIndex", "stunt_1/t9_cr1.X", D::replace, 0, FIRST_FACE_INDEX, " 3;-1,", P::course, 1,
         R::refused},
        {"GroundHugeVertexCount", "stunt_1/t9_cr1.X", D::replace, 0, VERTEX_COUNT, "\n 99999999;\n", P::course, 1,
         R::refused},
        {"GroundWithoutFaces", "stunt_1/t9_cr1.X", D::content, 0, "",
         "xof 0302txt 0032\nMesh Ground {\n0;;\n0;;\n}\n", P::course, 1, R::refused},
        {"GroundEmpty", "stunt_1/t9_cr1.X", D::empty, 0, "", "", P::course, 1, R::refused},
        {"GroundFolder", "stunt_1/t9_cr1.X", D::folder, 0, "", "", P::course, 1, R::refused},
        {"GroundUnreadable", "stunt_1/t9_cr1.X", D::unreadable, 0, "", "", P::course, 1, R::refused},
        {"RampsNotANumber", "stunt_1/t9_j.X", D::replace, 0, FIRST_COORDINATE, "nan;", P::course, 1, R::refused},
        {"RacerPathNotANumber", "stunt_1/vue/t9_01.vue", D::replace, 0, FIFTH_POINT, "\n4 nan ", P::course, 1,
         R::refused},
        {"RacerPathInfinite", "stunt_1/vue/t9_01.vue", D::replace, 0, FIFTH_POINT, "\n4 1e999 ", P::course, 1,
         R::refused},
        {"RacerPathEmpty", "stunt_1/vue/t9_01.vue", D::empty, 0, "", "", P::course, 1, R::refused},
        {"RacerPathCut", "stunt_1/vue/t9_01.vue", D::cut, 20000, "", "", P::course, 1, R::warned},
        {"DemoPathEmpty", "stunt_1/vue/demo.vue", D::empty, 0, "", "", P::course, 1, R::refused},
        {"PinesOffTheGround", "stunt_1/t9_pines.spr", D::content, 0, "", "999999 0 11189 100\n", P::course, 1,
         R::refused},
        {"PinesCutInAnEntry", "stunt_1/t9_pines.spr", D::cut, 101, "", "", P::course, 1, R::warned},
        {"TextureCut", "stunt_1/textures/snow_1.bmp", D::cut, 500, "", "", P::course, 1, R::refused},
        {"Texture32Bits", "stunt_1/textures/snow_1.bmp", D::patch, 28, "", Bytes({32, 0}), P::course, 1,
         R::refused},
        {"SkyTextureWrongMagic", "stunt_1/textures/sky_d1.ppm", D::patch, 0, "", "XX", P::course, 1, R::refused},
        {"BannerCut", "stunt_1/STRT_GO.X", D::cut, 300, "", "", P::course, 1, R::refused},
        {"TreeModelCut", "stunt_1/pine_20.x", D::cut, 200, "", "", P::course, 1, R::refused},
        {"RacerModelCut", "stunt_1/skier_1o.X", D::cut, 2000, "", "", P::course, 1, R::refused},
        {"RaceBorderCut", "stunt_1/sr1_brdr.tga", D::cut, 1000, "", "", P::course, 1, R::warned},
        {"PanoramaCut", "stunt_1/st1.tga", D::cut, 1000, "", "", P::course, 1, R::warned},
        // One file of each other course.
        {"MidnightTunnelPathEmpty", "tunnel_1/vue/tn1_o1.vue", D::empty, 0, "", "", P::course, 2, R::refused},
        {"SpeedPinesOffTheGround", "speed_1/pine_1.spr", D::content, 0, "", "999999 0 0 100\n", P::course, 3,
         R::refused},
        {"SlalomGatesCut", "slalom_1/t8_gates.spr", D::content, 0, "", "999999 0 0 1 0\n", P::course, 4,
         R::refused},
        {"StuntTwoPathNotANumber", "stunt_2/vue/st2_o1.vue", D::replace, 0, FIFTH_POINT, "\n4 nan ", P::course, 5,
         R::refused},
    };
    return cases;
}

// Test output names a case by its file.
void PrintTo(const Damage_Case& c, std::ostream* os) { *os << c.name << " (" << c.file << ")"; }

// A copy of the data folder made of links to the generated files, so one
// file can be replaced without copying the rest.
void Link_Copy(const fs::path& from, const fs::path& to) {
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) fs::create_directories(target);
        else fs::create_symlink(entry.path(), target);
    }
}

// Damages the file `c.file` of the copy `data`; false when the case cannot be
// made here (with the reason in `why`).
bool Damage_File(const fs::path& original, const fs::path& data, const Damage_Case& c, std::string& why) {
    const fs::path file = data / c.file;
    std::string bytes = Slurp(original / c.file);
    fs::remove(file);
    switch (c.damage) {
        case Damage::empty: bytes.clear(); break;
        case Damage::cut: bytes.resize(std::min(bytes.size(), c.size)); break;
        case Damage::folder: fs::create_directory(file); return true;
        case Damage::unreadable: break;
        case Damage::replace: {
            std::smatch m;
            if (!std::regex_search(bytes, m, std::regex(c.pattern))) {
                why = std::string("no match for ") + c.pattern;
                return false;
            }
            bytes.replace(static_cast<size_t>(m.position(0)), static_cast<size_t>(m.length(0)), c.text);
            break;
        }
        case Damage::patch:
            if (c.size + c.text.size() > bytes.size()) {
                why = "file too short to patch";
                return false;
            }
            bytes.replace(c.size, c.text.size(), c.text);
            break;
        case Damage::content: bytes = c.text; break;
    }
    std::ofstream(file, std::ios::binary) << bytes;
    if (c.damage == Damage::unreadable) {
        fs::permissions(file, fs::perms::none);
        if (access(file.c_str(), R_OK) == 0) {
            why = "this user reads any file";
            return false;
        }
    }
    return true;
}

class Damaged_Data : public e2e::Scratch_Test, public ::testing::WithParamInterface<Damage_Case> {
protected:
    Damaged_Data() : Scratch_Test("kelvara_damaged_") {}

    // The game on the path that opens the file, stopped by `timeout` if it hangs.
    Outcome Play(const Damage_Case& c, const fs::path& data) {
        std::string args = "--headless --fixed-clock 38 --data " + data.string();
        std::string env;
        switch (c.path) {
            case Path::start_up: args += " --frames 40"; break;
            case Path::sound:
                // A window and a sound device of SDL's dummy drivers: the sounds load.
                env = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ";
                args = "--window --fixed-clock 38 --data " + data.string() + " --frames 40";
                break;
            case Path::menus:
                // The menu walk: options, help, the event page, the racer page, then a race.
                args += " --keys " KELVARA_SOURCE_DIR "/tests/e2e/menu_walk/walk.keys --frames 700";
                break;
            case Path::course: args += " --event " + std::to_string(c.event) + " --racer 0 --frames 120"; break;
        }
        return Run(env + "timeout 120 " KELVARA_BINARY_DIR "/kelvara " + args);
    }
};

// No crash report, no abort, no hang: an exit of the program's own.
void Expect_Clean_Exit(const Outcome& r, const char* program) {
    EXPECT_NE(r.status, -1) << program << " was killed by a signal\n" << r.err;
    EXPECT_NE(r.status, 124) << program << " hung\n" << r.err;
    EXPECT_LT(r.status, 128) << program << " died\n" << r.err;
    for (const char* report : {"AddressSanitizer", "runtime error", "terminate called", "Assertion"})
        EXPECT_EQ(r.err.find(report), std::string::npos) << program << ": " << r.err;
}

TEST_P(Damaged_Data, GameNamesTheFileAndNeverCrashes) {
    const Damage_Case& c = GetParam();
    const fs::path original = fs::path(KELVARA_BINARY_DIR) / "data";
    const fs::path data = dir / "data";
    Link_Copy(original, data);
    std::string why;
    if (!Damage_File(original, data, c, why)) GTEST_SKIP() << c.file << ": " << why;

    const Outcome game = Play(c, data);
    Expect_Clean_Exit(game, "the game");
    // One row of the table of cases in the test's output: what the player is told.
    std::string told;
    for (const std::string& line : e2e::Lines(game.err))
        if (line.find(c.file) != std::string::npos) told = line;
    std::cout << "| " << c.name << " | " << c.file << " | " << game.status << " | " << told << " |\n";
    EXPECT_NE(game.err.find(c.file), std::string::npos) << "the game does not name " << c.file << ":\n" << game.err;
    if (c.rule == Outcome_Rule::refused) {
        EXPECT_NE(game.status, 0) << "the game played on with " << c.file << " damaged:\n" << game.err;
        // The failure told in a few lines, each once.
        const auto lines = e2e::Lines(game.err);
        EXPECT_LE(lines.size(), 4u) << game.err;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(std::count(lines.begin(), lines.end(), lines[i]), 1) << "said twice: " << lines[i];
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string()), 0) << "a blank line:\n" << game.err;
    } else {
        EXPECT_EQ(game.status, 0) << game.err;
        EXPECT_EQ(e2e::Lines(game.err).size(), 1u) << game.err;
    }

    const Outcome check = Run("timeout 300 " KELVARA_BINARY_DIR "/kelvara-assets --check " + data.string());
    Expect_Clean_Exit(check, "the data check");
    EXPECT_NE(check.status, 0) << "the data check passed with " << c.file << " damaged";
    EXPECT_NE((check.out + check.err).find(c.file), std::string::npos)
        << "the data check does not name " << c.file << ":\n" << check.out << check.err;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Damaged_Data, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Damage_Case>& info) { return info.param.name; });

}  // namespace
