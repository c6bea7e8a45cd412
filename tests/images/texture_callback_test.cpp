// The texture-load callbacks: one shared texture per course texture name,
// surface tags and decal colours, the stand-ins without alpha blending, and
// the uncached bitmap and pixmap callbacks.
#include <gtest/gtest.h>

#include <unistd.h>

#include "data/test_files.h"
#include "images/images.h"
#include "scene/scene.h"
#include "shell/display_setup.h"

namespace {

// A one-pixel 24-bit bitmap of colour 0xRRGGBB.
std::vector<uint8_t> Bitmap_24(uint32_t rgb) {
    // The 54 header bytes are followed by one row: three colour bytes and one of padding, because
    // bitmap rows are filled up to a multiple of four.
    std::vector<uint8_t> bytes(54 + 4, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 1);
    put32(22, 1);
    bytes[26] = 1;
    bytes[28] = 24;
    // Bitmaps store blue first, so the low byte of the colour leads.
    bytes[54] = static_cast<uint8_t>(rgb);
    bytes[55] = static_cast<uint8_t>(rgb >> 8);
    bytes[56] = static_cast<uint8_t>(rgb >> 16);
    return bytes;
}

// Builds a one-pixel binary pixmap. Its bytes run red, green, blue, the reverse of Bitmap_24, so
// the same 0xRRGGBB value reads back equal from either format.
std::vector<uint8_t> Pixmap(uint32_t rgb) {
    const std::string head = "P6\n1 1\n255\n";
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.push_back(static_cast<uint8_t>(rgb >> 16));
    bytes.push_back(static_cast<uint8_t>(rgb >> 8));
    bytes.push_back(static_cast<uint8_t>(rgb));
    return bytes;
}

// A texture folder in a fresh working folder, and a scene root to load with.
class TextureCallbacks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(previous_folder, sizeof previous_folder), nullptr);
        ASSERT_EQ(chdir(folder.path("").c_str()), 0);
        ASSERT_EQ(scene::create_root(root), scene::ok);
        Texture_Root = root;
        saved_alpha_blend = Alpha_Blend;
        Alpha_Blend = 1;
    }
    // The cache gives up its textures while the scene root is still alive, and leftover faults are
    // cleared so that they cannot strike in a later test. Texture_Root is emptied before the root
    // is released, so it never points at a released object.
    void TearDown() override {
        Release_Texture_Cache();
        scene::clear_faults();
        Texture_Root = nullptr;
        root->release();
        Alpha_Blend = saved_alpha_blend;
        ASSERT_EQ(chdir(previous_folder), 0);
    }
    // A texture file whose one pixel tells which file was read.
    void Texture_File(const std::string& name, uint32_t rgb) {
        // The length check comes first because the subtraction would wrap round for names shorter
        // than four characters.
        const bool ppm = name.size() > 4 && name.compare(name.size() - 4, 4, ".ppm") == 0;
        folder.write("stunt_1/textures/" + name, ppm ? Pixmap(rgb) : Bitmap_24(rgb));
    }
    // Returns a borrowed pointer, or null when the callback fails. The cache holds the reference,
    // so the caller must not release it, and must not use it after Release_Texture_Cache.
    scene::Texture* Cached(const char* name) {
        scene::Texture* texture = nullptr;
        return Load_Texture_Cached(name, nullptr, texture) == 0 ? texture : nullptr;
    }

    Test_Folder folder;
    char previous_folder[4096] = {};
    scene::Root* root = nullptr;
    int32_t saved_alpha_blend = 0;
};

TEST_F(TextureCallbacks, EachNameLoadsOnceWithItsExtensionReplaced) {
    // The file exists only as .bmp while the request asks for .tga, so the load succeeds only if
    // the extension is replaced.
    Texture_File("snow_1.bmp", 0x102030);
    scene::Texture* first = Cached("snow_1.tga");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pixel(0, 0), 0x102030u);
    EXPECT_EQ(Texture_Cache_Count, 1);
    EXPECT_STREQ(Texture_Cache[0].name, "snow_1.bmp");

    // The file is not read again: the cached texture is handed out.
    std::remove("stunt_1/textures/snow_1.bmp");
    EXPECT_EQ(Cached("snow_1.bmp"), first);
    EXPECT_EQ(Cached("snow_1.x.y"), first);  // the extension runs from the first "."
    EXPECT_EQ(Cached("snow_1"), first);      // a name without one gets ".bmp"
    EXPECT_EQ(Texture_Cache_Count, 1);
    EXPECT_EQ(Cached("SNOW_1.bmp"), nullptr);  // names match exactly, letter case too
}

