// The whole data folder: generated twice it is byte-identical, it passes the
// folder check, and the check catches each kind of broken file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "bytes.h"
#include "generate.h"

using namespace assetgen;
namespace fs = std::filesystem;

namespace {
// Returns a path built from the system's temporary folder, the given name and the test run's seed.
// The same name and seed give the same path again, so whatever stands there is deleted first.
// Nothing is created here.
fs::path temp_folder(const char* name) {
    fs::path p = fs::temp_directory_path() / (std::string("kelvara-assetgen-test-") + name + "-" +
                                              std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(p);
    return p;
}

// Keys are paths relative to the root with forward slashes, so folders generated in different
// places can be compared name by name. Indexing the map makes the entry before the read fills it,
// so the number of entries is the number of regular files; directories are passed over.
std::map<std::string, Bytes> read_all(const fs::path& root) {
    std::map<std::string, Bytes> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) read_file(e.path(), files[fs::relative(e.path(), root).generic_string()]);
    return files;
}

// The tests of this fixture share one generated folder, so a test that changes a file has to put
// it back before it ends.
class DataFolder : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The outcome is stored rather than asserted
    // here, which is why the tests begin by asserting generated_.
    static void SetUpTestSuite() {
        dir_ = new fs::path(temp_folder("a"));
        Output out(*dir_);
        generated_ = generate_all(out, KELVARA_TEST_FONT_DIR);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir_);
        delete dir_;
    }
    // Static because the suite's set-up and tear-down are static and the folder outlives any
    // single test object.
    static fs::path* dir_;
    static bool generated_;
};
fs::path* DataFolder::dir_ = nullptr;
bool DataFolder::generated_ = false;

// Replaces a file's bytes for the length of one check, then puts them back.
class Tamper {
public:
    // The original bytes are read before anything is written, and the change is made on a copy, so
    // original_ stays fit to be written back.
    Tamper(fs::path file, const std::function<void(Bytes&)>& change) : file_(std::move(file)) {
        had_ = read_file(file_, original_);
        Bytes changed = original_;
        change(changed);
        write_file(file_, changed);
    }
    ~Tamper() {
        // If the first read failed there is nothing to restore, and writing the empty original_
        // would leave an empty file as though it were the real one.
        if (had_) write_file(file_, original_);
    }

private:
    fs::path file_;
    Bytes original_;
    bool had_;
};
}  // namespace

TEST_F(DataFolder, PassesTheCheck) {
    ASSERT_TRUE(generated_);
    EXPECT_EQ(check_folder(*dir_), 0);
}

TEST_F(DataFolder, SameSourceGivesTheSameBytes) {
    ASSERT_TRUE(generated_);
    fs::path other = temp_folder("b");
    Output out(other);
    ASSERT_TRUE(generate_all(out, KELVARA_TEST_FONT_DIR));
    // Both folders are held in memory, so the second can be deleted before the comparisons, any of
    // which may end the test early.
    std::map<std::string, Bytes> a = read_all(*dir_), b = read_all(other);
    fs::remove_all(other);
    // With equal counts, finding every name of the first run in the second also proves that the
    // second has no extra files, so one loop is enough.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        auto it = b.find(name);
        ASSERT_NE(it, b.end()) << name << " missing from the second run";
        EXPECT_TRUE(bytes == it->second) << name << " differs between runs";
    }
}

