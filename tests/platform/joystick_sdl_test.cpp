// The joystick stand-in over SDL, driven by SDL's virtual joysticks: ranges,
// the game-controller and raw-joystick mappings, unplugging, and the
// configuration that hides every joystick.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/fault.h"
#include "platform/joystick.h"
#include "platform/platform.h"

namespace {

using namespace platform;

// Sets axes and buttons on a virtual SDL device and checks what joystick_get_caps and
// joystick_get_pos report for it. SetUp starts the platform, and attach opens an SDL handle on
// each device, so a test moves the inputs through that handle while the platform reads the device
// by its id. A test that needs another configuration calls shutdown and then start again with the
// device still attached. TearDown depends on its order: open joysticks are closed before the
// devices are detached, and the platform is shut down last.
class JoystickSdl : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver already set in the environment, so a run can choose another
        // one.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        start({});
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        close_joysticks();
        // A handle outlives the detaching of its device, so this also works after the test that
        // unplugs its stick. The loop below asks about index 0 each time because the remaining
        // devices move down after a detach, and it stops at a device that is not virtual.
        for (SDL_Joystick* j : handles_) SDL_JoystickClose(j);
        while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0)) SDL_JoystickDetachVirtual(0);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        // A planned fault that no call used up would otherwise hit the next test.
        clear_faults();
        shutdown();
    }
    // Returns void because ASSERT_TRUE needs that; a failure leaves only this function, and the
    // caller goes on.
    void start(const Config& config) {
        std::string error;
        ASSERT_TRUE(init(config, error)) << error;
    }
    // Attaches a virtual device and opens it through SDL to set its inputs.
    SDL_Joystick* attach(SDL_JoystickType type, int axes, int buttons) {
        int index = SDL_JoystickAttachVirtual(type, axes, buttons, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        handles_.push_back(j);
        return j;
    }
    // Expects ok, so it suits an attached joystick only; tests of the error results call
    // joystick_get_pos themselves.
    static JoystickInfo read() {
        JoystickInfo info;
        EXPECT_EQ(joystick_get_pos(0, &info), ok);
        return info;
    }
    std::vector<SDL_Joystick*> handles_;
};

TEST_F(JoystickSdl, GameControllerReadsLeftStickRightTriggerAndFaceButtons) {
    SDL_Joystick* pad =
        attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX);
    JoystickCaps caps;
    ASSERT_EQ(joystick_get_caps(0, &caps), ok);
    EXPECT_EQ(caps.x_min, 0u);
    EXPECT_EQ(caps.x_max, 65535u);
    EXPECT_EQ(caps.y_min, 0u);
    EXPECT_EQ(caps.y_max, 65535u);
    // The device has SDL_CONTROLLER_BUTTON_MAX buttons, yet 8 are reported: the caps describe the
    // mapping, not the hardware.
    EXPECT_EQ(caps.num_buttons, 8u);

    JoystickInfo rest = read();
    // SDL's signed axis value is moved up by 32768: 0 gives 32768, -32768 gives 0 and 32767 gives
    // 65535.
    EXPECT_EQ(rest.x_pos, 32768u);
    EXPECT_EQ(rest.y_pos, 32768u);
    // The trigger rests at the low end of its range, not in the middle like the stick.
    EXPECT_EQ(rest.z_pos, 0u);
    EXPECT_EQ(rest.buttons, 0u);

    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
    // SDL applies values set on a virtual device at its next joystick update. The test asks for
    // none, so that falls to the joystick_get_pos call inside read.
    JoystickInfo full = read();
    EXPECT_EQ(full.x_pos, 0u);
    EXPECT_EQ(full.y_pos, 65535u);
    EXPECT_EQ(full.z_pos, 65535u);
    EXPECT_EQ(full.buttons, joy_button::button1 | joy_button::button2);

    // Letting go of A and B first shows that released buttons lose their bits: only button3 may
    // remain.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 0);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_X, 1);
    EXPECT_EQ(read().buttons, joy_button::button3);
}

