// Start-up's choice of display and 3D device, the race mode list, the race
// palette and the switch into a race mode, with their failure paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "images/images.h"
#include "menu/menu.h"
#include "platform/fault.h"
#include "platform/platform.h"
#include "scene/fault.h"
#include "shell/scene_setup.h"
#include "shell/display_setup.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own with a course palette, makes it the working directory, and
// starts a headless platform with the shell's globals reset. The tests then set modes, caps or
// faults and call Platform_Startup themselves.
class DisplaySetup : public ::testing::Test {
protected:
    // Can be run again in the middle of a test: existing folders are accepted and the palette is
    // written anew. StartUpFailures uses this to repair what a case has damaged.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("kelvara_display_" + std::to_string(getpid()));
        fs::create_directories(folder / "stunt_1");
        std::ofstream palette(folder / "stunt_1" / "xs_sr1.col", std::ios::binary);
        palette << "HEADER!!";
        // After 8 header bytes come 256 entries of three bytes, 776 bytes in all. Entry i is (i,
        // 255 - i, i / 2), so a shifted or swapped channel shows up at once.
        for (int i = 0; i < 256; ++i) palette << char(i) << char(255 - i) << char(i / 2);
        // The stream stays in scope until SetUp ends, so it is closed here to put the bytes on
        // disk before anything reads them.
        palette.close();
        ASSERT_EQ(chdir(folder.c_str()), 0);
        Start(false);
    }
    // Restarts the platform and clears the shell's globals, so one test can go through several
    // start-ups. Offered modes, caps and faults are set after this call and before
    // Platform_Startup.
    void Start(bool software_3d) {
        platform::shutdown();
        platform::Config config;
        config.headless = true;
        config.software_3d = software_3d;
        config.font_dir = KELVARA_TEST_FONT_DIR;
        std::string error;
        ASSERT_TRUE(platform::init(config, error));
        Release_All();
        Reset_Display_Setup();
        Reset_Menu_State();
        Reset_Failure_Record();
    }
    void TearDown() override {
        // Faults go first, so that none is left to strike during the release. The mode and caps
        // overrides are dropped too, or the next test would inherit them.
        platform::clear_faults();
        platform::set_offered_modes({});
        platform::set_hardware_caps(nullptr);
        // Objects are released while the platform they came from is still running.
        Release_All();
        platform::shutdown();
        // Leaves the temporary folder before it is deleted, since it is still the working
        // directory.
        ASSERT_EQ(chdir("/"), 0);
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(DisplaySetup, HardwareDeviceSetsItsDefaults) {
    ASSERT_EQ(Platform_Startup(), 1) << Failure_Text;
    EXPECT_EQ(Hardware_3D, 1);
    EXPECT_EQ(Game_Options.software_3d, 0);
    EXPECT_EQ(Game_Options.view_distance, 2);
    EXPECT_EQ(Game_Options.detail_level, 2);
    EXPECT_EQ(Fog_Caps, 2);
    EXPECT_EQ(Game_Options.fog_level, 3);
    EXPECT_EQ(Game_Options.sky_model, 1);
    EXPECT_EQ(Sky_Model_Active, 1);
    EXPECT_EQ(Fog_Colour, 0xCED5E6u);
    EXPECT_EQ(Alpha_Blend, 1);
    EXPECT_EQ(Active_Depth_Bits, 16u);
    EXPECT_EQ(Active_Depth_Memory, platform::surface_caps::video_memory);
    // The driver in use is the one the hardware search found; the software case below checks
    // against the software search in the same way.
    EXPECT_EQ(Driver_Id, Hardware_Search.hardware_id);
}

TEST_F(DisplaySetup, WithoutHardwareTheGameRunsPlain) {
    // SetUp has already started the platform with hardware, so it is started again without it.
    Start(true);
    ASSERT_EQ(Platform_Startup(), 1) << Failure_Text;
    EXPECT_EQ(Hardware_3D, 0);
    EXPECT_EQ(Game_Options.software_3d, 1);
    EXPECT_EQ(Game_Options.view_distance, 0);
    EXPECT_EQ(Game_Options.detail_level, 1);
    EXPECT_EQ(Fog_Caps, 0);
    EXPECT_EQ(Game_Options.fog_level, 0);
    EXPECT_EQ(Sky_Model_Active, 0);
    EXPECT_EQ(Alpha_Blend, 0);
    EXPECT_EQ(Active_Depth_Memory, platform::surface_caps::system_memory);
    EXPECT_EQ(Driver_Id, Software_Search.software_id);
    // Rules out a match between two negative ids in the line above.
    EXPECT_GE(Driver_Id, 0);
}

// Of the modes offered here, only 512x384 and 640x480 at 16 bits are kept; 800x600, the 8-bit
// 640x480 and the 32-bit 1024x768 are left out. The list comes out by rising width whatever the
// order offered, and the default is index 1, the 640 mode.
TEST_F(DisplaySetup, RaceModesAreSortedAndTheDefaultFollows) {
    const std::vector<std::vector<platform::DisplayMode>> orders = {
        {{640, 480, 16, 1280}, {512, 384, 16, 1024}},
        {{512, 384, 16, 1024}, {800, 600, 16, 1600}, {640, 480, 16, 1280}},
        {{640, 480, 8, 640}, {640, 480, 16, 1280}, {1024, 768, 32, 4096}, {512, 384, 16, 1024}},
    };
    for (const auto& order : orders) {
        Start(false);
        platform::set_offered_modes(order);
        ASSERT_EQ(Platform_Startup(), 1) << Failure_Text;
        ASSERT_EQ(Mode_Count, 2);
        EXPECT_EQ(Mode_List[0].width, 512u);
        EXPECT_EQ(Mode_List[1].width, 640u);
        EXPECT_EQ(Current_Mode, 1);
        EXPECT_EQ(Game_Options.screen_size, 1);
    }
}

// The 640x480 mode is offered at 8 bits only and does not count, so the small mode is alone at
// index 0. Opening the race display then has to use it: 512 pixels of 2 bytes give the pitch of
// 1024.
TEST_F(DisplaySetup, OnlyTheSmallModeMeansTheSmallScreen) {
    platform::set_offered_modes({{512, 384, 16, 1024}, {640, 480, 8, 640}});
    ASSERT_EQ(Platform_Startup(), 1);
    ASSERT_EQ(Mode_Count, 1);
    EXPECT_EQ(Game_Options.screen_size, 0);
    ASSERT_EQ(Open_Race_Display(), 1) << Failure_Text;
    EXPECT_EQ(Screen_Width, 512);
    EXPECT_EQ(Screen_Height, 384);
    EXPECT_EQ(Screen_Pitch, 1024);
}

TEST_F(DisplaySetup, TooLittleVideoMemoryDropsTheLargeMode) {
    // The desktop takes 640 x 480 x 4 bytes; three 640x480x16 surfaces need 1,843,200 more.
    platform::DisplayCaps caps;
    caps.has_3d = true;
    // This comes to 614,399 bytes. Adding back the desktop's 1,228,800 gives 1,843,199, one byte
    // short of three large surfaces. Three 512x384 surfaces need 1,179,648, so the small mode
    // stays.
    caps.video_memory_free = 1843200 - 2560 * 480 - 1;
    platform::set_hardware_caps(&caps);
    ASSERT_EQ(Platform_Startup(), 1);
    ASSERT_EQ(Mode_Count, 1);
    EXPECT_EQ(Mode_List[0].width, 512u);
    // With one byte more the sum is exactly 1,843,200, so the limit itself is enough.
    caps.video_memory_free += 1;
    Start(false);
    platform::set_hardware_caps(&caps);
    ASSERT_EQ(Platform_Startup(), 1);
    EXPECT_EQ(Mode_Count, 2);
}

TEST_F(DisplaySetup, RacePaletteComesFromTheCourseFolder) {
    ASSERT_EQ(Platform_Startup(), 1);
    EXPECT_EQ(Race_Palette[0].red, 0);
    // The file holds 255 for this green, as 255 - 0, yet 0 is expected: entry 0 is black whatever
    // the file says. Entry 5 below comes through unchanged as (5, 250, 2).
    EXPECT_EQ(Race_Palette[0].green, 0);
    EXPECT_EQ(Race_Palette[5].red, 5);
    EXPECT_EQ(Race_Palette[5].green, 250);
    EXPECT_EQ(Race_Palette[5].blue, 2);
    EXPECT_EQ(Race_Palette[255].red, 255);
    EXPECT_EQ(Race_Palette[7].flags, 0x04);  // no-collapse
}

TEST_F(DisplaySetup, StartUpFailures) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* text;
    };
    // The faults go through two separate injectors, one for the scene library and one for the
    // platform. The palette message carries a fixed name, not that of the file removed here.
    const Case cases[] = {
        {"missing palette", [&] { fs::remove(folder / "stunt_1" / "xs_sr1.col"); }, "Couldn't load GALDRYNE.PAL!\n"},
        {"short palette",
         [&] { std::ofstream(folder / "stunt_1" / "xs_sr1.col", std::ios::binary) << "HEADER!!abc"; },
         "Couldn't load GALDRYNE.PAL!\n"},
        {"no 3D device list",
         [] { scene::inject_fault("device.enumerate", 1, platform::err::generic); },
         "Error locating suitable Direct3D driver!\n"},
        {"no display device", [] { platform::inject_fault("display.create", 1, platform::err::out_of_memory); },
         "DirectDraw Error DDERR_OUTOFMEMORY\n"},
        {"no mode list", [] { platform::inject_fault("display.enum_modes", 1, platform::err::generic); },
         "DirectDraw Error DDERR_GENERIC\n"},
        {"no 3D object", [] { platform::inject_fault("d3d.query", 1, platform::err::generic); },
         "Direct3D Error Unknown Error\n"},
    };
    for (const Case& c : cases) {
        Start(false);
        // Arranged after Start and before Platform_Startup, so the failure falls within start-up.
        c.arrange();
        EXPECT_EQ(Platform_Startup(), 0) << c.what;
        // rfind with position 0 can match only at the beginning, so this is a prefix test; text
        // after the prefix is allowed.
        EXPECT_EQ(std::string(Failure_Text).rfind(c.text, 0), 0u) << c.what << ": " << Failure_Text;
        platform::clear_faults();
        scene::clear_faults();
        Release_All();  // releases only what exists
        EXPECT_EQ(DD_Display, nullptr);
        // Writes the palette back, which the first two cases removed or cut short; otherwise the
        // later cases would start without a good one.
        SetUp();
    }
}