TEST_F(DataFolder, CheckFindsEachKindOfBrokenFile) {
    ASSERT_TRUE(generated_);
    auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    // The declared count, 1501, has to match the number of faces the loop appends, otherwise the
    // file would be malformed and the row would no longer test the face limit. The gate text below
    // pairs 11 with 11 in the same way.
    std::string many_faces = "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1501;";
    for (int i = 0; i < 1501; ++i) many_faces += " 3;0,1,2;";
    many_faces += "; }\n";
    std::string gate_faces = "xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;0;1;; 11;";
    for (int i = 0; i < 11; ++i) gate_faces += " 3;0,1,2;";
    gate_faces += "; }\n";
    // Four header tokens, then eleven tokens a line, so the lines are well formed and it is their
    // number, 4001, that is tested.
    std::string long_path = "h h h h\n";
    for (int i = 0; i < 4001; ++i) long_path += "0 1 2 3 4 5 6 0 0 0 0\n";
    std::string many_trees;
    for (int i = 0; i < 600; ++i) many_trees += "1 0 1 100\n";
    struct Case {
        const char* what;
        const char* file;
        // Edits the file's bytes in place. It is null in the row that puts a folder where the file
        // was, and calling an empty std::function throws, so that row must not reach Tamper.
        std::function<void(Bytes&)> change;
    };
    // The binary rows cut, extend or overwrite bytes of the real file and leave the rest as
    // generated; byte 28 of a bitmap, for example, is the low byte of its bits per pixel. The text
    // rows replace the whole file.
    const Case cases[] = {
        {"truncated sound", "audio/wx.WAV", [](Bytes& b) { b.resize(b.size() - 10); }},
        {"sound without a header", "stunt_1/go_97.WAV", [](Bytes& b) { b.resize(20); }},
        {"race palette too short", "stunt_1/xs_sr1.col", [](Bytes& b) { b.pop_back(); }},
        {"menu bitmap not 8-bit", "menu/help.bmp", [](Bytes& b) { b[28] = 24; }},
        {"sprite bank claims more images", "menu/so.dpx", [](Bytes& b) { b[768] = 200; }},
        {"sprite bank short of buttons", "menu/menu_1.dpx", [](Bytes& b) { b[768] = 100; b[769] = 0; }},
        {"panorama truncated", "stunt_1/bgn_1.tga", [](Bytes& b) { b.resize(b.size() - 2); }},
        {"racer picture wrong size", "stunt_1/textures/sb2_0007.tga", [](Bytes& b) { b.resize(b.size() + 2); }},
        {"texture a mesh names is missing", "stunt_1/textures/pine_1.bmp", [](Bytes& b) { b.clear(); }},
        {"ground block over the face limit", "speed_1/t3sa2m07.X", [&](Bytes& b) { b = text(many_faces); }},
        {"gate block over its ten faces", "slalom_1/t8_m_12.X", [&](Bytes& b) { b = text(gate_faces); }},
        {"jumps file names a texture", "tunnel_1/xs_t5_j.X",
         [&](Bytes& b) {
             b = text("xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; "
                      "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"snow_1.bmp\"; } } } }\n");
         }},
        {"racer model without poses", "stunt_2/sb3_o.X",
         [&](Bytes& b) { b = text("xof 0302txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1; 3;0,1,2;; }\n"); }},
        {"malformed mesh", "stunt_1/STRT_GO.X", [](Bytes& b) { b.resize(b.size() / 2); }},
        {"path over its capacity", "speed_1/vue/sp1_o3.vue", [&](Bytes& b) { b = text(long_path); }},
        {"path line short of tokens", "slalom_1/vue/sl1_o2.vue", [&](Bytes& b) { b = text("h h h h\n1 2 3\n"); }},
        {"too many trees", "tunnel_1/t5_pines.spr", [&](Bytes& b) { b = text(many_trees); }},
        {"path point with no ground under it", "stunt_2/vue/st2_o4.vue",
         [&](Bytes& b) { b = text("h h h h\n0 -90000 -90000 2 -90000 -90010 2 0 0 0 0\n"); }},
        {"tree with no ground under it", "stunt_1/t9_decid.spr", [&](Bytes& b) { b = text("-90000 0 -90000 100\n"); }},
        {"vertical ground face", "slalom_1/t8sa2m05.X",
         [&](Bytes& b) { b = text("xof 0302txt 0032\nMesh { 3; 0;0;0;, 0;5;0;, 5;0;0;; 1; 3;0,1,2;; }\n"); }},
        {"wall face lying level", "tunnel_1/t5_ca_23.X",
         [&](Bytes& b) { b = text("xof 0302txt 0032\nMesh { 3; 0;0;0;, 0;0;5;, 5;0;0;; 1; 3;0,1,2;; }\n"); }},
        {"placement without its last line break", "slalom_1/t8_gates.spr", [](Bytes& b) { b.pop_back(); }},
        {"a folder in its place", "menu/so.dpx", nullptr},
    };
    for (const Case& c : cases) {
        fs::path file = *dir_ / c.file;
        ASSERT_TRUE(fs::exists(file)) << c.file;
        // These two rows are recognised by their wording. If the text in the table changed without
        // this line, the missing texture would become an empty file and the folder row would call
        // its null change.
        if (std::string(c.what) == "texture a mesh names is missing" || std::string(c.what) == "a folder in its place") {
            Bytes keep;
            read_file(file, keep);
            fs::remove(file);
            if (std::string(c.what) == "a folder in its place") fs::create_directory(file);
            // Standard error is captured because these rows also require the check to name the
            // file at issue, by its path relative to the data folder.
            testing::internal::CaptureStderr();
            EXPECT_GT(check_folder(*dir_), 0) << c.what;
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(c.file), std::string::npos) << c.what << ": " << said;
            // Removes the empty folder, or does nothing where the file was just missing, so that
            // the kept bytes can be written under the same name.
            fs::remove(file);
            write_file(file, keep);
            continue;
        }
        // Lives until the end of this pass of the loop, so the check sees the changed file and the
        // next row starts from the restored one.
        Tamper t(file, c.change);
        EXPECT_GT(check_folder(*dir_), 0) << c.what;
    }
    // and the folder is whole again
    EXPECT_EQ(check_folder(*dir_), 0);
}

