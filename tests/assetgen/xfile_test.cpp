// Text .X output: the exact text of a small mesh, and our folder check's scan
// of the models the generator writes.
#include <gtest/gtest.h>

#include "model.h"
#include "props.h"
#include "racers.h"
#include "xfile_scan.h"

using namespace assetgen;

TEST(XFile, SmallTexturedTriangle) {
    Mesh m;
    m.name = "Tri";
    Material mat;
    mat.color = {1, 0.5f, 0};
    mat.texture = "snow_1.bmp";
    int k = m.material(mat);
    // In the order given, the cross product of the two edges from corner 0 is (0, -1, 0), against
    // the outward (0, 1, 0), so the last two corners must swap. Their texture coordinates have to
    // swap with them, which is why 0;1 comes before 1;0 in the expected text.
    m.add_polygon({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 0}, k, {{0, 0}, {1, 0}, {0, 1}});
    Model model;
    model.meshes.push_back(m);
    // The comparison is exact, so indentation, number format and separators all count: list
    // entries end in a comma, and the last one in an extra semicolon.
    const char* want =
        "xof 0302txt 0032\n\n"
        "Mesh Tri {\n"
        "  3;\n"
        "  0;0;0;,\n"
        "  0;0;1;,\n"
        "  1;0;0;;\n"
        "  1;\n"
        "  3;0,1,2;;\n"
        "  MeshNormals {\n"
        "    3;\n"
        "    0;1;0;,\n"
        "    0;1;0;,\n"
        "    0;1;0;;\n"
        "    1;\n"
        "    3;0,1,2;;\n"
        "  }\n"
        "  MeshTextureCoords {\n"
        "    3;\n"
        "    0;0;,\n"
        "    0;1;,\n"
        "    1;0;;\n"
        "  }\n"
        "  MeshMaterialList {\n"
        "    1;\n"
        "    1;\n"
        "    0;\n"
        "    Material {\n"
        "      1;0.5;0;1;;\n"
        "      0;\n"
        "      0;0;0;;\n"
        "      0;0;0;;\n"
        "      TextureFilename {\n"
        "        \"snow_1.bmp\";\n"
        "      }\n"
        "    }\n"
        "  }\n"
        "}\n";
    // the corners were turned (0, 2, 1) so the face looks up
    EXPECT_EQ(encode_xfile(model), want);
}

TEST(XFile, PolygonsFaceTheirOutwardSideAndKeepCornerZeroFirst) {
    Mesh m;
    // The same four corners are added once facing up and once facing down. Their given order
    // yields a normal pointing down, so only the upward polygon has to be turned.
    for (Vec3 out : {Vec3{0, 1, 0}, Vec3{0, -1, 0}}) {
        int f = m.add_polygon({{5, 0, 5}, {6, 0, 5}, {6, 0, 6}, {5, 0, 6}}, out, 0);
        const std::vector<int>& idx = m.faces[size_t(f)];
        Vec3 a = m.vertices[size_t(idx[0])], b = m.vertices[size_t(idx[1])], c = m.vertices[size_t(idx[2])];
        EXPECT_GT(dot(cross(b - a, c - a), out), 0);
        // Both x and z are needed to recognise corner 0, because (6, 0, 5) shares its z and (5, 0,
        // 6) its x. Turning a polygon must reverse the other corners around this one.
        EXPECT_FLOAT_EQ(a.x, 5);
        EXPECT_FLOAT_EQ(a.z, 5);
        EXPECT_GT(dot(m.normals[size_t(idx[0])], out), 0.99f);
    }
}

TEST(XFile, GeneratedModelsScanWithTheirFacesTexturesAndAnimations) {
    struct Case {
        const char* what;
        Model model;
        bool animated;
    };
    // The racers and the arrow must carry an animation set, while the sky, gate and pine must not,
    // so the scan is checked for both answers.
    const Case cases[] = {
        {"skier", racer_model(RacerKind::skier, 0), true},
        {"snowboarder", racer_model(RacerKind::board, 1), true},
        {"sled", racer_model(RacerKind::sled, 2), true},
        {"arrow", arrow_model(), true},
        {"sky", sky_model(760, "sky_d1.ppm"), false},
        {"gate", gate_model(true), false},
        {"pine", pine_model(8, 70), false},
    };
    for (const Case& c : cases) {
        XScan s = scan_xfile(encode_xfile(c.model));
        // A failed scan ends the whole test here, as its counts could not be compared with the
        // model in any useful way.
        ASSERT_TRUE(s.ok) << c.what << ": " << s.error;
        EXPECT_EQ(s.faces, c.model.face_count()) << c.what;
        EXPECT_EQ(s.textures, c.model.textures()) << c.what;
        EXPECT_EQ(s.animation_set, c.animated) << c.what;
    }
}

TEST(XFileScan, RejectsWhatTheGameCannotRead) {
    struct Case {
        const char* what;
        const char* text;
    };
    // Each text has one defect. With three vertices the valid indices are 0 to 2, so 5 is out of
    // range, and in the last text the mesh is closed but Frame A is not.
    const Case cases[] = {
        {"binary format", "xof 0302bin 0032\n"},
        {"no header", "Mesh { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1; 3;0,1,2;; }"},
        {"face index past the vertices", "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1; 3;0,1,5;; }"},
        {"truncated mesh", "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;"},
        {"missing brace", "xof 0302txt 0032\nFrame A { Mesh { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1; 3;0,1,2;; }"},
    };
    // Only the refusal is checked, not its error text, so a case would also pass if it were
    // refused for a different reason.
    for (const Case& c : cases) EXPECT_FALSE(scan_xfile(c.text).ok) << c.what;
}

TEST(XFileScan, ToleratesCommentsReferencesAndLooseSeparators) {
    // This text departs from what our writer produces: another version and float size in the
    // header, a template, both comment styles, doubled separators, a reference in braces and
    // TextureFileName with a capital N. The scan must accept them all and still find the mesh
    // inside its frame.
    const char* text =
        "xof 0303txt 0064\n"
        "// a comment\n"
        "template Foo { <00000000-0000-0000-0000-000000000000> DWORD a; }\n"
        "Frame Root { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n"
        "  Mesh m { 4; 0;0;0;, 1;0;0;, 1;0;1;, 0;0;1;; 1; 4;0,1,2,3;;  # trailing comment\n"
        "    MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFileName { \"a.bmp\"; } } }\n"
        "  }\n"
        "}\n"
        "AnimationSet S { Animation { { Root } AnimationKey { 2; 1; 0;3;0,0,0;;; } } }\n";
    XScan s = scan_xfile(text);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.faces, 1u);
    // The quad counts as one face with four corners and is not split into triangles.
    EXPECT_EQ(s.max_face_corners, 4u);
    EXPECT_EQ(s.textures, std::vector<std::string>{"a.bmp"});
    EXPECT_TRUE(s.animation_set);
}