// Lets start-up succeed, then makes one step of the mode switch fail. create_surface appears twice
// because its first and second calls are separate points of failure.
TEST_F(DisplaySetup, RaceModeSwitchFailures) {
    struct Case {
        const char* operation;
        int nth;
    };
    const Case cases[] = {
        {"display.set_display_mode", 1}, {"display.create_surface", 1}, {"display.create_surface", 2},
        {"surface.get_attached", 1},     {"surface.get_pixel_format", 1}, {"surface.add_attached", 1},
    };
    for (const Case& c : cases) {
        Start(false);
        ASSERT_EQ(Platform_Startup(), 1);
        Reset_Failure_Record();
        // Set after start-up, so that the counted call is one made by the switch.
        platform::inject_fault(c.operation, c.nth, platform::err::generic);
        EXPECT_EQ(Set_Race_Display_Mode(Current_Mode), 0) << c.operation << " " << c.nth;
        // The prefix ends before the line number, so edits that move lines in that source file do
        // not break the test, but its path is part of what is checked.
        EXPECT_EQ(std::string(Failure_Text).rfind("DirectDraw Error DDERR_GENERIC\nin file shell/display_setup.cpp", 0), 0u)
            << Failure_Text;
        platform::clear_faults();
    }
}

// Start-up accepts a list with no usable mode. The error appears only at the switch, where index 0
// has no entry to refer to.
TEST_F(DisplaySetup, EmptyModeListEndsAtTheModeSwitch) {
    platform::set_offered_modes({{800, 600, 16, 1600}});
    ASSERT_EQ(Platform_Startup(), 1);
    EXPECT_EQ(Mode_Count, 0);
    EXPECT_EQ(Set_Race_Display_Mode(0), 0);
    EXPECT_NE(std::string(Failure_Text).find("DDERR_INVALIDMODE"), std::string::npos);
}

