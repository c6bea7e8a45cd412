// Whole-program runs of the game on the headless backend: exit status, the
// trace, scripted keys, the remote control and bad command lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::Lines;
using e2e::Outcome;
using e2e::Slurp;

// The integer value of "key": in a trace line.
long Field(const std::string& line, const std::string& key) {
    // The quotes and colon belong to the search, so a short key such as "t" does not match inside
    // a longer one. The value starts key.size() + 3 characters on: "flip" with its quotes and
    // colon takes 7. An absent key gives -999999, which no test expects as a value.
    auto at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return -999999;
    return std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}
double Field_Double(const std::string& line, const std::string& key) {
    // Works like Field, but an absent key gives -1.0, well away from the positive steps the tests
    // expect.
    auto at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1.0 : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

class GameRun : public e2e::Scratch_Test {
protected:
    GameRun() : Scratch_Test("kelvara_e2e_") {}

    // Runs the game with `env` put before the program, for variable settings or an env command,
    // and `stdin_text` as its input. The input file is written on every call, even when empty, so
    // text from an earlier call is not read again.
    Outcome Game(const std::string& args, const std::string& env = "", const std::string& stdin_text = "") {
        std::string in = (dir / "stdin").string();
        std::ofstream(in) << stdin_text;
        return Run(env + " " KELVARA_BINARY_DIR "/kelvara " + args, in);
    }
    // The fixed clock moves 20 ms a frame, so script times and step sizes come out the same on a
    // slow or a fast machine.
    std::string Headless(const std::string& more) {
        return "--headless --fixed-clock 20 --data " KELVARA_BINARY_DIR "/data " + more;
    }
};

TEST_F(GameRun, FramesRunOutIsANormalEnd) {
    Outcome r = Game(Headless("--frames 100 --trace " + (dir / "t.jsonl").string()));
    EXPECT_EQ(r.status, 0) << r.err;
    auto lines = Lines(Slurp(dir / "t.jsonl"));
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(Field(lines[0], "flip"), 1);
    EXPECT_EQ(Field(lines[0], "Game_Mode"), 0);
    // A hundred frames have 99 gaps between them, 1980 ms in all.
    EXPECT_EQ(Field(lines[99], "t") - Field(lines[0], "t"), 99 * 20);
}

TEST_F(GameRun, KeysWalkFromTheMenuThroughARaceToTheEnd) {
    // The countdown of stunt_1 ends about five seconds in; Escape then ends the race.
    std::ofstream(dir / "keys") << "# menu -> race -> game over -> exit screen -> quit\n"
                                   "100 tap RETURN\n"
                                   "400 tap RETURN\n"
                                   "7000 tap ESCAPE\n"
                                   "8000 tap N\n"
                                   "9000 tap ESCAPE\n";
    // 1500 frames at 20 ms last 30000 ms, far beyond the last key at 9000, so a shorter trace
    // means that the keys ended the game.
    Outcome r = Game(Headless("--frames 1500 --keys " + (dir / "keys").string() + " --trace " +
                              (dir / "t.jsonl").string()));
    EXPECT_EQ(r.status, 0) << r.err;
    auto lines = Lines(Slurp(dir / "t.jsonl"));
    ASSERT_LT(lines.size(), 1500u);  // ended by the player, not by the frame limit
    std::vector<long> modes;
    // Keeps a mode only when it differs from the one before: 0, 0, 1, 1, 100 becomes 0, 1, 100. A
    // return to an earlier mode would be listed again and fail the comparison.
    for (const auto& l : lines) {
        long m = Field(l, "Game_Mode");
        if (modes.empty() || modes.back() != m) modes.push_back(m);
    }
    EXPECT_EQ(modes, (std::vector<long>{0, 1, 100, 101}));  // quitting draws no frame
}

// The line of the frame cycle pass that ran with Race_Frame_Count at `count`
// (the trace line is written at the flip, before the pass counts itself).
const std::string* Line_Of_Count(const std::vector<std::string>& lines, long count) {
    // Returns the first match, or null when there is none. The pointer is into `lines`, so it
    // holds only while that vector lives unchanged. The mode test passes over lines with the same
    // count outside mode 3.
    for (const auto& l : lines)
        if (Field(l, "Game_Mode") == 3 && Field(l, "Race_Frame_Count") == count) return &l;
    return nullptr;
}

TEST_F(GameRun, EventFromTheCommandLineMeasuresItsSteps) {
    Outcome r = Game(Headless("--event 3 --racer 2 --frames 120 --trace " + (dir / "t.jsonl").string()));
    EXPECT_EQ(r.status, 0) << r.err;
    auto lines = Lines(Slurp(dir / "t.jsonl"));
    ASSERT_EQ(lines.size(), 120u);
    const std::string* first_race = nullptr;
    for (const auto& l : lines)
        if (Field(l, "Game_Mode") == 3) {
            first_race = &l;
            break;
        }
    ASSERT_NE(first_race, nullptr);
    // First race frame: clamped to 200 ms; warm-up at 20 ms a frame; then one
    // window of five frames (100 ms), then single frames.
    EXPECT_NEAR(Field_Double(*first_race, "Frame_Step"), 2.6, 1e-6);
    // The steps follow the time at 0.013 a millisecond: 20 ms gives 0.26, and the clamped 200 ms
    // above gives 2.6. Counts 34 and 36 lie on either side of the window, so a window one frame
    // early or late fails.
    for (long count : {10L, 30L, 31L, 34L, 36L, 40L}) {
        const std::string* l = Line_Of_Count(lines, count);
        ASSERT_NE(l, nullptr) << count;
        EXPECT_NEAR(Field_Double(*l, "Frame_Step"), 0.26, 1e-6) << count;
    }
    // The five-frame window shows at count 35: 5 times 20 ms is 100 ms, and 100 times 0.013 is
    // 1.3.
    const std::string* window = Line_Of_Count(lines, 35);
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(Field_Double(*window, "Frame_Step"), 1.3, 1e-6);
}

TEST_F(GameRun, RemoteControlInLockstep) {
    // Each "next" lets one frame run, and the tap sent between two of them reaches the game before
    // the following frame. The unknown word comes before the last "next" to show that the game
    // goes on after it.
    Outcome r = Game(Headless("--control stdio"), "", "next\nnext\ntap RETURN\nnext\nnext\nbogus\nnext\n");
    EXPECT_EQ(r.status, 0) << r.err;
    auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 6u);  // five answered frames, then the end of input ends the game
    EXPECT_EQ(Field(lines[0], "Game_Mode"), 0);
    EXPECT_EQ(Field(lines.back(), "Menu_Page"), 2);  // Enter on the main page: the event page
    // The unknown command is reported on the error output, while the exit status stays 0 and the
    // answers on standard output are undisturbed.
    EXPECT_NE(r.err.find("bogus"), std::string::npos);
}