TEST_F(JoystickSdl, RawJoystickReadsItsAxesAndButtonsInOrder) {
    SDL_Joystick* stick = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 4);
    JoystickCaps caps;
    ASSERT_EQ(joystick_get_caps(0, &caps), ok);
    EXPECT_EQ(caps.x_max, 65535u);
    EXPECT_EQ(caps.num_buttons, 4u);
    EXPECT_EQ(caps.num_axes, 3u);
    SDL_JoystickSetVirtualAxis(stick, 0, 32767);
    SDL_JoystickSetVirtualAxis(stick, 1, -32768);
    // As a raw axis, 0 is the centre and reads 32768, while the controller's trigger at rest reads
    // 0.
    SDL_JoystickSetVirtualAxis(stick, 2, 0);
    // SDL counts buttons from 0, so indexes 1 and 3 come back as button2 and button4.
    SDL_JoystickSetVirtualButton(stick, 1, 1);
    SDL_JoystickSetVirtualButton(stick, 3, 1);
    JoystickInfo info = read();
    EXPECT_EQ(info.x_pos, 65535u);
    EXPECT_EQ(info.y_pos, 0u);
    EXPECT_EQ(info.z_pos, 32768u);
    EXPECT_EQ(info.buttons, joy_button::button2 | joy_button::button4);
}

TEST_F(JoystickSdl, UnpluggedJoystickReadsAtRestWithNoButton) {
    SDL_Joystick* stick = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2);
    JoystickCaps caps;
    ASSERT_EQ(joystick_get_caps(0, &caps), ok);
    // The stick is moved off centre with a button held, so the rest values expected after
    // unplugging cannot be left over from the last reading.
    SDL_JoystickSetVirtualAxis(stick, 0, -32768);
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    EXPECT_EQ(read().x_pos, 0u);

    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
    JoystickInfo info;
    // Filled with junk so that the failing call has to write the rest values itself.
    info.x_pos = info.buttons = 77;
    EXPECT_EQ(joystick_get_pos(0, &info), err::joystick_unplugged);
    EXPECT_EQ(info.x_pos, joystick_axis_rest);
    EXPECT_EQ(info.y_pos, joystick_axis_rest);
    EXPECT_EQ(info.buttons, 0u);
    EXPECT_EQ(joystick_get_pos(0, &info), err::joystick_unplugged);  // and stays so
    EXPECT_EQ(joystick_get_caps(0, &caps), err::joystick_unplugged);
}

TEST_F(JoystickSdl, SwitchedOffOrHeadlessThereIsNoJoystick) {
    attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX);
    JoystickCaps caps;
    // Shows that the device is visible first, so the later refusals come from the configuration.
    ASSERT_EQ(joystick_get_caps(0, &caps), ok);

    Config off;
    off.no_joystick = true;
    shutdown();
    start(off);
    EXPECT_EQ(joystick_get_caps(0, &caps), err::joystick_unplugged);
    JoystickInfo info;
    EXPECT_EQ(joystick_get_pos(0, &info), err::joystick_unplugged);
    EXPECT_EQ(info.x_pos, joystick_axis_rest);

    Config headless;
    headless.headless = true;
    shutdown();
    start(headless);
    EXPECT_EQ(joystick_get_caps(0, &caps), err::joystick_unplugged);

    // Bad arguments are refused, not followed.
    shutdown();
    start({});
    // joystick_count is the first id out of range and gives a bad id; id 1 is in range but has no
    // device, which gives unplugged instead.
    EXPECT_EQ(joystick_get_caps(joystick_count, &caps), err::joystick_bad_id);
    EXPECT_EQ(joystick_get_caps(0, nullptr), err::joystick_params);
    EXPECT_EQ(joystick_get_pos(0, nullptr), err::joystick_params);
    EXPECT_EQ(joystick_get_caps(1, &caps), err::joystick_unplugged);  // only one is attached
    // Joystick 0 is attached here, so the error comes from the planned fault, and that path too
    // must overwrite x_pos with the rest value.
    inject_fault("joystick.get_pos", 1, err::joystick_unplugged);
    info.x_pos = 5;
    EXPECT_EQ(joystick_get_pos(0, &info), err::joystick_unplugged);
    EXPECT_EQ(info.x_pos, joystick_axis_rest);
}

}  // namespace
