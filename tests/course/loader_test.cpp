// The block loaders on small mesh files: face limits, what each block keeps
// for the queries, render qualities and materials, full tables, and bad files.
#include <string>

#include "course/test_folder.h"
#include "platform/clock.h"
#include "scene/scene.h"

namespace {

class Loaders : public Course_Scene {
protected:
    // The base class must run first: it creates the workshop in the generated data folder and
    // saves the folder to return to. Only then does the test move to its own folder, where the
    // linked textures are the only generated files.
    void SetUp() override {
        Course_Scene::SetUp();
        folder.link("stunt_1/textures");
        Enter(folder.path());
    }
    uint32_t Clock() const { return platform::time_get_time(); }
    Test_Folder folder;
};

using Loader_Function = int (*)(const char*);

TEST_F(Loaders, FaceLimitOfABlock) {
    // A ground block may have 1500 faces and a gate block 10; each limit is tried at the last
    // allowed count and one above it. The loaded field serves both as the expected result and as
    // the growth of the count.
    const struct {
        Loader_Function load;
        const int32_t* count;
        int faces;
        int loaded;
    } cases[] = {
        {LOAD_GROUND, &Ground_Block_Count, 1500, 1},
        {LOAD_GROUND, &Ground_Block_Count, 1501, 0},
        {LOAD_GATE_BLOCK, &Gate_Block_Count, 10, 1},
        {LOAD_GATE_BLOCK, &Gate_Block_Count, 11, 0},
    };
    for (const auto& c : cases) {
        const std::string name = "stunt_1\\block_" + std::to_string(c.faces) + ".X";
        folder.write("stunt_1/block_" + std::to_string(c.faces) + ".X", Row_Of_Triangles(c.faces));
        const int32_t before = *c.count;
        // The clock is read before the load so that the difference measured below covers the pause
        // inside it.
        const uint32_t clock = Clock();
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.load(name.c_str()), c.loaded) << c.faces;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(*c.count, before + c.loaded);
        // A successful load gives no message and no pause, so the remaining checks are for refused
        // blocks.
        if (c.loaded) continue;
        EXPECT_NE(err.find("More than allowed faces for a single block."), std::string::npos);
        EXPECT_NE(err.find("block_" + std::to_string(c.faces) + ".X"), std::string::npos) << err;
        EXPECT_EQ(Clock() - clock, 5000u);  // the message's pause
    }
    // Entry 0 still belongs to the block that fitted, so the refused one after it has not
    // overwritten anything.
    EXPECT_EQ(Ground_Blocks[0].face_count, 1500);
    EXPECT_EQ(Gate_Blocks[0].face_count, 10);
}

