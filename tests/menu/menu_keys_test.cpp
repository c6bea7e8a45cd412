// The menu keys and the options page's rules: the highlight on every page,
// what Space does to each option with and without the devices it needs, the
// fog each fog level brings, and keys that belong to other places.
#include "shell/game_fixture.h"

namespace {

using game_test::Game;
namespace vk = platform::vk;

// The fixture adds nothing to Game. Tests put the mode, the menu globals and the devices in place
// by hand, then send a key or call Change_Option, without running a main loop pass in between.
class MenuKeys : public Game {};

TEST_F(MenuKeys, HighlightMovesRoundEveryPage) {
    struct Case {
        int32_t page, item, key, expect_item;
    };
    // The main page answers to left and right, the other two pages to up and down. On the options
    // page down from 2 lands on 4 because row 3 is skipped, up from 1 wraps to 10, and Enter moves
    // like down, also from 2 to 4. Cases such as left on options row 5 check that a key foreign to
    // the page leaves the item alone.
    const Case cases[] = {
        // main page: three items round
        {1, 1, vk::left, 3}, {1, 3, vk::right, 1}, {1, 2, vk::right, 3}, {1, 1, vk::up, 1},
        // options: rows 3 and 9 are stepped over both ways
        {3, 4, vk::up, 2}, {3, 2, vk::down, 4}, {3, 10, vk::up, 8}, {3, 8, vk::down, 10},
        {3, 10, vk::down, 1}, {3, 1, vk::up, 10}, {3, 2, vk::return_, 4}, {3, 5, vk::left, 5},
        // event page: six events round
        {2, 1, vk::up, 6}, {2, 6, vk::down, 1}, {2, 3, vk::down, 4}, {2, 3, vk::right, 3},
    };
    for (const Case& c : cases) {
        Set_Mode(MODE_MENU, c.page, 2);
        Menu_Item = c.item;
        Key(c.key);
        EXPECT_EQ(Menu_Item, c.expect_item) << "page " << c.page << " item " << c.item << " key " << c.key;
        EXPECT_EQ(Menu_Page, c.page);
    }
    // Enter on the options page changes no option.
    const Options_Record before = Game_Options;
    Set_Mode(MODE_MENU, 3, 2);
    Menu_Item = 8;
    Key(vk::return_);
    // The whole record is compared, so a change in any field shows, not just in the fog level of
    // row 8.
    EXPECT_EQ(std::memcmp(&before, &Game_Options, sizeof before), 0);
}

TEST_F(MenuKeys, RacerPageKindsGoRound) {
    Set_Mode(MODE_MENU, 4, 2);
    // Each key starts from the result of the one before: left from 0 wraps to 2, right from 2
    // wraps to 0, and the last right is a plain step to 1.
    Racer_Kind = 0;
    Key(vk::left);
    EXPECT_EQ(Racer_Kind, 2);
    Key(vk::right);
    EXPECT_EQ(Racer_Kind, 0);
    Key(vk::right);
    EXPECT_EQ(Racer_Kind, 1);
}

TEST_F(MenuKeys, EnterAndEscapeWalkThePages) {
    struct Case {
        int32_t page, item, key;
        int32_t to_page, to_phase, to_item;
    };
    // Moving to another page gives phase 1. Enter on event 4 opens page 4 and keeps item 4, and
    // Enter there goes on to page 5 with the item still 4, so the chosen event survives the racer
    // page. Escape on page 5 changes nothing.
    const Case cases[] = {
        {1, 1, vk::return_, 2, 1, 1}, {1, 2, vk::return_, 3, 1, 1}, {1, 3, vk::return_, 6, 1, 1},
        {2, 1, vk::return_, 5, 1, 1}, {2, 4, vk::return_, 4, 1, 4}, {4, 4, vk::return_, 5, 1, 4},
        {3, 7, vk::escape, 1, 1, 1},  {6, 1, vk::escape, 1, 1, 1},  {5, 3, vk::escape, 5, 2, 3},
    };
    for (const Case& c : cases) {
        Set_Mode(MODE_MENU, c.page, 2);
        Menu_Item = c.item;
        // Kind 2 is set first so that the reset to 0 by event 1 can be told from a kind that was
        // left alone.
        Racer_Kind = 2;
        Key(c.key);
        EXPECT_EQ(Menu_Page, c.to_page) << "page " << c.page << " key " << c.key;
        EXPECT_EQ(Mode_Phase, c.to_phase) << "page " << c.page << " key " << c.key;
        EXPECT_EQ(Menu_Item, c.to_item) << "page " << c.page << " key " << c.key;
        // Event 1 is raced as a skier; the racer page keeps the kind chosen.
        EXPECT_EQ(Racer_Kind, c.page == 2 && c.item == 1 ? 0 : 2);
    }
}

TEST_F(MenuKeys, MenuKeysDoNothingOutsideTheMenu) {
    for (int32_t mode : {MODE_STUNT_1, MODE_GAME_OVER, MODE_PLACING}) {
        Set_Mode(mode, 1, 2);
        Menu_Item = 3;
        const Options_Record before = Game_Options;
        // The keys go in one run and the state is compared once afterwards, so the checks are on
        // their net effect.
        for (int key : {vk::return_, vk::space, vk::left, vk::right, vk::up, vk::down}) Key(key);
        EXPECT_EQ(Game_Mode, mode);
        EXPECT_EQ(Menu_Item, 3);
        EXPECT_EQ(std::memcmp(&before, &Game_Options, sizeof before), 0);
    }
}

// Space on one options row, from a given state of the devices and options.
struct Space_Case {
    const char* what;
    // Menu_Item for the case, counted from 1.
    int32_t row;
    bool hardware;         // a hardware 3D device was found
    int32_t fog_caps;      // 2 table fog, 1 vertex fog, 0 none
    int32_t joystick;      // Joystick_Present
    Options_Record before;
    // Compared byte for byte, so the fields a row must not touch are checked as well.
    Options_Record after;
    // Sky_Model_Active is set to 1 before each case, so 1 here can also mean that the row left it
    // alone.
    int32_t sky_active_after;
};

TEST_F(MenuKeys, SpaceChangesEachRowByItsRules) {
    //                    size dist racers soft detail keys sky fog dark speed
    const Options_Record hw = {1, 2, 1, 0, 2, 1, 1, 3, 0, 0};
    // The record comes in by value, so calls can be nested to change several fields. The field
    // index is the column above counted from 0, which is the row number less one: with(hw, 7, 0)
    // is hw with the fog of row 8 off. The cast needs the record to stay a plain run of int32_t
    // fields in this order.
    auto with = [&](Options_Record o, int field, int32_t value) {
        reinterpret_cast<int32_t*>(&o)[field] = value;
        return o;
    };
    // Sky and fog depend on the device: going to software clears both, and going back does not
    // bring them back. With vertex fog only, raising the fog from 0 to 1 clears the sky option.
    // The cycling rows wrap at their top value, 2 to 0 for distance, detail and speed and 3 to 0
    // for fog.
    const Space_Case cases[] = {
        {"row 1 flips the screen size with two modes", 1, true, 2, 0, hw, with(hw, 0, 0), 1},
        {"row 2 cycles the view distance", 2, true, 2, 0, with(hw, 1, 2), with(hw, 1, 0), 1},
        {"row 3 cannot be changed", 3, true, 2, 0, hw, hw, 1},
        {"row 4 to software clears sky and fog", 4, true, 2, 0, hw,
         {1, 2, 1, 1, 2, 1, 0, 0, 0, 0}, 0},
        {"row 4 back to hardware leaves sky and fog off", 4, true, 2, 0, {1, 2, 1, 1, 2, 1, 0, 0, 0, 0},
         {1, 2, 1, 0, 2, 1, 0, 0, 0, 0}, 1},
        {"row 4 without hardware stays software", 4, false, 0, 0, {1, 0, 1, 1, 1, 1, 0, 0, 0, 0},
         {1, 0, 1, 1, 1, 1, 0, 0, 0, 0}, 1},
        {"row 5 cycles the detail", 5, true, 2, 0, hw, with(hw, 4, 0), 1},
        {"row 6 without a joystick keeps the keyboard", 6, true, 2, 0, hw, hw, 1},
        {"row 6 with a joystick flips to it", 6, true, 2, 1, hw, with(hw, 5, 0), 1},
        {"row 7 turns the sky dome off", 7, true, 2, 0, hw, with(hw, 6, 0), 0},
        {"row 7 turns it on with table fog", 7, true, 2, 0, with(hw, 6, 0), hw, 1},
        {"row 7 without table fog stays off", 7, true, 1, 0, with(with(hw, 6, 0), 7, 1),
         with(with(hw, 6, 0), 7, 1), 0},
        {"row 7 with the software device does nothing", 7, true, 2, 0, {1, 2, 1, 1, 2, 1, 0, 0, 0, 0},
         {1, 2, 1, 1, 2, 1, 0, 0, 0, 0}, 1},
        {"row 8 cycles the fog round to off", 8, true, 2, 0, hw, with(hw, 7, 0), 1},
        {"row 8 with vertex fog turns the sky dome off", 8, true, 1, 0, with(hw, 7, 0), with(with(hw, 7, 1), 6, 0), 0},
        {"row 8 without fog does nothing", 8, true, 0, 0, with(hw, 7, 0), with(hw, 7, 0), 1},
        {"row 8 with the software device does nothing", 8, true, 2, 0, {1, 2, 1, 1, 2, 1, 0, 0, 0, 0},
         {1, 2, 1, 1, 2, 1, 0, 0, 0, 0}, 1},
        {"row 9 cannot be changed", 9, true, 2, 0, hw, hw, 1},
        {"row 10 cycles the game speed", 10, true, 2, 0, with(hw, 9, 2), with(hw, 9, 0), 1},
    };
    for (const Space_Case& c : cases) {
        Hardware_Search.hardware_id = c.hardware ? 1 : -1;
        Fog_Caps = c.fog_caps;
        Joystick_Present = c.joystick;
        // Row 1 can only flip the size when there are two modes; the single mode is tried after
        // the loop.
        Mode_Count = 2;
        Game_Options = c.before;
        Sky_Model_Active = 1;
        Set_Mode(MODE_MENU, 3, 2);
        Menu_Item = c.row;
        Key(vk::space);
        EXPECT_EQ(std::memcmp(&c.after, &Game_Options, sizeof c.after), 0) << c.what;
        EXPECT_EQ(Sky_Model_Active, c.sky_active_after) << c.what;
        // Only row 6 may change the steering. With a joystick the keyboard option goes from 1 to 0
        // and steering becomes 1; without one the option stays 1 and steering stays 0.
        EXPECT_EQ(Joystick_Steering, c.row == 6 ? (Game_Options.keyboard_control == 0 ? 1 : 0) : 0) << c.what;
        // Cleared because the row 6 joystick case leaves 1 behind, which would fail the next case.
        Joystick_Steering = 0;
    }
    // One usable race mode: row 1 can only name it.
    Mode_Count = 1;
    Mode_List[0] = {512, 384, 16};
    // Starting from 1 shows that the size moves to the one mode there is; the second call shows
    // that it stays at 0 instead of flipping back.
    Game_Options.screen_size = 1;
    Change_Option(1);
    EXPECT_EQ(Game_Options.screen_size, 0);
    Change_Option(1);
    EXPECT_EQ(Game_Options.screen_size, 0);
}

TEST_F(MenuKeys, FogRowSetsColourAndDistanceByLevelAndDarkness) {
    struct Case {
        int32_t dark_fog, level_before;
        int32_t level, dark_course;
        uint32_t colour;
        float end;
    };
    // A colour that no fog level sets, so a level that leaves the colour alone can be recognised.
    constexpr uint32_t UNCHANGED = 0x123456;
    // Going from 0 to 1 gives white fog ending at 2000, or black ending at 1300 when dark. Levels
    // 2 and 3 both end at 1000. Going from 3 to 0 leaves colour and distances as they were, yet
    // still sets Dark_Course.
    const Case cases[] = {
        {0, 3, 0, 0, UNCHANGED, 77.0f}, {0, 0, 1, 0, 0xFFFFFF, 2000.0f}, {0, 1, 2, 0, 0xCED5E6, 1000.0f},
        {0, 2, 3, 0, 0xCED5E6, 1000.0f}, {1, 3, 0, 1, UNCHANGED, 77.0f},  {1, 0, 1, 1, 0x000000, 1300.0f},
        {1, 1, 2, 1, 0x000000, 1000.0f}, {1, 2, 3, 1, 0x000000, 1000.0f},
    };
    Hardware_Search.hardware_id = 1;
    Fog_Caps = 2;
    for (const Case& c : cases) {
        Game_Options = {1, 2, 1, 0, 2, 1, 1, c.level_before, c.dark_fog, 0};
        Fog_Colour = UNCHANGED;
        Fog_Start = 5.0f;
        Fog_End = 77.0f;
        // Preset to the opposite of the expected value, so the check passes only if Change_Option
        // writes it.
        Dark_Course = 1 - c.dark_course;
        Change_Option(8);
        EXPECT_EQ(Game_Options.fog_level, c.level);
        EXPECT_EQ(Dark_Course, c.dark_course) << "dark " << c.dark_fog << " level " << c.level;
        EXPECT_EQ(Fog_Colour, c.colour) << "dark " << c.dark_fog << " level " << c.level;
        EXPECT_EQ(Fog_End, c.end) << "dark " << c.dark_fog << " level " << c.level;
        // The start goes to 0 whenever a fog colour is set, and keeps its 5 when the fog goes off.
        EXPECT_EQ(Fog_Start, c.colour == UNCHANGED ? 5.0f : 0.0f);
    }
}

TEST_F(MenuKeys, AfterRaceKeys) {
    // Y and N act on the game-over screen only; Escape walks placing -> game over -> exit -> quit.
    Set_Mode(MODE_PLACING, 1, 2);
    Key('N');
    Key('Y');
    EXPECT_EQ(Game_Mode, MODE_PLACING);
    // Filled with dummy data so that the test can see Escape release the picture on leaving the
    // placing screen.
    Screen_Picture.assign(16, 1);
    Key(vk::escape);
    EXPECT_EQ(Game_Mode, MODE_GAME_OVER);
    EXPECT_EQ(Mode_Phase, 1);
    EXPECT_TRUE(Screen_Picture.empty());
    Set_Mode(MODE_GAME_OVER, 1, 2);
    Key(vk::escape);  // the race-end pair only: nothing visible here
    EXPECT_EQ(Game_Mode, MODE_GAME_OVER);
    Key('N');
    EXPECT_EQ(Game_Mode, MODE_EXIT_SCREEN);
    Key(vk::escape);
    EXPECT_EQ(Game_Mode, MODE_QUITTING);
    // The window must be gone by the time Key returns, as no loop pass follows to close it.
    EXPECT_FALSE(platform::window_exists());
}

}  // namespace