TEST_F(GameRun, BadCommandLinesAndInputsFailClearly) {
    struct Case {
        std::string args;
        std::string env;
        int status;
        std::string message;
    };
    std::ofstream(dir / "badkeys") << "100 tap RETURN\n200 press SPACE\n";
    // Status 2 is for arguments and input files that are refused, status 1 for a display that
    // cannot be opened. That last case unsets both display variables and forces the x11 driver, so
    // it fails on a desktop as well.
    const Case cases[] = {
        {"--bogus", "", 2, "unknown option '--bogus'"},
        {"--frames", "", 2, "--frames needs"},
        {"--event 7", "", 2, "--event needs an event item from 1 to 6"},
        {"--racer 3", "", 2, "--racer needs"},
        {"--render-threads 0", "", 2, "--render-threads needs a number of threads from 1 to 8"},
        {"--render-threads many", "", 2, "--render-threads needs a number of threads from 1 to 8"},
        {"--screenshot 5", "", 2, "--screenshot needs N:FILE.png"},
        {"--headless --data /no/such/folder", "", 2, "'/no/such/folder' does not exist"},
        {"--headless --keys " + (dir / "badkeys").string(), "", 2, "line 2"},
        {"--headless --keys /no/such/keys", "", 2, "cannot read the key script"},
        {"--frames 5 --data " KELVARA_BINARY_DIR "/data", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", 1,
         "no display available"},
    };
    for (const Case& c : cases) {
        Outcome r = Game(c.args, c.env);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST_F(GameRun, ARaceLooksTheSameDrawnByOneThreadOrSeveral) {
    std::string pictures[2];
    int k = 0;
    for (const char* threads : {"1", "3"}) {
        std::filesystem::path shot = dir / (std::string("race_") + threads + ".png");
        // The picture is taken at 190, before the run ends at 200 frames.
        Outcome r = Game(Headless("--event 1 --racer 0 --frames 200 --render-threads " + std::string(threads) +
                                  " --screenshot 190:" + shot.string()));
        ASSERT_EQ(r.status, 0) << r.err;
        pictures[k++] = Slurp(shot);
    }
    // Without this, two empty pictures would compare equal and the test would pass on nothing.
    ASSERT_GT(pictures[0].size(), 10000u);
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing the bytes of both files.
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the race frame differs between one and three threads";
}

TEST_F(GameRun, HelpAndVersion) {
    Outcome r = Game("--help");
    EXPECT_EQ(r.status, 0);
    // Looks only for the option names; the wording beside them is not compared here.
    for (const char* opt : {"--window", "--headless", "--data", "--fixed-clock", "--frames", "--keys", "--screenshot",
                            "--trace", "--control", "--event", "--racer", "--software-3d", "--render-threads", "--no-sound",
                            "--no-joystick"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
    r = Game("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("kelvara"), std::string::npos);
}

}  // namespace