TEST_F(Loaders, BlockKeepsBoxFaceRectanglesNormalsAndTags) {
    // A quad whose fourth vertex lies far out, and a tagged triangle.
    const Block_Vertex up_tilted{0.0f, 0.8f, -0.6f};
    // The normal (0, 0.8, -0.6) has length 1, as 0.64 + 0.36 = 1, so it can be compared directly
    // with what the block keeps.
    folder.write("stunt_1/quad.X", Mesh_Text({{{0, 1, 0}, {10, 2, 0}, {10, 3, 10}, {-50, 4, 80}}},
                                             "brnbrick.bmp", &up_tilted));
    folder.write("stunt_1/plain.X", Mesh_Text({{{0, 1, 0}, {10, 2, 0}, {10, 3, 10}}}, "rock_1.bmp"));
    ASSERT_EQ(LOAD_GROUND("stunt_1\\quad.X"), 1);
    ASSERT_EQ(LOAD_COLLISION("stunt_1\\plain.X"), 1);

    const Face_Block& ground = Ground_Blocks[0];
    EXPECT_EQ(ground.face_count, 1);
    EXPECT_NE(ground.mesh, nullptr);
    EXPECT_NE(ground.faces, nullptr);
    // Loading only fills the table. Hanging the mesh on a frame is a later step of the course
    // build, which is when in_scene becomes 1.
    EXPECT_EQ(ground.in_scene, 0);
    EXPECT_EQ(ground.query_set, 0);
    // The mesh's box holds every vertex; the face's rectangle only the first three.
    EXPECT_EQ(ground.box.min_x, -50);
    EXPECT_EQ(ground.box.max_z, 80);
    EXPECT_EQ(ground.box.max_y, 4);
    const Face_Rect& rect = ground.face_rects[0];
    // The first three vertices have x 0, 10, 10 and z 0, 0, 10, so the rectangle is 0 to 10 both
    // ways. The fourth, at (-50, 80), widens the box alone.
    EXPECT_EQ(rect.min_x, 0);
    EXPECT_EQ(rect.max_x, 10);
    EXPECT_EQ(rect.min_z, 0);
    EXPECT_EQ(rect.max_z, 10);
    const Block_Face& face = ground.face_data[0];
    EXPECT_EQ(face.vertex[1].x, 10);
    EXPECT_EQ(face.vertex[1].y, 2);
    EXPECT_EQ(face.vertex[2].z, 10);
    EXPECT_FLOAT_EQ(face.normal.y, 0.8f);
    EXPECT_FLOAT_EQ(face.normal.z, -0.6f);
    EXPECT_EQ(face.tag, SURFACE_SLOW);
    EXPECT_EQ(Collision_Blocks[0].face_data[0].tag, 0u);  // an untagged texture
}

TEST_F(Loaders, RampBlockHasNoTextureCallback) {
    // The same file: loaded as ground its texture tags the face; as the ramp
    // block the texture is not looked up in the course textures at all.
    folder.write("stunt_1/ramp.X", Mesh_Text({{{0, 1, 0}, {10, 2, 0}, {10, 3, 10}}}, "brnbrick.bmp"));
    ASSERT_EQ(LOAD_JUMPS("stunt_1\\ramp.X"), 1);
    ASSERT_EQ(LOAD_GROUND("stunt_1\\ramp.X"), 1);
    EXPECT_EQ(Jump_Blocks[0].face_data[0].tag, 0u);
    // The ramp is marked for queries as soon as it is loaded, unlike a ground block, whose
    // query_set is still 0 at this point.
    EXPECT_EQ(Jump_Blocks[0].query_set, 1);
    EXPECT_EQ(Jump_Blocks[0].in_scene, 0);
    EXPECT_EQ(Ground_Blocks[0].face_data[0].tag, SURFACE_SLOW);
}

