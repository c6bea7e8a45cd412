// kelvara-flythrough on the generated data: the profile of the racer path,
// a picture every 5000 units of arc that shows a scene (not one flat colour),
// and bad input refused with one line and exit status 2.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::Lines;
using e2e::Outcome;
using e2e::Slurp;

// getline yields nothing after a final comma, so an empty last column would be lost; the check at
// the end puts it back. "a,b," gives "a", "b" and "", three fields. An empty line gives none. The
// first profile row, whose step is empty, depends on this to count seven fields.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::stringstream in(line);
    for (std::string v; std::getline(in, v, ',');) f.push_back(v);
    if (!line.empty() && line.back() == ',') f.push_back("");
    return f;
}

// Distinct colours of a PNG, or -1 when it cannot be read.
int Colours(const fs::path& file) {
    // libpng wants the struct zeroed and its version set before the read begins.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return -1;
    // The format has to be chosen before the buffer is sized, as PNG_IMAGE_SIZE works from it:
    // three bytes a pixel, so 640 by 480 needs 921600 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
    // A picture of another size counts as a failure too. Fly is given no size for these pictures,
    // so this is the program's default.
    if (image.width != 640 || image.height != 480) return -1;
    std::set<uint32_t> seen;
    // Packs each pixel into one number so that the set can compare colours whole: red 1, green 2,
    // blue 3 becomes 66051.
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) seen.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    return static_cast<int>(seen.size());
}

class Flythrough : public e2e::Scratch_Test {
protected:
    Flythrough() : Scratch_Test("kelvara_fly_") {}
    void SetUp() override {
        Scratch_Test::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a program that was not
        // built is reported here and not as a puzzling exit status.
        ASSERT_TRUE(fs::exists(KELVARA_BINARY_DIR "/kelvara-flythrough"));
    }

    Outcome Fly(const std::string& args) { return Run(KELVARA_BINARY_DIR "/kelvara-flythrough " + args); }
};

TEST_F(Flythrough, ProfileAndPicturesAlongStunt1) {
    const fs::path pictures = dir / "fly", profile = dir / "profile.csv";
    Outcome r = Fly("--data " KELVARA_BINARY_DIR "/data --course stunt_1 --every 5000 --out " + pictures.string() +
                    " --profile " + profile.string());
    ASSERT_EQ(r.status, 0) << r.err;

    // One CSV row per path point, arc growing, x and z as the path file has them.
    auto rows = Lines(Slurp(profile));
    // The header and at least two points; the code below reads rows[1] without asking again.
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0], "index,arc,x,z,path_y,ground_y,step");
    // Starts below zero so that the first arc, 0.00, passes. Equal neighbours pass as well, only a
    // falling arc fails.
    double last_arc = -1.0;
    for (size_t i = 1; i < rows.size(); ++i) {
        auto f = Fields(rows[i]);
        // Stops the test before a short row is indexed.
        ASSERT_EQ(f.size(), 7u) << rows[i];
        EXPECT_EQ(std::stol(f[0]), static_cast<long>(i - 1));
        const double arc = std::stod(f[1]);
        EXPECT_GE(arc, last_arc) << rows[i];
        last_arc = arc;
    }
    auto first = Fields(rows[1]);
    // Compared as text, which also pins the two decimals.
    EXPECT_EQ(first[1], "0.00");
    EXPECT_FALSE(first[5].empty()) << "the computer racers start on ground";
    EXPECT_TRUE(first[6].empty()) << "no step before the first point";
    auto path = Lines(Slurp(KELVARA_BINARY_DIR "/data/stunt_1/vue/t9_01.vue"));
    // The first line of the path file is skipped as its header; the first point is on the second.
    ASSERT_GT(path.size(), 1u);
    std::istringstream p1(path[1]);
    double label, x, z;
    p1 >> label >> x >> z;
    // Compared as numbers with a tolerance, since the two files need not print the same digits.
    EXPECT_NEAR(std::stod(first[2]), x, 0.01);
    EXPECT_NEAR(std::stod(first[3]), z, 0.01);

    // The summary names the three rings.
    for (int k = 1; k <= 3; ++k) EXPECT_NE(r.out.find("# ring " + std::to_string(k) + ": "), std::string::npos);

    // stunt_1_00000.png, stunt_1_05000.png, ... up to the path's length.
    const long expected = static_cast<long>(std::floor(last_arc / 5000.0)) + 1;
    // The expected number comes from the arc in the last profile row: 12000 gives floor(2.4) + 1 =
    // 3 pictures, at 0, 5000 and 10000. Counting the folder finds surplus pictures, the loop after
    // it finds wrongly named ones.
    long found = 0;
    for (const auto& e : fs::directory_iterator(pictures)) found += e.path().extension() == ".png";
    EXPECT_EQ(found, expected);
    for (long k = 0; k < expected; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "stunt_1_%05ld.png", k * 5000);
        // Colours returns -1 for a picture that is absent, unreadable or of the wrong size, so
        // this one bound catches those as well as a flat image.
        EXPECT_GT(Colours(pictures / name), 50) << name << " is missing or shows next to nothing";
    }
    // Each picture could pass the colour count and still show the same view; differing bytes show
    // that the view changes along the path.
    EXPECT_NE(Slurp(pictures / "stunt_1_00000.png"), Slurp(pictures / "stunt_1_05000.png"));
}

