// The .X text reader: a file with every exporter quirk, malformed files, and
// cut or scrambled text that must never crash the reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "scene/xfile.h"

namespace {

using scene::xfile::File;
using scene::xfile::parse;

// Every quirk the reader promises to take: comments of both kinds after
// values, a template with a GUID, names with '-' and '.', braces glued to
// names, missing, doubled and mixed separators, an extra ';' after a face
// list, a matrix missing its last ';', -1.#IND00 and 1.#QNAN0, doubled
// backslashes, a material given by reference, unknown objects, references
// with and without spaces.
const char* const quirky_file = R"(xof 0302txt 0064
// a comment on its own line
template Mesh {   # the standard template, declared again
 <3D82AB44-62DA-11cf-AB39-0020AF71E433>
 DWORD nVertices;
 array Vector vertices[nVertices];
 [...]
}
Header { 1; 0; 1; }
Material Shiny-Red.01 {
  1.0;0.0;0.0;0.5;;
  25.0;
  1.0;1.0;1.0;;
  0.0;0.0;0.0;;
  TextureFileName { "tex\\red.bmp"; }
}
Frame Root{
  FrameTransformMatrix {
    1.0,0.0,0.0,0.0,
    0.0,1.0,0.0,0.0,
    0.0,0.0,1.0,0.0,
    10.0,0.0,-2.5e1,1.0;
  }
  Mesh quad {
    5;
    0.0;0.0;0.0;,      // a comment after values
    1.0;0.0;0.0;,
    1.0;1.0;0.0;,
    0.0;1.0;0.0;,
    -1.#IND00;1.#QNAN0;2.0;;
    2;
    4;0,3,2,1;;,
    3;0,4,1;;
    MeshNormals {
      2;
      0.0;0.0;-1.0;,
      0.0;0.6;-0.8;;
      2;
      4;0,0,0,0;,
      3;1,1,1;;
    }
    MeshTextureCoords { 5; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;, 0.5;0.5;; }
    MeshVertexColors { 2; 0;1.0;0.0;0.0;1.0;;, 4;0.0;1.0;0.0;1.0;;; }
    MeshMaterialList {
      2;
      1;
      0;;
      {Shiny-Red.01}
      Material { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
    }
    VertexDuplicationIndices { <b8d65549-d7c9-4995-89cf-53a9a8b031e3> 5; 5; 0,1,2,3,4; }
    XSkinMeshHeader { 1; 2; 3; }
  }
}
AnimTicksPerSecond { 4800; }
AnimationSet walk {
  Animation {
    { Root <00000000-0000-0000-0000-000000000000> }
    AnimationKey { 2; 2; 0; 3; 0.0, 0.0, 0.0;;, 10; 3; 10.0, 0.0, 0.0;;; }
    AnimationKey { 0; 1; 5; 4; 1.0, 0.0, 0.0, 0.0;;; }
    AnimationOptions { 0; 1; }
  }
}
)";

// Checks the result in the order of the text: frame, mesh, materials, then animation. The size
// checks made with ASSERT end the test before the indexing that relies on them can read past a
// short vector.
TEST(XFileReader, ReadsAFileWithEveryQuirk) {
    File f;
    ASSERT_EQ(parse(quirky_file, "quirks.x", f), scene::ok) << scene::last_error();

    ASSERT_EQ(f.frames.size(), 1u);
    const auto& root = f.frames[0];
    EXPECT_EQ(root.name, "Root");
    EXPECT_FLOAT_EQ(root.transform.m[3][0], 10.0f);
    // Row 3 of the matrix is the translation, the last four numbers in the text. This entry is
    // written with an exponent: -2.5e1 is -2.5 * 10 = -25.
    EXPECT_FLOAT_EQ(root.transform.m[3][2], -25.0f);
    ASSERT_EQ(root.meshes.size(), 1u);
    EXPECT_TRUE(f.top_meshes.empty());

    // A frame holds indices into f.meshes, not the meshes themselves, so the lookup takes two
    // steps. The mesh is nested in Root, which is why top_meshes is empty.
    const auto& m = f.meshes[root.meshes[0]];
    EXPECT_EQ(m.name, "quad");
    ASSERT_EQ(m.positions.size(), 5u);
    EXPECT_FLOAT_EQ(m.positions[4].x, 0.0f);  // -1.#IND00
    EXPECT_FLOAT_EQ(m.positions[4].y, 0.0f);  // 1.#QNAN0
    EXPECT_FLOAT_EQ(m.positions[4].z, 2.0f);
    ASSERT_EQ(m.face_count(), 2u);
    // face_indices is one flat array with the faces end to end. The first face has 4 corners and
    // fills entries 0 to 3, so the triangle after it starts at entry 4.
    EXPECT_EQ(std::vector<uint32_t>(m.face_indices.begin(), m.face_indices.begin() + 4),
              (std::vector<uint32_t>{0, 3, 2, 1}));
    EXPECT_EQ(std::vector<uint32_t>(m.face_indices.begin() + 4, m.face_indices.end()),
              (std::vector<uint32_t>{0, 4, 1}));
    ASSERT_EQ(m.normals.size(), 2u);
    EXPECT_FLOAT_EQ(m.normals[1].y, 0.6f);
    // Normal indices run in step with face_indices, one per corner. Entry 4 is therefore the first
    // corner of the second face, which names normal 1 at its three corners.
    EXPECT_EQ(m.normal_indices[4], 1u);
    // Texture coordinates are stored as two floats per vertex, so vertex 4 starts at 2 * 4 = 8;
    // its u is 0.5.
    EXPECT_FLOAT_EQ(m.uvs[2 * 4], 0.5f);
    // Vertex colors are indexed by vertex, not by their place in the list. The entry
    // "4;0.0;1.0;0.0;1.0" is opaque green, packed with alpha in the top byte: 0xFF00FF00.
    EXPECT_EQ(m.vertex_colors[4], 0xFF00FF00u);
    // The list colors vertices 0 and 4 only, so the flag of vertex 1 must stay 0; the flag tells a
    // vertex without a color from one that was given a color.
    EXPECT_EQ(m.has_vertex_color[1], 0);

    // One material index stands for both faces; the first material came by reference.
    EXPECT_EQ(m.face_materials, (std::vector<uint32_t>{0, 0}));
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[0].name, "Shiny-Red.01");
    // The raw string above holds two backslashes, while this ordinary literal stands for one: the
    // parser folds the doubled backslash into a single one.
    EXPECT_EQ(m.materials[0].texture, "tex\\red.bmp");
    EXPECT_FLOAT_EQ(m.materials[0].face_color.a, 0.5f);
    EXPECT_FLOAT_EQ(m.materials[0].power, 25.0f);
    EXPECT_FLOAT_EQ(m.materials[1].face_color.b, 1.0f);