TEST_F(Loaders, RenderQualityRules) {
    const scene::Quality gouraud = scene::quality::gouraud, unlit = scene::quality::unlit_flat;
    // On the hardware device ground, unlit scenery and water are all shaded. On the software
    // device LOAD_UNLIT and LOAD_WATER drop to unlit, and ground does so below detail 2 unless its
    // name is one of those kept shaded. Collision and gouraud blocks are shaded and jumps, zones
    // and gates unlit in the settings tried here.
    const struct {
        Loader_Function load;
        const char* name;
        int32_t software_3d, detail;
        scene::Quality quality;
    } cases[] = {
        {LOAD_GROUND, "stunt_1\\t9sa2m07.X", 1, 1, gouraud},  // kept shaded on the software device
        {LOAD_GROUND, "stunt_1\\t9sa2m06.X", 1, 1, unlit},
        {LOAD_GROUND, "stunt_1\\t9sa2m06.X", 1, 2, gouraud},
        {LOAD_GROUND, "stunt_1\\t9sa2m06.X", 0, 0, gouraud},
        {LOAD_GROUND, "stunt_1\\t9_cr3.X", 1, 0, gouraud},
        {LOAD_GROUND, "stunt_1\\T9_CR3.X", 1, 0, unlit},  // the names compare case by case
        {LOAD_UNLIT, "stunt_1\\t9sa2m06.X", 1, 2, unlit},
        {LOAD_UNLIT, "stunt_1\\t9sa2m06.X", 0, 0, gouraud},
        {LOAD_WATER, "stunt_1\\t9sa2m06.X", 1, 2, unlit},
        {LOAD_WATER, "stunt_1\\t9sa2m06.X", 0, 2, gouraud},
        {LOAD_COLLISION, "stunt_1\\t9sa2m06.X", 1, 0, gouraud},
        {LOAD_GOURAUD, "stunt_1\\t9sa2m06.X", 1, 0, gouraud},
        {LOAD_JUMPS, "stunt_1\\t9sa2m06.X", 0, 2, unlit},
        {LOAD_ZONE, "stunt_1\\t9sa2m06.X", 0, 2, unlit},
        {LOAD_GATE_BLOCK, "stunt_1\\t9sa2m06.X", 0, 2, unlit},
    };
    // The four files have the same content, so a difference in quality can come only from the
    // name.
    for (const char* file : {"t9sa2m07.X", "t9sa2m06.X", "t9_cr3.X", "T9_CR3.X"}) {
        folder.write(std::string("stunt_1/") + file, Row_Of_Triangles(2));
    }
    for (const auto& c : cases) {
        Release_Course();
        Game_Options.software_3d = c.software_3d;
        Game_Options.detail_level = c.detail;
        ASSERT_EQ(c.load(c.name), 1) << c.name;
        // Picks the block by whichever count is not zero. That works only because Release_Course
        // emptied the tables before this single load; gate blocks are the remaining case and need
        // no test of their own.
        scene::MeshBuilder* mesh = Ground_Block_Count     ? Ground_Blocks[0].mesh
                                   : Scenery_Block_Count  ? Scenery_Blocks[0].mesh
                                   : Water_Block_Count    ? Water_Blocks[0].mesh
                                   : Collision_Block_Count ? Collision_Blocks[0].mesh
                                   : Jump_Block_Count     ? Jump_Blocks[0].mesh
                                   : Zone_Block_Count     ? Zone_Blocks[0].mesh
                                                          : Gate_Blocks[0].mesh;
        EXPECT_EQ(mesh->quality(), c.quality)
            << c.name << " software " << c.software_3d << " detail " << c.detail;
        EXPECT_TRUE(mesh->perspective());
    }
}

// The material the first face of a mesh wears: its power, or -1 for none.
float Material_Power(const scene::MeshBuilder* mesh) {
    // A negative index means the face has no material. Only the first face is looked at, so the
    // mesh must have at least one.
    const int32_t index = mesh->faces()[0].material;
    return index < 0 ? -1.0f : mesh->materials()[index]->power();
}