TEST_F(Flythrough, BadInputIsOneLineAndStatus2) {
    // A data folder whose stunt_1 path has a token longer than the reader takes.
    const fs::path data = dir / "data";
    fs::create_directories(data / "stunt_1" / "vue");
    // stunt_2 exists but stays empty, so the course is known and only its path file is absent.
    fs::create_directories(data / "stunt_2");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it.
    std::ofstream(data / "stunt_1" / "vue" / "t9_01.vue") << "A 1 2 3\n0 " << std::string(60, '7')
                                                            << " 2 3 4 5 6 0 0 0 0\n";
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--data " + (dir / "none").string() + " --course stunt_1", "no data folder"},
        {"--data " + data.string() + " --course stunt_9", "unknown course"},
        {"--data " + data.string() + " --course stunt_2", "cannot read the path"},
        {"--data " + data.string() + " --course stunt_1", "longer than"},
        {"--data " + data.string() + " --course stunt_1 --path 5", "bad value for --path"},
        {"--data " + data.string() + " --course stunt_1 --size 640", "bad value for --size"},
        {"--data " + data.string() + " --course stunt_1 --every", "needs a value"},
        {"--course stunt_1", "--data DIR and --course NAME are needed"},
    };
    // The output option comes before the case's own arguments, so that a trailing --every really
    // is last and has no value to take. The --path and --size cases use the folder with the
    // overlong token, so their messages also show that options are checked before the path is
    // read.
    for (const Case& c : cases) {
        Outcome r = Fly("--out " + (dir / "fly").string() + " " + c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(Lines(r.err).size(), 1u) << c.args << "\n" << r.err;
        // A refusal must come before the output folder is made.
        EXPECT_FALSE(fs::exists(dir / "fly")) << c.args;
    }
}

TEST_F(Flythrough, ACourseThatCannotBeBuiltIsStatus1WithTheFailure) {
    // The generated data with one ground section of stunt_1 missing.
    const fs::path gen = KELVARA_BINARY_DIR "/data", data = dir / "data";
    fs::create_directories(data / "stunt_1");
    for (const auto& e : fs::directory_iterator(gen)) {
        // stunt_1 is left out here because it is a real folder in the scratch data; linking it
        // whole would bring the absent section back. Links leave the generated data untouched.
        if (e.path().filename() != "stunt_1") fs::create_symlink(e.path(), data / e.path().filename());
    }
    for (const auto& e : fs::directory_iterator(gen / "stunt_1")) {
        if (e.path().filename() != "t9sa2m05.X") fs::create_symlink(e.path(), data / "stunt_1" / e.path().filename());
    }
    Outcome r = Fly("--data " + data.string() + " --course stunt_1 --every 5000 --out " + (dir / "fly").string() +
                    " --profile " + (dir / "p.csv").string());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("stunt_1/t9sa2m05.X"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the course stunt_1 could not be built"), std::string::npos) << r.err;
    // Unlike a refused command line, this failure comes after the output folder is made: is_empty
    // would throw if it did not exist. No picture may be in it.
    EXPECT_TRUE(fs::is_empty(dir / "fly"));
}

}  // namespace
