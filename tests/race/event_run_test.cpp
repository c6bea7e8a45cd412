// Whole races of every event with the game program itself: headless, a fixed
// clock of two motion steps per frame, a key script that holds the tuck (and,
// on speed_1 where the time never runs out, gives up with Escape), and the
// trace read back: the phases in order with the countdown's waits, the clock
// running, the racer moving down the course, and the race's end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Trace_Line {
    long t, mode, phase, race_time;
    double x, y, z;
};

long Field(const std::string& line, const std::string& key) {
    const auto at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -999999 : std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}

Trace_Line Parse(const std::string& line) {
    Trace_Line l{Field(line, "t"), Field(line, "Game_Mode"), Field(line, "Mode_Phase"), Field(line, "Race_Time"),
                 0, 0, 0};
    const auto at = line.find("\"pos\":[");
    if (at != std::string::npos) std::sscanf(line.c_str() + at + 7, "%lf,%lf,%lf", &l.x, &l.y, &l.z);
    return l;
}

struct Event_Run {
    int item;
    long mode;
    const char* keys;
};

class Event_Run_Test : public ::testing::TestWithParam<Event_Run> {
protected:
    void SetUp() override {
        if (!fs::exists(KELVARA_BINARY_DIR "/kelvara") || !fs::exists(KELVARA_BINARY_DIR "/data/stunt_1")) {
            GTEST_SKIP() << "build the kelvara and data_folder targets first";
        }
        dir = fs::temp_directory_path() / ("kelvara_race_run_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_P(Event_Run_Test, CountdownRaceAndEnd) {
    const Event_Run& run = GetParam();
    std::ofstream(dir / "keys") << run.keys;
    const fs::path trace = dir / "trace.jsonl";
    const std::string command = std::string(KELVARA_BINARY_DIR "/kelvara --headless --no-sound --data ") +
                                KELVARA_BINARY_DIR "/data --fixed-clock 154 --frames 2500 --event " +
                                std::to_string(run.item) + " --keys " + (dir / "keys").string() + " --trace " +
                                trace.string() + " >" + (dir / "out").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::ifstream in(trace);
    std::vector<Trace_Line> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(Parse(l));
    ASSERT_FALSE(lines.empty());

    // Phases in order, each change stamped with its game time. The first
    // event frame does phase 1's work and leaves phase 2 in its trace line.
    std::vector<long> phases;
    std::vector<long> changed_at;
    long end_mode = 0;
    for (const Trace_Line& l : lines) {
        if (l.mode == run.mode) {
            if (phases.empty() || phases.back() != l.phase) {
                phases.push_back(l.phase);
                changed_at.push_back(l.t);
            }
        } else if (!phases.empty() && (l.mode == 100 || l.mode == 104)) {
            end_mode = l.mode;
            break;
        }
    }
    ASSERT_EQ(phases, (std::vector<long>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NEAR(changed_at[4] - changed_at[3], 3000, 154);  // STR, then RDY
    EXPECT_NEAR(changed_at[5] - changed_at[4], 1000, 154);  // SET
    EXPECT_NEAR(changed_at[6] - changed_at[5], 1000, 154);  // GO
    EXPECT_TRUE(end_mode == 100 || end_mode == 104) << "the race did not end";

    // In the race: the clock runs and the racer goes a long way from the start.
    long last_clock = -1;
    double start[3] = {0, 0, 0};
    double farthest = 0;
    bool first = true;
    for (const Trace_Line& l : lines) {
        if (!first && (l.mode == 100 || l.mode == 104)) break;  // the race is over (a demo may follow)
        if (l.mode != run.mode || l.phase != 8) continue;
        if (first) {
            start[0] = l.x, start[1] = l.y, start[2] = l.z;
            first = false;
        }
        EXPECT_GE(l.race_time, last_clock);
        last_clock = l.race_time;
        farthest = std::fmax(farthest, std::hypot(l.x - start[0], l.z - start[2]));
    }
    EXPECT_GT(last_clock, 20000);
    EXPECT_GT(farthest, 1000.0);
}

INSTANTIATE_TEST_SUITE_P(Events, Event_Run_Test,
                         ::testing::Values(Event_Run{1, 1, "0 down CONTROL\n"},
                                           Event_Run{2, 6, "0 down CONTROL\n"},
                                           Event_Run{3, 3, "0 down CONTROL\n70000 tap ESCAPE\n"},
                                           Event_Run{4, 5, "0 down CONTROL\n"},
                                           Event_Run{5, 4, "0 down CONTROL\n"}),
                         [](const auto& info) { return "Item" + std::to_string(info.param.item); });

}  // namespace
