// Trees and slalom gates: read from the course's placement files, each
// entry standing on the ground on a frame of its own with one of the shared
// models of its set.
//
// A placement file is a run of whitespace-separated integer tokens, four per
// tree (x, y, z, size) and five per gate (x, y, z, kind, angle in degrees).
// An entry whose read meets the end of the file is not placed: the last entry
// needs a line end after it.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "course/course_local.h"
#include "data/data.h"
#include "dynamics/dynamics.h"
#include "images/images.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"

namespace {

constexpr int TOKEN_CHARACTERS = 11;       // the longest token a placement file may hold
constexpr double DEGREES_PER_RADIAN = 57.29577951308;

enum class Entry_Read { entry, end, bad_token };

// Reads the next `count` tokens into `tokens`. end: the end of the file was met
// during the read (nothing is placed from it; `got` says how many tokens of
// the entry were there); bad_token: a token longer than TOKEN_CHARACTERS.
Entry_Read Read_Entry(std::FILE* file, char (*tokens)[TOKEN_CHARACTERS + 1], int count, int& got) {
    bool end_met = false;
    got = 0;
    for (int t = 0; t < count; ++t) {
        int c;
        do {
            c = std::fgetc(file);
        } while (c != EOF && std::isspace(c));
        if (c == EOF) return Entry_Read::end;
        ++got;
        int length = 0;
        while (c != EOF && !std::isspace(c)) {
            if (length == TOKEN_CHARACTERS) return Entry_Read::bad_token;
            tokens[t][length++] = static_cast<char>(c);
            c = std::fgetc(file);
        }
        tokens[t][length] = '\0';
        if (c == EOF) end_met = true;
    }
    return end_met ? Entry_Read::end : Entry_Read::entry;
}

// The C library's atoi on a token of at most 11 characters: leading blanks,
// a sign, digits up to the first other character; out-of-range values wrap
// as the library's own conversion does.
int32_t Token_Value(const char* token) {
    return static_cast<int32_t>(std::strtol(token, nullptr, 10));
}

// The power-0 material every tree and gate model wears. Returns it with one
// reference, or null after reporting.
scene::Material* Create_Model_Material() {
    scene::Root* root = Course_Root();
    scene::Material* material = nullptr;
    const scene::Result r = root ? root->create_material(0.0f, material) : scene::err::bad_object;
    if (r != scene::ok) {
        REPORT_RM(r);
        return nullptr;
    }
    return material;
}

// Loads `count` models with the course textures and dresses them, each step
// on every model before the next. Returns 1, or 0 after reporting.
int Load_Models(const char* const* files, scene::MeshBuilder** models, int count, bool white,
                scene::Material* material) {
    scene::Root* root = Course_Root();
    scene::Result r;
    for (int k = 0; k < count; ++k) {
        if ((r = root->create_mesh_builder(models[k])) != scene::ok) {
            REPORT_COURSE_FILE(r, files[k]);
            return 0;
        }
        Keep_Course_Reference(models[k]);
        if ((r = models[k]->load(Game_Path(files[k]).c_str(), Load_Texture_Cached)) != scene::ok) {
            REPORT_COURSE_FILE(r, files[k]);
            return 0;
        }
    }
    for (int k = 0; white && k < count; ++k) {
        if (models[k]->set_color_rgb(1.0f, 1.0f, 1.0f) != scene::ok) return Show_Scene_Failure(), 0;
    }
    for (int k = 0; k < count; ++k) {
        if (models[k]->set_material(material) != scene::ok) return Show_Scene_Failure(), 0;
    }
    for (int k = 0; k < count; ++k) {
        if (models[k]->set_quality(scene::quality::gouraud) != scene::ok) return Show_Scene_Failure(), 0;
    }
    for (int k = 0; k < count; ++k) models[k]->set_perspective(true);  // result not needed
    return 1;
}

// Creates the entry's frame under `parent`, stands it on the ground at (x, z)
// facing `direction`, and fills `sprite`. Returns 1, or 0 after reporting.
int Place_Entry(const char* name, scene::Frame* parent, double x, double z, scene::Vector direction,
                scene::MeshBuilder* model, double width, double height, Sprite& sprite) {
    scene::Frame* frame = nullptr;
    scene::Result r = Course_Root()->create_frame(parent, frame);
    if (r != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    Keep_Course_Reference(frame);
    const Block_Face* face = nullptr;
    double ground = 0.0;
    if (!FINDFACE2(x, z, 0, face, ground)) {
        char what[120];
        std::snprintf(what, sizeof what, "has an entry at x %.0f, z %.0f with no ground under it", x, z);
        Course_File_Note(name, what);
        Show_Scene_Failure();
        return 0;
    }
    if (frame->set_position(Scene_Root_Frame, static_cast<float>(x), static_cast<float>(ground),
                            static_cast<float>(z)) != scene::ok ||
        frame->set_orientation(Scene_Root_Frame, direction.x, direction.y, direction.z, 0.0f, 1.0f,
                               0.0f) != scene::ok) {
        Show_Scene_Failure();
        return 0;
    }
    const double half = width / 2.0;
    sprite.frame = frame;
    sprite.visual = model;
    sprite.box = {static_cast<float>(x - half), static_cast<float>(ground), static_cast<float>(z - half),
                  static_cast<float>(x + half), static_cast<float>(ground + height),
                  static_cast<float>(z + half)};
    sprite.x = x;
    sprite.y = ground;
    sprite.z = z;
    sprite.in_scene = 0;
    return 1;
}

struct File_Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using Placement_File = std::unique_ptr<std::FILE, File_Closer>;

// Opens the placement file `name` and loads the `count` models of its set
// (wearing the shared model material). Returns the open file, or null after
// reporting.
Placement_File Open_Placement(const char* name, const char* const* model_files, scene::MeshBuilder** models,
                              int count, bool white) {
    scene::Material* material = Create_Model_Material();
    if (!material) return nullptr;
    scene::Ref<scene::Material> material_hold = scene::Ref<scene::Material>::adopt(material);
    Placement_File file(std::fopen(Game_Path(name).c_str(), "rb"));
    if (!file) {
        Course_File_Note(name, "cannot be opened");
        Show_Scene_Failure();
        return nullptr;
    }
    if (!Load_Models(model_files, models, count, white, material)) return nullptr;
    return file;
}

// The end of the file: an entry it cut short is told, not placed.
void End_Of_Placement(const char* name, int got) {
    if (got > 0) Course_File_Note(name, "its last entry is cut short by the end of the file; it is not placed");
}

int Bad_Token(const char* name) {
    Course_File_Note(name, "holds a token longer than 11 characters");
    Show_Scene_Failure();
    return 0;
}

}  // namespace

int32_t Tree_Model_Index(int32_t size) {
    for (int32_t k = 0; k < 9; ++k) {
        if (size == 100 - 10 * k) return k;
    }
    return 8;
}

int PLACE_TREES(const char* name, Tree_Model_Set set, int32_t& count) {
    if (!Course_Frame) {
        REPORT_RM(scene::err::bad_object);
        return 0;
    }
    scene::MeshBuilder* models[9] = {};
    const Placement_File file = Open_Placement(name, set.model, models, 9, true);
    if (!file) return 0;
    char tokens[4][TOKEN_CHARACTERS + 1];
    for (;;) {
        int got = 0;
        const Entry_Read read = Read_Entry(file.get(), tokens, 4, got);
        if (read == Entry_Read::end) {
            End_Of_Placement(name, got);
            break;
        }
        if (read == Entry_Read::bad_token) return Bad_Token(name);
        const double x = Token_Value(tokens[0]);
        const double z = Token_Value(tokens[2]);  // tokens[1], the height, is not used
        const int32_t k = Tree_Model_Index(Token_Value(tokens[3]));
        if (!Place_Entry(name, Course_Frame, x, z, {0.0f, 0.0f, 1.0f}, models[k], set.width[k],
                         set.height[k], Tree_Table[count])) {
            return 0;
        }
        if (++count >= TREE_CAPACITY) {
            Course_File_Note(name, "fills the tree table");
            Show_Diagnostic_Message("Tree past max capacity\n");
            return 0;
        }
    }
    return 1;
}

int PLACE_GATES(const char* name, Gate_Model_Set set, int32_t& count) {
    if (!Scene_Root_Frame) {
        REPORT_RM(scene::err::bad_object);
        return 0;
    }
    scene::MeshBuilder* models[2] = {};
    const Placement_File file = Open_Placement(name, set.model, models, 2, false);
    if (!file) return 0;
    char tokens[5][TOKEN_CHARACTERS + 1];
    for (;;) {
        int got = 0;
        const Entry_Read read = Read_Entry(file.get(), tokens, 5, got);
        if (read == Entry_Read::end) {
            End_Of_Placement(name, got);
            break;
        }
        if (read == Entry_Read::bad_token) return Bad_Token(name);
        const double x = Token_Value(tokens[0]);
        const double z = Token_Value(tokens[2]);
        const int k = Token_Value(tokens[3]) == 1 ? 0 : 1;  // 1: left gate, anything else: right
        const double angle = Token_Value(tokens[4]) / DEGREES_PER_RADIAN;
        const scene::Vector facing{static_cast<float>(-std::cos(angle)), 0.0f,
                                   static_cast<float>(std::sin(angle))};
        if (!Place_Entry(name, Scene_Root_Frame, x, z, facing, models[k], set.width[k], set.height[k],
                         Gate_Table[count])) {
            return 0;
        }
        if (++count >= GATE_CAPACITY) {
            Course_File_Note(name, "fills the gate table");
            Show_Diagnostic_Message("Gate past max capacity\n");
            return 0;
        }
    }
    return 1;
}