TEST_F(TextureCallbacks, SurfaceTagsAndDecalColours) {
    const struct {
        const char* name;
        uint32_t tag;
    } tags[] = {
        {"gate_in.bmp", 11111},   {"gate_out.bmp", 22222}, {"ishingl3.bmp", 100965},
        {"brnbrck2.bmp", 30269},  {"treebrk6.bmp", 30269}, {"rings.bmp", 30269},
        {"brnbrick.bmp", 51877},  {"sandwave.bmp", 51877}, {"sandwavb.bmp", 51877},
        {"snow_1.bmp", 0},        {"pine_1.bmp", 0},
    };
    // The files all hold the same colour, so a difference in tag can come only from the name.
    for (const auto& c : tags) {
        Texture_File(c.name, 0x808080);
        scene::Texture* texture = Cached(c.name);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->get_app_data(), c.tag) << c.name;
    }
    Texture_File("decid_1.bmp", 0xFFFFFF);
    const scene::Texture* pine = Cached("pine_1.bmp");
    const scene::Texture* decid = Cached("decid_1.bmp");
    const scene::Texture* snow = Cached("snow_1.bmp");
    ASSERT_TRUE(pine && decid && snow);
    EXPECT_TRUE(pine->decal_transparency());
    // The mask leaves out the top byte, which is not part of the colour under test.
    EXPECT_EQ(pine->decal_transparent_color() & 0xFFFFFF, 0x212100u);  // 33, 33, 0
    EXPECT_TRUE(decid->decal_transparency());
    EXPECT_EQ(decid->decal_transparent_color() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_FALSE(snow->decal_transparency());
}

TEST_F(TextureCallbacks, WithoutAlphaBlendingOceanAndSandWavesHaveStandIns) {
    // Each file has its own colour, so the pixel read back tells which one was opened.
    Texture_File("sandwave.bmp", 0x000001);
    Texture_File("sandwavb.bmp", 0x000002);
    Texture_File("opocean2.bmp", 0x000003);
    Texture_File("opocean3.bmp", 0x000004);
    Alpha_Blend = 0;
    scene::Texture* sand = Cached("sandwave.tga");
    scene::Texture* ocean = Cached("opocean2.bmp");
    ASSERT_TRUE(sand && ocean);
    EXPECT_EQ(sand->pixel(0, 0), 0x000002u);
    EXPECT_EQ(sand->get_app_data(), 51877u);
    EXPECT_EQ(ocean->pixel(0, 0), 0x000004u);
    // The entry is stored under the name of the file really loaded, not the one asked for.
    EXPECT_STREQ(Texture_Cache[0].name, "sandwavb.bmp");

    Release_Texture_Cache();
    Alpha_Blend = 1;
    sand = Cached("sandwave.tga");
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(sand->pixel(0, 0), 0x000001u);
    EXPECT_EQ(sand->get_app_data(), 51877u);
}

TEST_F(TextureCallbacks, FailuresReturnMinusOne) {
    scene::Texture* texture = nullptr;
    EXPECT_EQ(Load_Texture_Cached("missing.bmp", nullptr, texture), -1);
    // A failed load must not leave an entry behind.
    EXPECT_EQ(Texture_Cache_Count, 0);
    EXPECT_EQ(Load_Texture_Uncached("missing.bmp", nullptr, texture), -1);
    EXPECT_EQ(Load_Texture_PPM("missing.ppm", nullptr, texture), -1);

    // A name that does not fit the cache's 72-byte name.
    const std::string long_name = std::string(68, 'a') + ".tga";
    // The file is there, so only the length can cause the failure: 68 + 4 characters and the
    // terminator make 73 bytes. One letter fewer makes exactly 72 and loads.
    Texture_File(std::string(68, 'a') + ".bmp", 0);
    EXPECT_EQ(Load_Texture_Cached(long_name.c_str(), nullptr, texture), -1);
    EXPECT_EQ(Texture_Cache_Count, 0);
    Texture_File(std::string(67, 'a') + ".bmp", 0);
    EXPECT_EQ(Load_Texture_Cached((std::string(67, 'a') + ".tga").c_str(), nullptr, texture), 0);

    // A failed tag or decal colour fails the callback.
    Texture_File("gate_in.bmp", 0);
    Texture_File("pine_1.bmp", 0);
    // Both files exist, so the injected fault is what fails each load. The names matter: gate_in
    // is given a tag and pine_1 a decal colour, so each reaches the call that is made to fail.
    scene::inject_fault("object.set_app_data", 1, scene::err::bad_value);
    EXPECT_EQ(Load_Texture_Cached("gate_in.bmp", nullptr, texture), -1);
    scene::inject_fault("texture.set_decal_transparent_color", 1, scene::err::bad_value);
    EXPECT_EQ(Load_Texture_Cached("pine_1.bmp", nullptr, texture), -1);

    // No scene root yet.
    Release_Texture_Cache();
    // The cache was emptied first so that an earlier entry cannot answer the request. The
    // fixture's own pointer still holds the root, which lets TearDown release it.
    Texture_Root = nullptr;
    EXPECT_EQ(Load_Texture_Cached("gate_in.bmp", nullptr, texture), -1);
}