    ASSERT_EQ(f.animation_sets.size(), 1u);
    const auto& a = f.animation_sets[0].animations.at(0);
    // The reference is written as a name followed by a GUID, and only the name is kept.
    EXPECT_EQ(a.frame, "Root");
    EXPECT_TRUE(a.closed);
    ASSERT_EQ(a.key_sets.size(), 2u);
    // Key sets keep the order of the file, not the order of their type numbers: the block of type
    // 2 (positions) comes before that of type 0 (rotations).
    EXPECT_EQ(a.key_sets[0].type, scene::xfile::position_key);
    ASSERT_EQ(a.key_sets[0].keys.size(), 2u);
    // The second key reads "10; 3; 10.0, 0.0, 0.0": time 10, a count of 3, then the values. The
    // count itself is not stored among the values.
    EXPECT_FLOAT_EQ(a.key_sets[0].keys[1].time, 10.0f);
    EXPECT_FLOAT_EQ(a.key_sets[0].keys[1].values[0], 10.0f);
    EXPECT_EQ(a.key_sets[1].type, scene::xfile::rotation_key);
}

// Tests the tokenizer apart from the parser. The text has no spaces between tokens, so the
// delimiters alone must end a name or a number, and the comment gives no token, though its newline
// still counts as a line.
TEST(XFileReader, TokenizerSplitsGluedDelimitersAndKeepsLines) {
    std::vector<scene::xfile::Token> t;
    ASSERT_EQ(scene::xfile::tokenize("a{1.5e2;-3,\"s\\\\x\"}# c\n<g>\nb", 1, "t", t), scene::ok);
    using K = scene::xfile::TokenKind;
    std::vector<K> kinds;
    for (auto& k : t) kinds.push_back(k.kind);
    EXPECT_EQ(kinds, (std::vector<K>{K::name, K::open, K::number, K::semicolon, K::number, K::comma, K::string,
                                     K::close, K::guid, K::name}));
    EXPECT_DOUBLE_EQ(t[2].number, 150.0);
    // The minus sign belongs to the number and is not a token of its own.
    EXPECT_DOUBLE_EQ(t[4].number, -3.0);
    // Both backslashes are still there at this stage. Folding them is left to the parser, as the
    // texture name in the test above shows.
    EXPECT_EQ(t[6].text, "s\\\\x");
    // One newline comes before <g> and two before b, so lines count from 1.
    EXPECT_EQ(t[8].line, 2u);
    EXPECT_EQ(t[9].line, 3u);
}

