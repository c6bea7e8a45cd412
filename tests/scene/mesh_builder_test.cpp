// Mesh builders: what a load keeps from the file, textures through the
// callback, and the operations the course loaders use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/image_file.h"
#include "scene_fixture.h"

namespace {

using scene::Vector;

// Loads small text meshes into a MeshBuilder and checks the faces, normals, textures and materials
// it holds afterwards. Several tests load block_file, a triangle and a quad over five vertices
// with three normals; the normals have indices of their own, so a vertex can have a different one
// in each face. Texture names in that text reach logging_callback, which notes them in the
// fixture's CallbackLog and hands back its one texture. The fixture makes the mesh and that
// texture from the root and lets go of them before the base class tears down.
const char* const block_file = R"(xof 0302txt 0032
Material Snow { 0.9;0.9;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "snow_2.bmp"; } }
Material Wall { 1.0;1.0;1.0;1.0;; 5.0; 1.0;1.0;1.0;; 0.1;0.0;0.0;; TextureFilename { "brnbrck2.bmp"; } }
Mesh ground {
  5;
  0.0;0.0;0.0;, 10.0;1.0;0.0;, 10.0;2.0;10.0;, 0.0;0.0;10.0;, 20.0;-3.0;0.0;;
  2;
  3;0,3,2;,
  4;0,2,1,4;;
  MeshNormals {
    3;
    0.0;1.0;0.0;, 0.1;0.98;0.0;, 0.6;0.8;0.0;;
    2;
    3;1,0,0;,
    4;2,1,1,1;;
  }
  MeshTextureCoords { 5; 0;0;, 1;0;, 1;1;, 0;1;, 2;0;; }
  MeshMaterialList { 2; 2; 0, 1;; { Snow } { Wall } }
}
)";

struct CallbackLog {
    std::vector<std::string> names;
    scene::Texture* texture = nullptr;
    bool fail_on_wall = false;
};

// Notes the name before deciding, so a refused texture is logged too. A negative return refuses it
// and leaves out unset; otherwise the same texture is lent whatever the name, with no reference
// added for the caller.
int32_t logging_callback(const char* name, void* arg, scene::Texture*& out) {
    auto* log = static_cast<CallbackLog*>(arg);
    log->names.push_back(name);
    if (log->fail_on_wall && std::string(name) == "brnbrck2.bmp") return -1;
    out = log->texture;
    return 0;
}

class MeshBuilderTest : public scene_test::SceneFixture {
protected:
    scene::MeshBuilder* mesh = nullptr;
    CallbackLog log;
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_EQ(root->create_mesh_builder(mesh), scene::ok);
        scene::Image img{2, 2, {1, 2, 3, 4}};
        ASSERT_EQ(root->create_texture(img, log.texture), scene::ok);
    }
    void TearDown() override {
        // A test may release the mesh itself, and must then null the pointer or it is released
        // twice.
        if (mesh) mesh->release();
        if (log.texture) log.texture->release();
        SceneFixture::TearDown();
    }
};

TEST_F(MeshBuilderTest, KeepsFaceOrderVertexOrderAndFileNormals) {
    ASSERT_EQ(mesh->load_text(block_file, "block.x", logging_callback, &log), scene::ok);
    EXPECT_EQ(log.names, (std::vector<std::string>{"snow_2.bmp", "brnbrck2.bmp"}));

    scene::FaceArray* faces = nullptr;
    ASSERT_EQ(mesh->get_faces(faces), scene::ok);
    ASSERT_EQ(faces->size(), 2u);
    scene::Face* f = nullptr;
    ASSERT_EQ(faces->get_element(1, f), scene::ok);
    ASSERT_EQ(f->vertex_count(), 4);
    Vector p, n;
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(f->get_vertex(i, p, n), scene::ok);
        xs.push_back(p.x);
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 10, 10, 20}));  // 0, 2, 1, 4 as the file lists them
    // Corner 0 of face 1 is vertex 0 with normal 2; in face 0 the same vertex has normal 1.
    ASSERT_EQ(f->get_vertex(0, p, n), scene::ok);
    EXPECT_EQ(n.x, 0.6f);  // vertex 0's normal exactly as written, not renormalised or recomputed
    EXPECT_EQ(n.y, 0.8f);
    ASSERT_EQ(faces->get_element(0, f), scene::ok);
    ASSERT_EQ(f->get_vertex(0, p, n), scene::ok);
    // (0.1, 0.98, 0) has a length of about 0.985, so renormalising on load would change these
    // values.
    EXPECT_EQ(n.x, 0.1f);
    EXPECT_EQ(n.y, 0.98f);
    EXPECT_EQ(f->get_vertex(3, p, n), scene::err::bad_value);
    EXPECT_EQ(faces->get_element(2, f), scene::err::bad_value);

    // The texture a face names carries its tag to the face queries.
    ASSERT_EQ(log.texture->set_app_data(30269), scene::ok);
    scene::Texture* t = nullptr;
    ASSERT_EQ(faces->get_element(1, f), scene::ok);
    ASSERT_EQ(f->get_texture(t), scene::ok);
    // The tag was set after the load, so the face must refer to the same texture object.
    EXPECT_EQ(t->get_app_data(), 30269u);
    faces->release();

    scene::Box box;
    ASSERT_EQ(mesh->get_box(box), scene::ok);
    EXPECT_EQ(box.min.y, -3.0f);
    EXPECT_EQ(box.max.x, 20.0f);
    EXPECT_EQ(box.max.z, 10.0f);
}