TEST_F(TextureCallbacks, UncachedCallbacksLoadEveryTimeWithoutTags) {
    Texture_File("gate_in.bmp", 0x0000AA);
    Texture_File("sky_1.ppm", 0x00BB00);
    Texture_File("sandwave.bmp", 0x0000CC);
    Alpha_Blend = 0;
    scene::Texture* a = nullptr;
    scene::Texture* b = nullptr;
    ASSERT_EQ(Load_Texture_Uncached("gate_in.tga", nullptr, a), 0);
    a->add_ref();  // keep it past the callback's next call
    ASSERT_EQ(Load_Texture_Uncached("gate_in.tga", nullptr, b), 0);
    // Comparing addresses means something only because the first texture is still held; once
    // freed, its address could be used again for the second.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->get_app_data(), 0u);
    EXPECT_EQ(a->reference_count(), 1u);  // the callback gave back its own reference
    a->release();
    ASSERT_EQ(Load_Texture_Uncached("sandwave.bmp", nullptr, a), 0);
    EXPECT_EQ(a->pixel(0, 0), 0x0000CCu);  // no stand-in
    // This callback replaces the extension too, here .bmp by .ppm.
    ASSERT_EQ(Load_Texture_PPM("sky_1.bmp", nullptr, b), 0);
    EXPECT_EQ(b->pixel(0, 0), 0x00BB00u);
    EXPECT_EQ(Texture_Cache_Count, 0);
}

TEST_F(TextureCallbacks, CacheFullLoadsWithoutSharing) {
    Texture_File("t.bmp", 0);
    // Distinct names are needed to fill the cache, since a repeated one would be answered from the
    // entry it already has.
    for (int i = 0; i < TEXTURE_CACHE_SIZE; ++i) {
        const std::string name = "t" + std::to_string(i) + ".bmp";
        Texture_File(name, 0);
        ASSERT_NE(Cached(name.c_str()), nullptr) << i;
    }
    EXPECT_EQ(Texture_Cache_Count, TEXTURE_CACHE_SIZE);
    Texture_File("gate_out.bmp", 0);
    scene::Texture* extra = Cached("gate_out.bmp");
    ASSERT_NE(extra, nullptr);
    // A texture loaded past the limit still gets its surface tag, and the count stays at the
    // limit.
    EXPECT_EQ(extra->get_app_data(), 22222u);
    EXPECT_EQ(Texture_Cache_Count, TEXTURE_CACHE_SIZE);
}

// Two meshes naming the same texture share it, tag and all, through the loader.
TEST_F(TextureCallbacks, MeshesShareTheCachedTexture) {
    const char* mesh_text = R"(xof 0302txt 0032
Mesh tri {
 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;0.0;1.0;;
 1; 3;0,1,2;;
 MeshMaterialList {
  1; 1; 0;;
  Material {
   1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;
   TextureFilename { "gate_in.tga"; }
  }
 }
 MeshTextureCoords { 3; 0.0;0.0;, 1.0;0.0;, 0.0;1.0;; }
}
)";
    Texture_File("gate_in.bmp", 0x123456);
    scene::Texture* textures[2] = {};
    // Each round builds, loads and releases its own mesh. The first mesh is gone before the second
    // loads, so the two can share a texture only through the cache.
    for (scene::Texture*& texture : textures) {
        scene::MeshBuilder* mesh = nullptr;
        ASSERT_EQ(root->create_mesh_builder(mesh), scene::ok);
        ASSERT_EQ(mesh->load_text(mesh_text, "gate.x", Load_Texture_Cached), scene::ok);
        scene::FaceArray* faces = nullptr;
        ASSERT_EQ(mesh->get_faces(faces), scene::ok);
        scene::Face* face = nullptr;
        ASSERT_EQ(faces->get_element(0, face), scene::ok);
        // The pointer is borrowed: the final count of 1 shows that no reference was added for it,
        // and only the cache keeps it valid once the mesh is released.
        ASSERT_EQ(face->get_texture(texture), scene::ok);
        faces->release();
        mesh->release();
    }
    ASSERT_NE(textures[0], nullptr);
    EXPECT_EQ(textures[0], textures[1]);
    EXPECT_EQ(textures[0]->get_app_data(), 11111u);
    EXPECT_EQ(textures[0]->reference_count(), 1u);  // the meshes are gone; the cache's is left
}

}  // namespace