TEST_F(DisplaySetup, RaceModeGivesTheSurfacesAndMasks) {
    ASSERT_EQ(Platform_Startup(), 1);
    // Cleared first, so the masks checked below must have been set by the switch. They are the
    // 5-6-5 layout: 5 bits of red, 6 of green, 5 of blue.
    Red_Mask = Green_Mask = Blue_Mask = 0;
    ASSERT_EQ(Create_Scene_Frames(), 1);
    ASSERT_EQ(Set_Race_Display_Mode(Current_Mode), 1) << Failure_Text;
    ASSERT_NE(RM_Device, nullptr);
    ASSERT_NE(RM_Viewport, nullptr);
    EXPECT_EQ(RM_Viewport->field(), 0.75f);
    EXPECT_EQ(RM_Viewport->back(), 100000.0f);
    EXPECT_TRUE(RM_Device->table_fog());
    ASSERT_NE(Primary_Surface, nullptr);
    ASSERT_NE(Back_Buffer, nullptr);
    ASSERT_NE(Depth_Buffer, nullptr);
    // The depth buffer must be attached to the back buffer, not merely created.
    EXPECT_EQ(Back_Buffer->attached_depth(), Depth_Buffer.get());
    EXPECT_EQ(Red_Mask, 0xF800u);
    EXPECT_EQ(Green_Mask, 0x07E0u);
    EXPECT_EQ(Blue_Mask, 0x001Fu);
    EXPECT_EQ(Screen_Width, 640);
    EXPECT_EQ(Screen_Pitch, 1280);
    EXPECT_GT(Text_Width, 0);
    Release_All();
    EXPECT_EQ(Primary_Surface, nullptr);
    EXPECT_EQ(Back_Buffer, nullptr);
    EXPECT_EQ(Depth_Buffer, nullptr);
    EXPECT_EQ(DD_Display, nullptr);
}

}  // namespace

namespace {

// Records the name of each step as Release_All takes it. The viewport goes before its device, the
// surfaces before the display mode is put back, and the display object last.
TEST_F(DisplaySetup, ReleaseRunsInItsFixedOrderAndOnlyForWhatExists) {
    ASSERT_EQ(Platform_Startup(), 1);
    ASSERT_EQ(Open_Race_Display(), 1) << Failure_Text;
    std::vector<std::string> order;
    Release_Trace = &order;
    Release_All();
    EXPECT_EQ(order, (std::vector<std::string>{"viewport", "device", "depth buffer", "back buffer", "primary surface",
                                               "display mode", "sounds", "scene root", "cooperative level",
                                               "display object"}));
    order.clear();
    Release_All();  // nothing is left: only the (empty) sound slots are visited
    EXPECT_EQ(order, (std::vector<std::string>{"sounds"}));
    // The trace points at a local vector, and TearDown calls Release_All once more after that
    // vector is gone. Without this reset the names would be written to dead memory.
    Release_Trace = nullptr;
}

}  // namespace
