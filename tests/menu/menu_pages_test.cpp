// The menu pages and after-race screens on the generated data: the racer
// pictures' play, leaving the racer page, the final time, the game-over
// screen's time-out, silence after a race, and menu files that are missing.
#include <filesystem>
#include <fstream>

#include "audio/audio.h"
#include "shell/game_fixture.h"
#include "menu/menu_local.h"
#include "scene/frame.h"

namespace {

using game_test::Game;
namespace vk = platform::vk;
namespace fs = std::filesystem;

class MenuPages : public Game {
protected:
    // From the main page's start-up to the event page with its arrow.
    void To_Event_Page() {
        ASSERT_TRUE(Run_Until(MODE_MENU, 1, 2));
        Key(vk::return_);
        ASSERT_TRUE(Run_Until(MODE_MENU, 2, 3));
    }
};

TEST_F(MenuPages, TheChosenRacerPlaysForwardAndTheOthersBack) {
    To_Event_Page();
    Menu_Item = 3;
    Key(vk::return_);
    ASSERT_TRUE(Run_Until(MODE_MENU, 4, 2));
    EXPECT_EQ(Racer_Kind, 0);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
    EXPECT_EQ(Racer_Picture_Frame[0], 15);  // played through and holding its last picture
    EXPECT_EQ(Racer_Picture_Frame[1], 0);
    Key(vk::right);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
    EXPECT_EQ(Racer_Picture_Frame[0], 10);
    EXPECT_EQ(Racer_Picture_Frame[1], 5);
    EXPECT_EQ(Racer_Picture_Frame[2], 0);

    // Escape: back to the event page, the camera where the arrow is seen.
    Key(vk::escape);
    EXPECT_EQ(Menu_Page, 2);
    EXPECT_EQ(Mode_Phase, 2);
    scene::Vector at;
    ASSERT_EQ(Camera_Frame->get_position(Scene_Root_Frame, at), scene::ok);
    EXPECT_FLOAT_EQ(at.y, 59.71f);
    EXPECT_FLOAT_EQ(at.z, 15100.0f);
    // The page comes back with exactly one arrow (the old one goes), posed for item 1.
    const size_t children = Scene_Root_Frame->children().size();
    ASSERT_TRUE(Run_Until(MODE_MENU, 2, 3));
    EXPECT_EQ(Scene_Root_Frame->children().size(), children);
    EXPECT_EQ(Menu_Item, 1);
    EXPECT_EQ(Arrow_Time, 0.0f);
    Key(vk::down);
    Key(vk::down);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
    EXPECT_EQ(Arrow_Time, 20.0f);  // the arrow turned to item 3's pose
}

TEST_F(MenuPages, FinalTimeText) {
    struct Case {
        int32_t ms;
        const char* text;
    };
    const Case cases[] = {
        {65432, "Final Time:  1.05.43"}, {83456, "Final Time:  1:23.45"}, {0, "Final Time:  0.00.00"},
        {600000, "Final Time:  10.00.00"}, {59999, "Final Time:  0:59.99"},
    };
    for (const Case& c : cases) {
        char text[64];
        Format_Final_Time(c.ms, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(MenuPages, PlacingScreenPrintsTheFinalTimeInYellow) {
    struct Case {
        int32_t screen_size;
        int32_t x, y;  // where the text starts
    };
    for (const Case c : {Case{1, 130, 400}, Case{0, 51, 300}}) {
        Game_Options.screen_size = c.screen_size;
        ASSERT_EQ(Open_Race_Display(), 1);
        Placing = 2;
        Finish_Time = 83456;
        Set_Mode(MODE_PLACING, 1, 1);
        ASSERT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
        ASSERT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
        ASSERT_EQ(Mode_Phase, 2);
        // The presented picture: yellow text right of and below the text's corner only.
        std::vector<uint32_t> rgb;
        platform::surface_to_rgb(*Primary_Surface, rgb);
        const int32_t width = c.screen_size ? 640 : 512;
        int inside = 0, outside = 0;
        for (size_t i = 0; i < rgb.size(); ++i) {
            const uint32_t p = rgb[i];
            const bool yellow = (p >> 16 & 0xFF) > 230 && (p >> 8 & 0xFF) > 230 && (p & 0xFF) < 40;
            if (!yellow) continue;
            const int32_t x = static_cast<int32_t>(i) % width, y = static_cast<int32_t>(i) / width;
            if (x >= c.x && y >= c.y && y < c.y + 60) ++inside;
            else ++outside;
        }
        EXPECT_GT(inside, 300) << "screen size " << c.screen_size;
        EXPECT_LT(outside, inside / 20) << "screen size " << c.screen_size;
    }
}

TEST_F(MenuPages, GameOverStartsADemoAfterTenSecondsAlone) {
    // A race on stunt_1 to come back to.
    ASSERT_TRUE(Run_Until(MODE_MENU, 1, 2));
    ASSERT_EQ(Start_Event_Directly(1, 0), 1) << Failure_Text;
    struct Case {
        int key;  // 0: none
        int32_t mode_after;
        int32_t demo_after;
    };
    const Case cases[] = {{0, MODE_STUNT_1, 1}, {'N', MODE_EXIT_SCREEN, 0}};
    for (const Case& c : cases) {
        Demo_Mode = 1;  // a demo that just ended comes back here
        Restart_Mode = MODE_STUNT_1;
        Previous_Frame_Time = platform::time_get_time();  // the race's last frame
        Set_Mode(MODE_GAME_OVER, 1, 1);
        ASSERT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
        EXPECT_EQ(Demo_Mode, 0);
        EXPECT_FALSE(Screen_Picture.empty());
        // 20 ms a flip: the screen stays up for 10 s, then the demo starts.
        int passes = 0;
        while (Game_Mode == MODE_GAME_OVER && passes < 600) {
            if (c.key && passes == 400) Key(c.key);
            ASSERT_EQ(Main_Loop_Pass(), LOOP_GO_ON) << Failure_Text;
            ++passes;
        }
        EXPECT_EQ(Game_Mode, c.mode_after);
        EXPECT_EQ(Demo_Mode, c.demo_after);
        if (!c.key) {
            EXPECT_GE(platform::time_get_time() - Previous_Frame_Time, 10000u);
            EXPECT_EQ(passes, 500);  // the 500th pass after entering reads 10,000 ms
            EXPECT_TRUE(Screen_Picture.empty());
        }
    }
}

TEST_F(MenuPages, MissingMenuFilesEndStartUpNamingTheFile) {
    const fs::path folder = fs::temp_directory_path() / ("kelvara_menu_" + std::to_string(::getpid()));
    for (const char* missing : {"menu_1.bmp", "help.bmp", "so.bmp", "menu_1.dpx", "so.dpx"}) {
        fs::remove_all(folder);
        fs::create_directories(folder / "menu");
        for (const auto& entry : fs::directory_iterator(KELVARA_BINARY_DIR "/data/menu"))
            if (entry.path().filename() != missing) fs::copy(entry.path(), folder / "menu");
        ASSERT_EQ(chdir(folder.c_str()), 0);
        testing::internal::CaptureStderr();
        const int started = Menu_Start_Up();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(started, 0) << missing;
        EXPECT_NE(said.find(std::string("menu/") + missing), std::string::npos) << said;
        EXPECT_FALSE(Menu_Display_Open());
    }
    // A damaged sprite file is told too, when its page is entered.
    {
        std::ofstream(folder / "menu" / "so.dpx", std::ios::binary | std::ios::trunc) << std::string(800, '\7');
        ASSERT_EQ(Menu_Start_Up(), 1);
        Set_Mode(MODE_MENU, 3, 1);
        EXPECT_EQ(Main_Loop_Pass(), LOOP_STEP_FAILED);
        EXPECT_NE(std::string(Failure_Text).find("so.dpx"), std::string::npos) << Failure_Text;
    }
    fs::remove_all(folder);
}

// The real sound device on SDL's dummy driver, with the game's own sounds.
class MenuSound : public Game {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Start(false);
    }
    static int Playing() {
        int count = 0;
        for (const auto& buffer : Sound_Slots) {
            uint32_t status = 0;
            if (buffer && buffer->get_status(status) == platform::ok && (status & platform::sound_status::playing))
                ++count;
        }
        return count;
    }
};

TEST_F(MenuSound, NoRaceSoundPlaysOnTheGameOverScreen) {
    ASSERT_EQ(Sound_Available, 1) << "no sound device on the dummy driver";
    ASSERT_EQ(Open_Race_Display(), 1);
    for (int slot : {4, 5, 8, 21}) ASSERT_EQ(Play_Sound(slot, 1), 1);
    ASSERT_GT(Playing(), 0);
    Previous_Frame_Time = platform::time_get_time();
    Set_Mode(MODE_GAME_OVER, 1, 1);
    ASSERT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
    ASSERT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
    EXPECT_EQ(Mode_Phase, 2);
    EXPECT_EQ(Playing(), 0);
}

}  // namespace
