// The block loaders: one course mesh file into one entry of its table.
//
// The loaders differ in the table they fill, whether the faces are kept for
// the ground and wall queries, the material and the render quality; the table
// below reads like that list. Faces are copied into the block record at load
// time (the course never moves), so the per-frame queries never call into the
// scene.
#include <cstdio>
#include <cstring>
#include <string>

#include "course/course_local.h"
#include "data/data.h"
#include "images/images.h"
#include "menu/menu.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"

namespace {

// Turns course mesh files into table entries by pairing a Loader recipe with a table and its
// count. Load_Face_Block also copies the faces, while Load_Visual_Block keeps just the box and the
// mesh. Both check for room, get a dressed mesh from Load_Mesh and raise the count as their last
// step, so a refused file leaves the count as it was. Game_Options is read during loading, so a
// block keeps the look that the options gave it then. The sky has no table and is built separately
// by LOAD_SKY.
enum class Material_Rule { none, always, fog_only };
// The first two rules give a fixed quality. The other two depend on the software device option,
// and ground also on the detail level and the file name.
enum class Quality_Rule { unlit, gouraud, ground, unlit_with_software_device };

// The power counts only when a material is made, so it has no effect under Material_Rule::none.
struct Loader {
    Material_Rule material;
    float power;                             // material power
    scene::LoadTextureCallback callback;     // null: the scene's own texture loading
    bool white;                              // colour RGB (1, 1, 1)
    bool half_transparent;                   // colour RGBA (1, 1, 1, 0.5)
    Quality_Rule quality;
};

constexpr Loader GROUND{Material_Rule::always, 0.0f, Load_Texture_Cached, true, false, Quality_Rule::ground};
constexpr Loader COLLISION{Material_Rule::fog_only, 0.0f, Load_Texture_Cached, false, false,
                           Quality_Rule::gouraud};
constexpr Loader JUMPS{Material_Rule::none, 0.0f, nullptr, false, false, Quality_Rule::unlit};
constexpr Loader ZONE{Material_Rule::fog_only, 0.0f, nullptr, false, false, Quality_Rule::unlit};
constexpr Loader GATE_BLOCK{Material_Rule::fog_only, 0.0f, Load_Texture_Cached, false, false,
                            Quality_Rule::unlit};
constexpr Loader GOURAUD{Material_Rule::fog_only, 0.0f, Load_Texture_Cached, false, false,
                         Quality_Rule::gouraud};
constexpr Loader UNLIT{Material_Rule::always, 0.0f, Load_Texture_Cached, false, false,
                       Quality_Rule::unlit_with_software_device};
// The white flag stays off because the half-transparent colour already sets red, green and blue to
// 1 along with the alpha.
constexpr Loader WATER{Material_Rule::always, 50.0f, Load_Texture_Cached, false, true,
                       Quality_Rule::unlit_with_software_device};

// Ground blocks that stay gouraud-shaded on the software device below the
// highest detail: the lake basin and the chasm banks of stunt_1.
constexpr const char* ALWAYS_SHADED_GROUND[] = {
    "stunt_1\\t9sa2m07.X", "stunt_1\\t9sa2m08.X", "stunt_1\\t9sa2m09.X",
    "stunt_1\\t9sa2m10.X", "stunt_1\\t9_cr2.X",   "stunt_1\\t9_cr3.X",
};

// The name is compared exactly, backslashes and letter case included, so callers must spell it as
// the list does. On the software device at detail level 1, stunt_1\t9_cr2.X comes out gouraud and
// a ground file not in the list comes out flat.
scene::Quality Quality_For(Quality_Rule rule, const char* name) {
    switch (rule) {
        case Quality_Rule::unlit:
            return scene::quality::unlit_flat;
        case Quality_Rule::gouraud:
            return scene::quality::gouraud;
        case Quality_Rule::unlit_with_software_device:
            return Game_Options.software_3d == 1 ? scene::quality::unlit_flat : scene::quality::gouraud;
        case Quality_Rule::ground:
            if (Game_Options.software_3d == 0 || Game_Options.detail_level == 2) return scene::quality::gouraud;
            for (const char* shaded : ALWAYS_SHADED_GROUND) {
                if (std::strcmp(name, shaded) == 0) return scene::quality::gouraud;
            }
            return scene::quality::unlit_flat;
    }
    return scene::quality::gouraud;
}

// Steps 1 to 3 of every loader: a mesh builder with the file loaded and
// dressed. Returns the builder with one reference, or null after reporting.
scene::MeshBuilder* Load_Mesh(const char* name, const Loader& loader) {
    scene::Root* root = Course_Root();
    if (!root) {
        REPORT_COURSE_FILE(scene::err::bad_object, name);
        return nullptr;
    }
    scene::Material* material = nullptr;
    scene::Result r;
    // Under fog_only the material is made whatever the fog level is. If it turns out not to be
    // wanted, it is never set on the mesh and goes away with its hold.
    if (loader.material != Material_Rule::none) {
        if ((r = root->create_material(loader.power, material)) != scene::ok) {
            REPORT_COURSE_FILE(r, name);
            return nullptr;
        }
    }
    // From here each return gives the material's creation reference back. Under
    // Material_Rule::none the pointer is still null.
    scene::Ref<scene::Material> material_hold = scene::Ref<scene::Material>::adopt(material);
    scene::MeshBuilder* mesh = nullptr;
    if ((r = root->create_mesh_builder(mesh)) != scene::ok) {
        REPORT_COURSE_FILE(r, name);
        return nullptr;
    }
    scene::Ref<scene::MeshBuilder> mesh_hold = scene::Ref<scene::MeshBuilder>::adopt(mesh);
    if ((r = mesh->load(Game_Path(name).c_str(), loader.callback)) != scene::ok) {
        REPORT_COURSE_FILE(r, name);
        return nullptr;
    }
    const bool set_material = loader.material == Material_Rule::always ||
                              (loader.material == Material_Rule::fog_only &&
                               (Game_Options.fog_level == 2 || Game_Options.fog_level == 3));
    // The checks short-circuit: a step whose flag is off is skipped, and the first step that fails
    // ends the dressing. For WATER that means the half-transparent colour, the material, the
    // quality and then the perspective.
    if ((loader.white && mesh->set_color_rgb(1.0f, 1.0f, 1.0f) != scene::ok) ||
        (loader.half_transparent &&
         mesh->set_color(scene::create_color_rgba(1.0f, 1.0f, 1.0f, 0.5f)) != scene::ok) ||
        (set_material && mesh->set_material(material) != scene::ok) ||
        mesh->set_quality(Quality_For(loader.quality, name)) != scene::ok ||
        mesh->set_perspective(true) != scene::ok) {
        Course_File_Note(name, "could not be dressed (colour, material, quality or perspective)");
        Show_Scene_Failure();
        return nullptr;
    }
    mesh->add_ref();  // the caller's reference; the hold gives back its own
    return mesh;
}

// The values are matched by position, so their order must follow the members of Block_Box.
Block_Box To_Block_Box(const scene::Box& box) {
    return {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
}

// Callers ask this before the file is opened, so a full table costs no load. With a capacity of
// 10, a count of 9 still passes and fills entry 9, and a count of 10 is refused.
bool Table_Has_Room(const char* name, int32_t count, int32_t capacity, const char* table) {
    if (count < capacity) return true;
    char what[160];
    std::snprintf(what, sizeof what, "refused: %s already holds its %d blocks", table, capacity);
    Course_File_Note(name, what);
    REPORT_RM(scene::err::bad_alloc);
    return false;
}

// Room, the most faces one block can hold, is deduced from the table's type, so the face limit
// checked below follows the table passed in.
template <int32_t Room>
int Load_Face_Block(const char* name, const Loader& loader, Face_Block_Of<Room>* table,
                    int32_t capacity, int32_t& count, int32_t query_set, const char* table_name) {
    if (!Table_Has_Room(name, count, capacity, table_name)) return 0;
    scene::MeshBuilder* mesh = Load_Mesh(name, loader);
    if (!mesh) return 0;
    scene::Ref<scene::MeshBuilder> mesh_hold = scene::Ref<scene::MeshBuilder>::adopt(mesh);

    // This is the first entry past the counted ones. A failure halfway through the faces leaves
    // some written here, but the count does not cover them and the next load into this table
    // writes over them.
    Face_Block_Of<Room>& block = table[count];
    scene::Box box;
    scene::FaceArray* faces = nullptr;
    if (mesh->get_box(box) != scene::ok || mesh->get_faces(faces) != scene::ok) {
        Course_File_Note(name, "could not give its box or faces");
        Show_Scene_Failure();
        return 0;
    }
    scene::Ref<scene::FaceArray> faces_hold = scene::Ref<scene::FaceArray>::adopt(faces);
    const uint32_t face_count = faces->size();
    // Only the ground refuses a file without faces; the other tables accept it with a face count
    // of 0. The casts let the comparison compile for tables whose Room differs from that of the
    // ground.
    if (face_count == 0 && static_cast<void*>(table) == static_cast<void*>(Ground_Blocks)) {
        Course_File_Note(name, "holds no faces: the course would have a hole where it belongs");
        return 0;
    }
    // A file with exactly Room faces still fits. This must come before the copy loop, which writes
    // one face per index without a check of its own.
    if (face_count > static_cast<uint32_t>(Room)) {
        char what[120];
        std::snprintf(what, sizeof what, "holds %u faces, more than the %d a block may hold",
                      face_count, Room);
        Course_File_Note(name, what);
        Show_Diagnostic_Message("More than allowed faces for a single block.\n");
        return 0;
    }
    for (uint32_t i = 0; i < face_count; ++i) {
        scene::Face* face = nullptr;
        Block_Vertex vertex[3];
        scene::Vector normal0{};
        bool ok = faces->get_element(i, face) == scene::ok;
        // Testing ok in the loop condition keeps a face that could not be fetched from being used,
        // and stops at the first vertex that fails.
        for (int k = 0; ok && k < 3; ++k) {
            scene::Vector position, normal;
            ok = face->get_vertex(k, position, normal) == scene::ok;
            vertex[k] = {position.x, position.y, position.z};
            // One normal is kept for the whole face, the one at its first vertex.
            if (k == 0) normal0 = normal;
        }
        if (!ok) {
            Course_File_Note(name, "could not give a face's vertices");
            Show_Scene_Failure();
            return 0;
        }
        // A face without a texture, or whose texture cannot be had, has no tag.
        scene::Texture* texture = nullptr;
        // The value 0 stands for no tag, so a texture whose own application data is 0 looks the
        // same as no texture.
        const uint32_t tag =
            face->get_texture(texture) == scene::ok && texture ? texture->get_app_data() : 0;
        Set_Block_Face(block, static_cast<int32_t>(i), vertex,
                       Block_Vertex{normal0.x, normal0.y, normal0.z}, tag);
    }
    // The record holds plain pointers, which stay valid through the references kept below.
    block.mesh = mesh;
    block.box = To_Block_Box(box);
    block.faces = faces;
    block.face_count = static_cast<int32_t>(face_count);
    // Loading does not hang the mesh in any frame, so a new block starts out of the scene.
    block.in_scene = 0;
    block.query_set = query_set;
    Keep_Course_Reference(mesh);
    Keep_Course_Reference(faces);
    // The holds each give back one reference on return. These extra ones make up for that, so the
    // references passed to Keep_Course_Reference remain.
    mesh->add_ref();
    faces->add_ref();
    ++count;
    return 1;
}

// Nothing is written to the table until the mesh and its box are both at hand, so a failure leaves
// the entry untouched.
int Load_Visual_Block(const char* name, const Loader& loader, Visual_Block* table,
                      int32_t capacity, int32_t& count, const char* table_name) {
    if (!Table_Has_Room(name, count, capacity, table_name)) return 0;
    scene::MeshBuilder* mesh = Load_Mesh(name, loader);
    if (!mesh) return 0;
    scene::Ref<scene::MeshBuilder> mesh_hold = scene::Ref<scene::MeshBuilder>::adopt(mesh);
    scene::Box box;
    if (mesh->get_box(box) != scene::ok) {
        Course_File_Note(name, "could not give its box");
        Show_Scene_Failure();
        return 0;
    }
    Visual_Block& block = table[count];
    block.box = To_Block_Box(box);
    block.mesh = mesh;
    block.in_scene = 0;
    Keep_Course_Reference(mesh);
    // Balances the reference that mesh_hold gives back on return, as in Load_Face_Block.
    mesh->add_ref();
    ++count;
    return 1;
}

}  // namespace

int LOAD_GROUND(const char* name) {
    return Load_Face_Block(name, GROUND, Ground_Blocks, GROUND_BLOCK_CAPACITY, Ground_Block_Count, 0,
                           "Ground_Blocks");
}

int LOAD_COLLISION(const char* name) {
    return Load_Face_Block(name, COLLISION, Collision_Blocks, COLLISION_BLOCK_CAPACITY,
                           Collision_Block_Count, 0, "Collision_Blocks");
}

// The one table loader that passes query set 1; the other face tables pass 0.
int LOAD_JUMPS(const char* name) {
    return Load_Face_Block(name, JUMPS, Jump_Blocks, JUMP_BLOCK_CAPACITY, Jump_Block_Count, 1,
                           "Jump_Blocks");
}

int LOAD_ZONE(const char* name) {
    return Load_Face_Block(name, ZONE, Zone_Blocks, ZONE_BLOCK_CAPACITY, Zone_Block_Count, 0,
                           "Zone_Blocks");
}

int LOAD_GATE_BLOCK(const char* name) {
    return Load_Face_Block(name, GATE_BLOCK, Gate_Blocks, GATE_BLOCK_CAPACITY, Gate_Block_Count, 0,
                           "Gate_Blocks");
}

// Shares its table, count and capacity with LOAD_UNLIT, so the two kinds lie mixed in the order
// they were loaded, and either loader can use up the room of the other.
int LOAD_GOURAUD(const char* name) {
    return Load_Visual_Block(name, GOURAUD, Scenery_Blocks, SCENERY_BLOCK_CAPACITY,
                             Scenery_Block_Count, "Scenery_Blocks");
}

int LOAD_UNLIT(const char* name) {
    return Load_Visual_Block(name, UNLIT, Scenery_Blocks, SCENERY_BLOCK_CAPACITY,
                             Scenery_Block_Count, "Scenery_Blocks");
}

int LOAD_WATER(const char* name) {
    return Load_Visual_Block(name, WATER, Water_Blocks, WATER_BLOCK_CAPACITY, Water_Block_Count,
                             "Water_Blocks");
}

// Needs the scene's root frame to exist already, because the sky frame is created as its child.
// The steps resemble Load_Mesh, but the textures come through Load_Texture_PPM, the shading is
// flat whatever the options say, and the results go to Sky_Mesh and Sky_Frame.
int LOAD_SKY(const char* name) {
    scene::Root* root = Course_Root();
    if (!root || !Scene_Root_Frame) {
        REPORT_COURSE_FILE(scene::err::bad_object, name);
        return 0;
    }
    scene::Material* material = nullptr;
    scene::Result r = root->create_material(0.0f, material);
    if (r != scene::ok) {
        REPORT_COURSE_FILE(r, name);
        return 0;
    }
    scene::Ref<scene::Material> material_hold = scene::Ref<scene::Material>::adopt(material);
    scene::MeshBuilder* mesh = nullptr;
    if ((r = root->create_mesh_builder(mesh)) != scene::ok) {
        REPORT_COURSE_FILE(r, name);
        return 0;
    }
    // The creation reference is handed over at once, so there is no hold here and no return below
    // releases the mesh. Sky_Mesh is set before the file is read, so the return value, not the
    // pointer, tells whether the sky was loaded.
    Keep_Course_Reference(mesh);
    Sky_Mesh = mesh;
    if ((r = mesh->load(Game_Path(name).c_str(), Load_Texture_PPM)) != scene::ok) {
        REPORT_COURSE_FILE(r, name);
        return 0;
    }
    // The dome is stretched upwards by a fifth.
    if (mesh->scale(1.0f, 1.2f, 1.0f) != scene::ok || mesh->set_material(material) != scene::ok ||
        mesh->set_perspective(true) != scene::ok ||
        mesh->set_quality(scene::quality::unlit_flat) != scene::ok) {
        Course_File_Note(name, "could not be dressed (scale, material, perspective or quality)");
        Show_Scene_Failure();
        return 0;
    }
    scene::Frame* frame = nullptr;
    if ((r = root->create_frame(Scene_Root_Frame, frame)) != scene::ok) {
        REPORT_COURSE_FILE(r, name);
        return 0;
    }
    Keep_Course_Reference(frame);
    Sky_Frame = frame;
    // Puts the dome at the root frame's origin, facing along z with y up, so it starts out
    // unturned.
    if (frame->set_position(Scene_Root_Frame, 0.0f, 0.0f, 0.0f) != scene::ok ||
        frame->set_orientation(Scene_Root_Frame, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f) != scene::ok) {
        Show_Scene_Failure();
        return 0;
    }
    // The mesh joins the scene only here, so a failure in an earlier step leaves no half-dressed
    // sky to be drawn.
    if ((r = frame->add_visual(mesh)) != scene::ok) {
        REPORT_COURSE_FILE(r, name);
        return 0;
    }
    return 1;
}
