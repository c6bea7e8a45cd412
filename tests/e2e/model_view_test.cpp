// kelvara-view renders generated models into PNG files: a posed racer differs
// between two animation times, and a bad file is refused with a message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/program_run.h"

namespace {

namespace fs = std::filesystem;

using e2e::Slurp;

// Runs the viewer through the shell and judges it by its exit status and the files it leaves. The
// test renders one racer at two animation times, compares the bytes of the pictures, then passes a
// broken model and an empty command line. Program output is thrown away, so a failure shows only
// as a status, with -1 for an abnormal end.
int View(const std::string& args) {
    std::string cmd = KELVARA_BINARY_DIR "/kelvara-view " + args + " >/dev/null 2>&1";
    int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(ModelView, PosesAndBadFiles) {
    fs::path dir = fs::temp_directory_path() / ("kelvara_view_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string racer = KELVARA_BINARY_DIR "/data/stunt_1/skier_1o.X";
    ASSERT_TRUE(fs::exists(racer));
    ASSERT_EQ(View(racer + " --time 60 --target 0,1,0 --distance 5 --out " + (dir / "a.png").string()), 0);
    ASSERT_EQ(View(racer + " --time 200 --target 0,1,0 --distance 5 --out " + (dir / "b.png").string()), 0);
    std::string a = Slurp(dir / "a.png"), b = Slurp(dir / "b.png");
    EXPECT_EQ(a.substr(1, 3), "PNG");
    EXPECT_NE(a, b);

    // The mesh promises three vertices, but the text ends after the first.
    std::ofstream(dir / "bad.x") << "xof 0302txt 0032\nMesh {\n 3;\n 0;0;0;,\n";
    EXPECT_NE(View((dir / "bad.x").string() + " --out " + (dir / "c.png").string()), 0);
    EXPECT_FALSE(fs::exists(dir / "c.png"));
    EXPECT_EQ(View(""), 2);
    fs::remove_all(dir);
}

}  // namespace