struct BadFile {
    const char* what;
    std::string text;
    const char* message;  // part of last_error()
};

// Adds nothing to the base class; it exists to carry one BadFile into each run of the test below.
class XFileReaderBad : public ::testing::TestWithParam<BadFile> {};

TEST_P(XFileReaderBad, FailsWithTheFileAndAReason) {
    const BadFile& c = GetParam();
    File f;
    // Without this, a message left by an earlier case could satisfy the searches below.
    scene::clear_last_error();
    EXPECT_EQ(parse(c.text, "bad.x", f), scene::err::bad_file) << c.what;
    EXPECT_NE(scene::last_error().find("bad.x"), std::string::npos) << scene::last_error();
    EXPECT_NE(scene::last_error().find(c.message), std::string::npos) << scene::last_error();
    // A failed parse must hand back no partial result, even when the error comes late, as with a
    // mesh whose vertices and faces were already read.
    EXPECT_TRUE(f.meshes.empty() && f.frames.empty());
}

const std::string head = "xof 0302txt 0032\n";

// Builds n nested frames with as many closing braces as opening ones, so that depth is the only
// thing left to object to.
std::string deep_frames(int n) {
    std::string s = head;
    for (int i = 0; i < n; ++i) s += "Frame {";
    for (int i = 0; i < n; ++i) s += "}";
    return s;
}

// Several cases sit on a limit. With 3 vertices the valid indices are 0 to 2, so 3 is refused.
// 1e39 fits a double but not a float (about 3.4e38), and gets the range message; 1e999 does not
// even fit a double, so it fails earlier as "expected a normal". The count 4000000000 is weighed
// against the text that remains. An object left open is reported at the line where it began, not
// at the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, XFileReaderBad,
    ::testing::Values(
        BadFile{"empty", "", "no 'xof ' header"},
        BadFile{"binary", "xof 0302bin 0032\x01\x02", "binary .X files are not read"},
        BadFile{"compressed", "xof 0303tzip0032MSCF", "compressed .X files are not read"},
        BadFile{"old version", "xof 0201txt 0032\n", "version 0201"},
        BadFile{"cut inside a mesh", head + "Mesh {\n 3;\n 0;0;0;,\n 1;0;0;", "bad.x:5: expected a vertex coordinate, found the end"},
        BadFile{"face index out of range", head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }", "uses vertex 3 of 3"},
        BadFile{"face of two vertices", head + "Mesh { 2; 0;0;0;, 1;0;0;; 1; 2;0,1;; }", "fewer than 3 vertices"},
        BadFile{"normal count mismatch",
                head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshNormals { 1; 0;1;0;; 2; 3;0,0,0;, 3;0,0,0;; } }",
                "the normals give 2 faces"},
        BadFile{"string not closed", head + "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"a.bmp; } }",
                "string not closed"},
        BadFile{"object not closed", head + "Frame a {\n Frame b {\n }\n", "bad.x:2: Frame not closed"},
        BadFile{"stray close", head + "}", "expected a template or a data object"},
        BadFile{"huge count", head + "Mesh { 4000000000; 0;0;0;; }", "larger than the rest of the file"},
        BadFile{"negative count", head + "Mesh { -3; }", "not a whole number"},
        BadFile{"key with wrong value count", head + "Animation { AnimationKey { 2; 1; 0; 4; 1,2,3,4;;; } }",
                "has 4 values, not 3"},
        BadFile{"unknown material reference",
                head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Nowhere } } }",
                "unknown material 'Nowhere'"},
        BadFile{"material list short of materials",
                head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 2; 1; 1;; } }",
                "names 2 materials but gives 0"},
        BadFile{"frames nested too deeply", deep_frames(300), "nested too deeply"},
        BadFile{"coordinate past a float", head + "Mesh {\n 3;\n 0;0;0;, 1e39;0;0;, 0;1;0;; 1; 3;0,1,2;; }",
                "bad.x:4: a vertex coordinate is beyond the range of a float"},
        BadFile{"normal past a double", head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshNormals { 1; 0;1e999;0;; 1; 3;0,0,0;; } }",
                "expected a normal"}));