// Needs no generated data, so it is a plain test; GoogleTest does not let TEST and TEST_F share a
// suite name, hence the different one.
TEST(DataFolderCheck, MissingFolderFails) {
    EXPECT_GT(check_folder("/nonexistent/kelvara-data"), 0);
}

TEST_F(DataFolder, PanoramasWrapAroundWithoutASeam) {
    ASSERT_TRUE(generated_);
    for (const char* f : {"stunt_1/s166_3ds.tga", "stunt_1/bgn_1.tga", "stunt_2/s166_3ds.tga", "slalom_1/s166_3ds.tga",
                          "tunnel_1/s166_3ds.tga", "speed_1/sp1_bg.tga"}) {
        Bytes b;
        ASSERT_TRUE(read_file(*dir_ / f, b)) << f;
        ASSERT_EQ(b.size(), 18u + 2560 * 350 * 2) << f;
        // Pixels are 16-bit, row after row, behind an 18-byte header: x 1, y 1 is read at 18 + 2 *
        // 2561 = 5140.
        auto px = [&](int x, int y) { return read_u16(b, 18 + 2 * (size_t(y) * 2560 + x)); };
        auto diff = [&](int x0, int x1) {
            // summed channel difference between two columns
            long d = 0;
            for (int y = 0; y < 350; ++y) {
                unsigned a = px(x0, y), c = px(x1, y);
                // Compares the three 5-bit channels and leaves out the top bit. Over 350 rows the
                // sum can reach 3 * 31 * 350 = 32550.
                for (int sh : {0, 5, 10}) d += std::abs(int((a >> sh) & 31) - int((c >> sh) & 31));
            }
            return d;
        };
        long seam = diff(2559, 0);
        // The yardstick is the largest step between neighbouring columns at a quarter, half and
        // three quarters of the width. The seam may be twice that plus 350, one level a row, so a
        // flat picture with an inner step of 0 still has some room.
        long inner = std::max({diff(639, 640), diff(1279, 1280), diff(1919, 1920)});
        EXPECT_LE(seam, inner * 2 + 350) << f << ": the last column does not join the first";
    }
}
