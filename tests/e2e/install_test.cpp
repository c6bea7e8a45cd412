// The game installed the way a player's machine gets it, into a scratch
// DESTDIR under the prefix /usr: the installed program runs from anywhere with
// no data options, the desktop entry, metainfo and manual page pass their
// validators, the icon is there at every size, and uninstall takes away
// exactly what the install put there.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/program_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::Slurp;

const char* const kAppId = "org.kelvara.Kelvara";

// The version CMake's project() declares, as the build recorded it.
std::string Project_Version() {
    std::smatch m;
    std::string cache = Slurp(KELVARA_BINARY_DIR "/CMakeCache.txt");
    return std::regex_search(cache, m, std::regex("CMAKE_PROJECT_VERSION:STATIC=([0-9.]+)")) ? m[1].str() : "";
}

// Every file and folder under `root`: path -> its bytes, or "<folder>".
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root))
        tree[fs::relative(e.path(), root).string()] = e.is_directory() ? "<folder>" : Slurp(e.path());
    return tree;
}

class Install : public e2e::Scratch_Test {
protected:
    Install() : Scratch_Test("kelvara_install_") {}

    fs::path Stage() { return dir / "stage"; }
    fs::path Usr() { return Stage() / "usr"; }

    // `cmake --install` of the build into the stage, as `make install` does.
    void Install_Game() {
        Outcome r = Run("DESTDIR=" + Stage().string() + " cmake --install " KELVARA_BINARY_DIR " --prefix /usr");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    Outcome Uninstall_Game() {
        return Run("make -C " KELVARA_SOURCE_DIR " uninstall PREFIX=/usr DESTDIR=" + Stage().string());
    }
    // Runs a validator, failing with a hint when it is not installed.
    void Validate(const std::string& tool, const std::string& args) {
        ASSERT_EQ(Run("command -v " + tool).status, 0) << tool << " is missing: run scripts/install-deps.sh";
        Outcome r = Run(tool + " " + args);
        EXPECT_EQ(r.status, 0) << tool << " " << args << "\n" << r.out << r.err;
    }
};

TEST_F(Install, InstalledGamePlaysFromAnyFolderWithoutDataOptions) {
    ASSERT_NO_FATAL_FAILURE(Install_Game());
    struct stat st {};
    ASSERT_EQ(stat((Usr() / "bin/kelvara").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXOTH) << "the program is not executable for everyone";
    // the data folder, without the build's stamp or the desktop icons
    EXPECT_TRUE(fs::exists(Usr() / "share/kelvara/menu/help.bmp"));
    EXPECT_TRUE(fs::exists(Usr() / "share/kelvara/fonts/DejaVuSans.ttf"));
    EXPECT_FALSE(fs::exists(Usr() / "share/kelvara/.stamp"));
    EXPECT_FALSE(fs::exists(Usr() / "share/kelvara/icons"));
    EXPECT_TRUE(fs::exists(Usr() / "share/man/man6/kelvara.6"));

    fs::create_directories(dir / "elsewhere");
    const std::string kelvara = (Usr() / "bin/kelvara").string();
    Outcome r = Run("cd " + (dir / "elsewhere").string() + " && env -u KELVARA_DATA " + kelvara +
                    " --headless --frames 50");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere")) << "the game wrote into the folder it was started from";

    std::string version = Project_Version();
    ASSERT_FALSE(version.empty());
    r = Run(kelvara + " --version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "kelvara " + version + "\n");
}

TEST_F(Install, DesktopEntryMetainfoAndManualPassTheirValidators) {
    ASSERT_NO_FATAL_FAILURE(Install_Game());
    const fs::path desktop = Usr() / "share/applications" / (std::string(kAppId) + ".desktop");
    const fs::path metainfo = Usr() / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml");
    const fs::path manual = Usr() / "share/man/man6/kelvara.6";
    Validate("desktop-file-validate", desktop.string());
    // validate-tree also checks the metainfo against the desktop entry it launches
    Validate("appstreamcli", "validate-tree --no-net --strict " + Usr().string());
    Validate("mandoc", "-T lint -W warning " + manual.string());

    // one id, one version, everywhere
    std::string version = Project_Version();
    std::string entry = Slurp(desktop), info = Slurp(metainfo), page = Slurp(manual);
    EXPECT_NE(entry.find("\nExec=kelvara\n"), std::string::npos);
    EXPECT_NE(entry.find(std::string("\nIcon=") + kAppId + "\n"), std::string::npos);
    EXPECT_NE(info.find(std::string("<id>") + kAppId + "</id>"), std::string::npos);
    EXPECT_NE(info.find(std::string("<launchable type=\"desktop-id\">") + kAppId + ".desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(info.find("<release version=\"" + version + "\""), std::string::npos);
    EXPECT_NE(page.find("\"Kelvara " + version + "\""), std::string::npos);
}

// The icon decoded back: each size is what its folder says, transparent
// outside the badge, opaque inside, and shows the red racer on white snow.
TEST_F(Install, IconIsInstalledAtEveryThemeSize) {
    ASSERT_NO_FATAL_FAILURE(Install_Game());
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        std::string dim = std::to_string(size) + "x" + std::to_string(size);
        fs::path file = Usr() / "share/icons/hicolor" / dim / "apps" / (std::string(kAppId) + ".png");
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << file << ": " << image.message;
        image.format = PNG_FORMAT_RGBA;
        std::vector<png_byte> px(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) << file << ": " << image.message;
        ASSERT_EQ(image.width, unsigned(size)) << dim;
        ASSERT_EQ(image.height, unsigned(size)) << dim;
        auto at = [&](int x, int y) { return &px[(size_t(y) * size + x) * 4]; };
        EXPECT_EQ(at(0, 0)[3], 0) << dim << ": corner not transparent";
        EXPECT_EQ(at(size - 1, size - 1)[3], 0) << dim << ": corner not transparent";
        EXPECT_EQ(at(size / 2, size / 2)[3], 255) << dim << ": centre not opaque";
        int red = 0, snow = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const png_byte* p = at(x, y);
                if (p[3] < 255) continue;
                red += p[0] > 180 && p[1] < 90 && p[2] < 90;
                snow += p[0] > 230 && p[1] > 230 && p[2] > 230;
            }
        EXPECT_GT(red, size * size / 50) << dim << ": no racer";
        EXPECT_GT(snow, size * size / 20) << dim << ": no snow";
    }
}

TEST_F(Install, UninstallRemovesExactlyWhatTheInstallMade) {
    // a machine that already has a shared folder with someone else's file in it
    fs::create_directories(Usr() / "share/applications");
    std::ofstream(Usr() / "share/applications/other-game.desktop") << "[Desktop Entry]\n";
    fs::create_directories(Usr() / "bin");
    const auto before = Tree(Stage());

    ASSERT_NO_FATAL_FAILURE(Install_Game());
    // An earlier version's file the new install does not have: listed in the
    // manifest that install left, it must go at uninstall too.
    std::ofstream(Usr() / "share/kelvara/menu/old_page.bmp") << "old";
    std::ofstream(Usr() / "share/kelvara/install_manifest.txt", std::ios::app) << "file share/kelvara/menu/old_page.bmp\n";
    ASSERT_NO_FATAL_FAILURE(Install_Game());
    // a damaged line must not reach outside the prefix
    std::ofstream(dir / "outside") << "keep";
    std::ofstream(Usr() / "share/kelvara/install_manifest.txt", std::ios::app) << "file ../../outside\n";

    Outcome r = Uninstall_Game();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(dir / "outside"));
    const auto after = Tree(Stage());
    for (const auto& [path, content] : after)
        EXPECT_TRUE(before.count(path)) << path << " left behind";
    for (const auto& [path, content] : before) {
        ASSERT_TRUE(after.count(path)) << path << " removed, but the install did not make it";
        EXPECT_EQ(after.at(path), content) << path;
    }

    r = Uninstall_Game();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("No installed Kelvara under"), std::string::npos) << r.err;
}

}  // namespace