TEST_F(MeshBuilderTest, AFailedTextureFailsTheLoadAndKeepsTheOldContent) {
    ASSERT_EQ(mesh->load_text(block_file, "block.x", logging_callback, &log), scene::ok);
    // The callback accepts the snow texture and then refuses the wall one, so the failure comes
    // partway through; its -1 is reported as file_not_found.
    log.fail_on_wall = true;
    std::string other = std::string(block_file);
    EXPECT_EQ(mesh->load_text(other, "again.x", logging_callback, &log), scene::err::file_not_found);
    EXPECT_NE(scene::last_error().find("brnbrck2.bmp"), std::string::npos);
    EXPECT_EQ(mesh->face_count(), 2u);
    EXPECT_EQ(mesh->vertex_count(), 5u);
}

TEST_F(MeshBuilderTest, TheMeshKeepsItsOwnReferenceOnTextures) {
    ASSERT_EQ(mesh->load_text(block_file, "block.x", logging_callback, &log), scene::ok);
    // Both materials were given the same texture, yet the mesh holds one reference on it.
    EXPECT_EQ(log.texture->reference_count(), 2u);  // ours and the mesh's
    mesh->release();
    mesh = nullptr;
    EXPECT_EQ(log.texture->reference_count(), 1u);
}

TEST_F(MeshBuilderTest, WithoutCallbackTexturesAreReadBesideTheFileOrLeftOut) {
    std::string bmp = "BM";
    std::vector<uint8_t> b(54 + 4, 0);  // a 1x1 24-bit bitmap
    b[0] = 'B', b[1] = 'M', b[10] = 54, b[14] = 40, b[18] = 1, b[22] = 1, b[26] = 1, b[28] = 24;
    b[54] = 0x30, b[55] = 0x20, b[56] = 0x10;
    scene_test::TempFile tex("jump.bmp", std::string(b.begin(), b.end()));
    // The mesh text names the texture without its directory, so load has to look in the .x file's
    // own directory.
    std::string name = tex.path().substr(tex.path().find_last_of('/') + 1);
    std::string text = std::string("xof 0302txt 0032\nMesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;\n") +
                       "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"" +
                       name + "\"; } } } }";
    scene_test::TempFile x("jump.x", text);
    ASSERT_EQ(mesh->load(x.path().c_str()), scene::ok);
    ASSERT_EQ(mesh->textures().size(), 1u);
    EXPECT_EQ(mesh->textures()[0]->pixel(0, 0), 0x102030u);

    std::string missing = text;
    missing.replace(missing.find(name), name.size(), "nowhere.bmp");
    // Without a callback a missing texture doesn't fail the load, unlike a refusal by the
    // callback: the face is kept with texture index -1.
    ASSERT_EQ(mesh->load_text(missing, "missing.x"), scene::ok);
    EXPECT_TRUE(mesh->textures().empty());
    EXPECT_EQ(mesh->faces()[0].texture, -1);
}

TEST_F(MeshBuilderTest, FacesWithoutNormalsGetTheirFrontNormalAndFramesPlaceMeshes) {
    // Clockwise from the -z side: the front faces -z.
    const char* text = R"(xof 0302txt 0032
Frame Block { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 100,0,50,1;; }
  Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; } }
Mesh loose { 3; 0;0;5;, 0;1;5;, 1;0;5;; 1; 3;0,1,2;; }
)";
    // The last matrix row is the translation, so vertex (0, 1, 0) of the framed mesh lands at
    // (100, 1, 50).
    ASSERT_EQ(mesh->load_text(text, "frames.x"), scene::ok);
    ASSERT_EQ(mesh->face_count(), 2u);
    scene::FaceArray* faces = nullptr;
    ASSERT_EQ(mesh->get_faces(faces), scene::ok);
    scene::Face* f = nullptr;
    Vector p, n;
    // Meshes outside frames come first, then the frames' meshes in file order.
    ASSERT_EQ(faces->get_element(0, f), scene::ok);
    ASSERT_EQ(f->get_vertex(0, p, n), scene::ok);
    EXPECT_EQ(p.z, 5.0f);
    ASSERT_EQ(faces->get_element(1, f), scene::ok);
    ASSERT_EQ(f->get_vertex(1, p, n), scene::ok);
    EXPECT_EQ(p.x, 100.0f);
    EXPECT_EQ(p.y, 1.0f);
    EXPECT_EQ(p.z, 50.0f);
    // With edges (0, 1, 0) and (1, 0, 0) from the first corner, the cross product is (0, 0, -1).
    EXPECT_NEAR(n.z, -1.0f, 1e-6);
    faces->release();
}