TEST_F(Loaders, MaterialsFollowTheFogLevel) {
    folder.write("stunt_1/m.X", Row_Of_Triangles(2));
    struct Loader_Case {
        Loader_Function load;
        // A function and not a pointer, because the table entry has no mesh until the load has
        // run, and each fog level loads a new one.
        scene::MeshBuilder* (*mesh)();
        float power_without_fog;  // -1: no material below fog level 2
        float power_with_fog;
    };
    // Three kinds of rule show here: collision, zone, gate and gouraud blocks get a material from
    // fog level 2 on, ground, unlit and water blocks have one at all levels, and jump blocks have
    // none at any level.
    const Loader_Case cases[] = {
        {LOAD_COLLISION, [] { return Collision_Blocks[0].mesh; }, -1, 0},
        {LOAD_ZONE, [] { return Zone_Blocks[0].mesh; }, -1, 0},
        {LOAD_GATE_BLOCK, [] { return Gate_Blocks[0].mesh; }, -1, 0},
        {LOAD_GOURAUD, [] { return Scenery_Blocks[0].mesh; }, -1, 0},
        {LOAD_GROUND, [] { return Ground_Blocks[0].mesh; }, 0, 0},
        {LOAD_UNLIT, [] { return Scenery_Blocks[0].mesh; }, 0, 0},
        {LOAD_WATER, [] { return Water_Blocks[0].mesh; }, 50, 50},
        {LOAD_JUMPS, [] { return Jump_Blocks[0].mesh; }, -1, -1},
    };
    for (const auto& c : cases) {
        for (int32_t fog = 0; fog <= 3; ++fog) {
            Release_Course();
            Game_Options.fog_level = fog;
            ASSERT_EQ(c.load("stunt_1\\m.X"), 1);
            EXPECT_EQ(Material_Power(c.mesh()), fog >= 2 ? c.power_with_fog : c.power_without_fog)
                << "fog " << fog;
        }
    }
    // Water is half transparent; ground is white.
    Release_Course();
    ASSERT_EQ(LOAD_WATER("stunt_1\\m.X"), 1);
    EXPECT_EQ(scene::color_alpha(Water_Blocks[0].mesh->faces()[0].color), 128u);
    ASSERT_EQ(LOAD_GROUND("stunt_1\\m.X"), 1);
    // The mask drops the alpha byte, so only the red, green and blue parts have to be full.
    EXPECT_EQ(Ground_Blocks[0].mesh->faces()[0].color & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(Loaders, EveryTableRefusesAnEntryPastItsCapacity) {
    folder.write("stunt_1/m.X", Row_Of_Triangles(2));
    // The count pointer is writable here, because the test sets the count by hand instead of
    // loading a whole table. LOAD_GOURAUD and LOAD_UNLIT fill the same scenery table and so share
    // one capacity.
    const struct {
        Loader_Function load;
        int32_t* count;
        int32_t capacity;
    } cases[] = {
        {LOAD_GROUND, &Ground_Block_Count, GROUND_BLOCK_CAPACITY},
        {LOAD_COLLISION, &Collision_Block_Count, COLLISION_BLOCK_CAPACITY},
        {LOAD_JUMPS, &Jump_Block_Count, JUMP_BLOCK_CAPACITY},
        {LOAD_ZONE, &Zone_Block_Count, ZONE_BLOCK_CAPACITY},
        {LOAD_GATE_BLOCK, &Gate_Block_Count, GATE_BLOCK_CAPACITY},
        {LOAD_GOURAUD, &Scenery_Block_Count, SCENERY_BLOCK_CAPACITY},
        {LOAD_UNLIT, &Scenery_Block_Count, SCENERY_BLOCK_CAPACITY},
        {LOAD_WATER, &Water_Block_Count, WATER_BLOCK_CAPACITY},
    };
    for (const auto& c : cases) {
        Release_Course();
        Reset_Failure_Record();
        *c.count = c.capacity - 1;  // the last place is free
        ASSERT_EQ(c.load("stunt_1\\m.X"), 1);
        EXPECT_EQ(*c.count, c.capacity);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.load("stunt_1\\m.X"), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        // The refused load must leave the count at the capacity; one more would let later loops
        // run past the end of the array.
        EXPECT_EQ(*c.count, c.capacity);
        EXPECT_NE(std::string(Failure_Text).find("Direct3D-RM Error : D3DRMERR_BADALLOC"), std::string::npos);
        EXPECT_NE(err.find("stunt_1/m.X"), std::string::npos);
    }
    // The last case leaves a full count over places that were never loaded, so the tables are set
    // back before the fixture is torn down.
    Reset_Course_Tables();
}

TEST_F(Loaders, MissingOrBrokenFilesFailCleanly) {
    // This file has a proper header but ends in the middle of its first vertex, while the next one
    // has no header at all, and the third is a sound mesh whose texture does not exist.
    folder.write("stunt_1/broken.X", "xof 0302txt 0032\nMesh {\n 3;\n 1.0;2.0;");
    folder.write("stunt_1/not_x.X", "this is not a mesh file at all\n");
    folder.write("stunt_1/no_texture.X", Mesh_Text({{{0, 1, 0}, {10, 2, 0}, {10, 3, 10}}}, "nothere.bmp"));
    // The empty code of the last row is found in any text, so for a missing texture only the
    // failure flag and the file name are really checked.
    const struct {
        const char* name;
        const char* code;
    } cases[] = {
        {"stunt_1\\missing.X", "D3DRMERR_FILENOTFOUND"},
        {"stunt_1\\broken.X", "D3DRMERR_BADFILE"},
        {"stunt_1\\not_x.X", "D3DRMERR_BADFILE"},
        {"stunt_1\\no_texture.X", ""},
    };
    for (Loader_Function load : {LOAD_GROUND, LOAD_GATE_BLOCK, LOAD_UNLIT}) {
        for (const auto& c : cases) {
            Reset_Failure_Record();
            testing::internal::CaptureStderr();
            EXPECT_EQ(load(c.name), 0) << c.name;
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(Failure_Flag, 1);
            EXPECT_NE(std::string(Failure_Text).find(c.code), std::string::npos) << Failure_Text;
            std::string path = c.name;
            // "stunt_1" is seven characters long, so index 7 is the backslash. The message names
            // the file with a forward slash.
            path[7] = '/';
            EXPECT_NE(err.find(path), std::string::npos) << err;
        }
    }
    EXPECT_EQ(Ground_Block_Count + Gate_Block_Count + Scenery_Block_Count, 0);
}

TEST_F(Loaders, AGroundBlockWithoutFacesIsAHoleAndRefused) {
    folder.write("stunt_1/empty.X", "xof 0302txt 0032\nMesh { 0;; 0;; }\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LOAD_GROUND("stunt_1\\empty.X"), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("stunt_1/empty.X"), std::string::npos) << said;
    EXPECT_NE(said.find("holds no faces"), std::string::npos) << said;
    EXPECT_EQ(Ground_Block_Count, 0);
    // The limit applies to the loader and not to the file: the same empty mesh is accepted as
    // scenery, which no racer has to stand on.
    EXPECT_EQ(LOAD_UNLIT("stunt_1\\empty.X"), 1) << "scenery may be empty";
}

TEST_F(Loaders, FailingSceneCallsLeaveTheTableAsItWas) {
    folder.write("stunt_1/m.X", Row_Of_Triangles(3));
    // The rows go through the steps of one load, from making the material to reading a vertex.
    // Failures up to loading the mesh go to the failure record; the later ones show the message
    // and pause for 5000.
    const struct {
        const char* operation;
        bool screen_message;  // else the retained-mode report
    } cases[] = {
        {"root.create_material", false}, {"root.create_mesh_builder", false},
        {"mesh_builder.load", false},    {"mesh_builder.set_color", true},
        {"mesh_builder.set_quality", true}, {"mesh_builder.get_box", true},
        {"mesh_builder.get_faces", true}, {"face_array.get_element", true},
        {"face.get_vertex", true},
    };
    for (const auto& c : cases) {
        Reset_Failure_Record();
        scene::inject_fault(c.operation, 1, scene::err::bad_value);
        const uint32_t clock = Clock();
        testing::internal::CaptureStderr();
        EXPECT_EQ(LOAD_GROUND("stunt_1\\m.X"), 0) << c.operation;
        const std::string err = testing::internal::GetCapturedStderr();
        // Faults are cleared in each round, so one that was not used up cannot strike during the
        // next case or the final load.
        scene::clear_faults();
        EXPECT_EQ(Ground_Block_Count, 0);
        if (c.screen_message) {
            EXPECT_NE(err.find("A failure occured while building the scene."), std::string::npos)
                << c.operation;
            EXPECT_EQ(Clock() - clock, 5000u);
        } else {
            EXPECT_NE(std::string(Failure_Text).find("D3DRMERR_BADVALUE"), std::string::npos)
                << c.operation;
        }
    }
    EXPECT_EQ(LOAD_GROUND("stunt_1\\m.X"), 1);  // nothing was left half-made
    EXPECT_EQ(Ground_Blocks[0].face_count, 3);
}

}  // namespace
