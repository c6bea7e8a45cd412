// The game started on the headless platform in the generated data folder:
// the window, the platform start-up, the keys delivered as window messages
// and passes of the main loop.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "race/race.h"
#include "shell/display_setup.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace game_test {

class Game : public ::testing::Test {
protected:
    void SetUp() override { Start(true); }
    void TearDown() override {
        platform::clear_faults();
        platform::destroy_window();
        platform::unregister_window_class();
        platform::reset_input_state();
        Release_All();
        platform::shutdown();
        ASSERT_EQ(chdir(KELVARA_BINARY_DIR), 0);
    }
    void Start(bool headless) {
        ASSERT_EQ(chdir(KELVARA_BINARY_DIR "/data"), 0);
        platform::Config config;
        config.headless = headless;
        config.fixed_clock_ms = 20;
        config.font_dir = KELVARA_TEST_FONT_DIR;
        std::string error;
        ASSERT_TRUE(platform::init(config, error)) << error;
        Reset_Shell_State();
        Reset_Menu_State();
        Reset_Race_State();
        Reset_Failure_Record();
        Reset_Display_Setup();
        Race_Over = Racer_Stopped = 0;
        ASSERT_TRUE(platform::register_window_class({"Veskari_Class", Window_Proc}));
        ASSERT_TRUE(platform::create_window("Veskari_Class", "Kelvara"));
        ASSERT_EQ(Platform_Startup(), 1);
        Drain();
    }
    // Dispatches every queued message; true if the quit message came.
    bool Drain() {
        platform::Message m;
        bool quit = false;
        while (platform::peek_message(m)) {
            if (m.id == platform::msg::quit) {
                quit = true;
                continue;
            }
            platform::dispatch_message(m);
        }
        return quit;
    }
    void Key(int vk) {
        platform::inject_key(vk, true);
        platform::inject_key(vk, false);
        Drain();
    }
    // Passes of the main loop until the mode and page are reached (at most `limit`).
    bool Run_Until(int32_t mode, int32_t page, int32_t phase, int limit = 50) {
        for (int i = 0; i < limit; ++i) {
            if (Game_Mode == mode && Menu_Page == page && Mode_Phase == phase) return true;
            if (Main_Loop_Pass() != LOOP_GO_ON) return false;
            Drain();
        }
        return Game_Mode == mode && Menu_Page == page && Mode_Phase == phase;
    }
};

}  // namespace game_test