TEST_F(MeshBuilderTest, ScaleColourAndMaterialApplyToEveryFace) {
    ASSERT_EQ(mesh->load_text(block_file, "block.x", logging_callback, &log), scene::ok);
    // Heights -3 and 2 become -3.6 and 2.4. Normal 2, (0.6, 0.8, 0), has its y divided by 1.2 to
    // 0.667 and is brought back to unit length, which makes its x about 0.669.
    ASSERT_EQ(mesh->scale(1.0f, 1.2f, 1.0f), scene::ok);
    scene::Box box;
    ASSERT_EQ(mesh->get_box(box), scene::ok);
    EXPECT_FLOAT_EQ(box.min.y, -3.6f);
    EXPECT_FLOAT_EQ(box.max.y, 2.4f);
    // A stretched surface leans less: its normal follows the inverse scale.
    EXPECT_NEAR(mesh->normals()[2].x, 0.6f / std::sqrt(0.36f + (0.8f / 1.2f) * (0.8f / 1.2f)), 1e-5);
    // A zero factor would leave no inverse to turn the normals by.
    EXPECT_EQ(mesh->scale(0, 1, 1), scene::err::bad_value);

    ASSERT_EQ(mesh->set_color(scene::create_color_rgba(1, 1, 1, 0.5f)), scene::ok);
    // Half alpha is 127.5 of 255 and rounds up to 0x80, in the top byte.
    for (const auto& f : mesh->faces()) EXPECT_EQ(f.color, 0x80FFFFFFu);
    scene::Material* m = nullptr;
    ASSERT_EQ(root->create_material(50.0f, m), scene::ok);
    ASSERT_EQ(mesh->set_material(m), scene::ok);
    // The mesh must hold its own reference, as the material is used after this release.
    m->release();
    ASSERT_EQ(mesh->materials().size(), 1u);
    EXPECT_EQ(mesh->materials()[0]->power(), 50.0f);
    // The two materials from the file are replaced by one, so both faces now point to index 0.
    for (const auto& f : mesh->faces()) EXPECT_EQ(f.material, 0);
    ASSERT_EQ(mesh->set_quality(scene::quality::unlit_flat), scene::ok);
    EXPECT_EQ(mesh->quality(), 128u);
    EXPECT_EQ(scene::quality::gouraud, 137u);
}

TEST(SceneUtilities, ColoursAndVectorRotation) {
    EXPECT_EQ(scene::create_color_rgba(1, 1, 1, 0.5f), 0x80FFFFFFu);
    EXPECT_EQ(scene::create_color_rgb(0.12941177f, 0.12941177f, 0), 0xFF212100u);
    // Channels outside 0 to 1 are clamped: 2 gives 0xFF and -1 gives 0x00.
    EXPECT_EQ(scene::create_color_rgba(2, -1, 0.5f, 1), 0xFFFF0080u);

    // Right-hand rule about +y: +z turns to +x by a quarter turn, -z by a half.
    const float pi = 3.14159265f;
    Vector out;
    ASSERT_EQ(scene::vector_rotate(out, {0, 0, 1}, {0, 1, 0}, pi / 2), scene::ok);
    EXPECT_NEAR(out.x, 1, 1e-6);
    EXPECT_NEAR(out.z, 0, 1e-6);
    ASSERT_EQ(scene::vector_rotate(out, {0, 0, 1}, {0, 2, 0}, pi), scene::ok);  // the axis need not be unit
    EXPECT_NEAR(out.z, -1, 1e-6);
    ASSERT_EQ(scene::vector_rotate(out, {0, 0.5f, 0.8f}, {0, 0, 1}, 1.0f), scene::ok);  // about the vector's own...
    EXPECT_NEAR(out.z, 0.8f, 1e-6);  // ...axis part stays
    // Set beforehand to show that a refused call, here for an axis without direction, leaves the
    // output as it was.
    out = {7, 7, 7};
    EXPECT_EQ(scene::vector_rotate(out, {1, 0, 0}, {0, 0, 0}, 1.0f), scene::err::bad_value);
    EXPECT_EQ(out.x, 7);
}

}  // namespace