// Cutting a good file anywhere, or scrambling some of its bytes, gives ok or
// bad_file: never a crash or a read past the text (the sanitizer build checks
// the latter).
TEST(XFileReaderFuzz, CutAnywhere) {
    std::string text = quirky_file;
    // The bound is inclusive, so the run starts with an empty text and ends with the whole file.
    for (size_t n = 0; n <= text.size(); ++n) {
        std::string cut = text.substr(0, n);  // its own buffer, so overreads are caught
        File f;
        scene::Result r = parse(cut, "cut.x", f);
        ASSERT_TRUE(r == scene::ok || r == scene::err::bad_file) << n;
    }
}

TEST(XFileReaderFuzz, ScrambledBytes) {
    // The seed is fixed and the output of mt19937 is set by the standard, so a failing round
    // number leads back to the same text.
    std::mt19937 random(1234);
    const std::string alphabet = "{};,\"<>#/0123456789.-eE abcMeshFrame\n\\";
    std::string text = quirky_file;
    for (int round = 0; round < 3000; ++round) {
        // Each round starts from the good file, so damage does not build up from one round to the
        // next.
        std::string s = text;
        int changes = 1 + int(random() % 8);
        for (int k = 0; k < changes; ++k) {
            // The first 16 characters, "xof 0302txt 0064", are left alone; damage there could end
            // the parse at the header and leave the body untested. At most 8 edits remove 5
            // characters each, 40 in all, so the text stays far longer than 16 and the modulo
            // never divides by zero.
            size_t at = 16 + random() % (s.size() - 16);
            switch (random() % 3) {
                case 0: s[at] = alphabet[random() % alphabet.size()]; break;
                // Near the end fewer characters may be left than asked for; erase then stops at
                // the end of the string.
                case 1: s.erase(at, 1 + random() % 5); break;
                default: s.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            }
        }
        File f;
        scene::Result r = parse(s, "scrambled.x", f);
        ASSERT_TRUE(r == scene::ok || r == scene::err::bad_file) << round;
    }
}

TEST(XFileReader, AFolderOrAnOversizedFileIsToldAsSuch) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kelvara_xfile_" + std::to_string(::getpid()));
    // This makes a directory whose name ends in .x, so the path exists but has no contents to read
    // as a file.
    fs::create_directories(dir / "folder.x");
    {
        // The inner block closes the stream, so the whole file is on disk before it is read.
        std::ofstream big(dir / "big.x", std::ios::binary);
        big << head;
        const std::string block(1 << 20, ' ');
        // 33 blocks of 1 MiB plus the header pass the 32 MiB limit. The header is valid and the
        // rest is blank, so size is what sets this file apart.
        for (int i = 0; i < 33; ++i) big << block;
    }
    const struct {
        const char* file;
        const char* said;
    } cases[] = {{"folder.x", "cannot be read"}, {"big.x", "is larger than 32 MiB"}};
    for (const auto& c : cases) {
        File f;
        scene::clear_last_error();
        EXPECT_EQ(scene::xfile::read_file((dir / c.file).c_str(), f), scene::err::bad_file) << c.file;
        EXPECT_NE(scene::last_error().find(c.file), std::string::npos) << scene::last_error();
        EXPECT_NE(scene::last_error().find(c.said), std::string::npos) << scene::last_error();
    }
    // The loop uses EXPECT and not ASSERT, so this clean-up is reached even when a case fails.
    fs::remove_all(dir);
}

// A missing file has its own result code, unlike the folder above, which exists but gives
// bad_file. The message shows the path with its backslashes turned into forward slashes.
TEST(XFileReader, MissingFileIsFileNotFound) {
    File f;
    EXPECT_EQ(scene::xfile::read_file("no\\such\\file.x", f), scene::err::file_not_found);
    EXPECT_NE(scene::last_error().find("no/such/file.x"), std::string::npos);
}

}  // namespace
