// The menu walked as a player walks it, on the headless game: every page,
// every option row, each event from the event page with the racer chosen on
// the racer page, and the screens after a race.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"

namespace {

using e2e::Lines;
using e2e::Slurp;

long Field(const std::string& line, const std::string& key) {
    auto at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return -999999;
    return std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}

std::string Options_Of(const std::string& line) {
    auto at = line.find("\"Game_Options\":[");
    return at == std::string::npos ? "" : line.substr(at + 16, line.find(']', at) - at - 16);
}

class MenuWalk : public e2e::Scratch_Test {
protected:
    MenuWalk() : Scratch_Test("kelvara_menu_") {}
    std::vector<std::string> Play(const std::string& keys_file, const std::string& more = "") {
        const e2e::Outcome r = Run(KELVARA_BINARY_DIR "/kelvara --headless --fixed-clock 38 --data " KELVARA_BINARY_DIR
                                                      "/data --keys " + keys_file + " --trace " +
                                   (dir / "t.jsonl").string() + " " + more);
        EXPECT_EQ(r.status, 0) << r.err;
        return Lines(Slurp(dir / "t.jsonl"));
    }
};

TEST_F(MenuWalk, EveryPageInTurnFromTheMainPageToTheExit) {
    const auto lines = Play(KELVARA_SOURCE_DIR "/tests/e2e/menu_walk/walk.keys");
    ASSERT_FALSE(lines.empty());
    // The pages and modes in the order they were shown (phases folded).
    std::vector<std::pair<long, long>> shown;
    for (const auto& l : lines) {
        const std::pair<long, long> at{Field(l, "Game_Mode"), Field(l, "Menu_Page")};
        if (shown.empty() || shown.back() != at) shown.push_back(at);
    }
    const std::vector<std::pair<long, long>> expect = {
        {0, 1}, {0, 3}, {0, 1}, {0, 6}, {0, 1}, {0, 2}, {0, 4}, {0, 5},
        {3, 1}, {100, 1}, {3, 1}, {100, 1}, {101, 1},
    };
    EXPECT_EQ(shown, expect);
    // Every changeable option was turned round on the options page and left
    // as at start-up but for the near view distance.
    std::string options_left;
    for (const auto& l : lines)
        if (Field(l, "Menu_Page") == 3) options_left = Options_Of(l);
    EXPECT_EQ(options_left, "1,0,1,0,2,1,1,3,0,0");
    // The event page saw all six items; the race was the speed course as a snowboarder.
    std::vector<long> items;
    for (const auto& l : lines)
        if (Field(l, "Menu_Page") == 2 && Field(l, "Game_Mode") == 0 &&
            (items.empty() || items.back() != Field(l, "Menu_Item")))
            items.push_back(Field(l, "Menu_Item"));
    EXPECT_EQ(items, (std::vector<long>{1, 2, 3, 4, 5, 6, 1, 6, 5, 4, 3}));
    // Raced as a snowboarder; Y after the race restarts it as a skier.
    std::vector<long> kinds;
    for (const auto& l : lines)
        if (Field(l, "Game_Mode") == 3 && (kinds.empty() || kinds.back() != Field(l, "Racer_Kind")))
            kinds.push_back(Field(l, "Racer_Kind"));
    EXPECT_EQ(kinds, (std::vector<long>{1, 0}));
}

TEST_F(MenuWalk, EachEventStartsFromTheMenuWithTheRacerChosen) {
    const long modes[7] = {0, 1, 6, 3, 5, 4, 4};
    for (int item = 1; item <= 6; ++item) {
        const int kind = item == 1 ? 0 : item % 3;
        std::ofstream keys(dir / "keys");
        keys << "200 tap RETURN\n";
        int t = 600;
        for (int k = 1; k < item; ++k, t += 200) keys << t << " tap DOWN\n";
        keys << t << " tap RETURN\n";
        t += 600;
        if (item > 1) {
            for (int k = 0; k < kind; ++k, t += 200) keys << t << " tap RIGHT\n";
            keys << t << " tap RETURN\n";
        }
        keys.close();
        const auto lines = Play((dir / "keys").string(), "--frames " + std::to_string(t / 38 + 40));
        bool raced = false;
        for (const auto& l : lines) {
            if (Field(l, "Game_Mode") != modes[item]) continue;
            raced = true;
            EXPECT_EQ(Field(l, "Racer_Kind"), kind) << "item " << item;
            EXPECT_EQ(Field(l, "Menu_Item"), item);
            break;
        }
        EXPECT_TRUE(raced) << "item " << item << " never started its event";
    }
}

}  // namespace
