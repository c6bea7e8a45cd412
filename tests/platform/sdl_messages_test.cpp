// SDL events become the game's messages: keys with virtual-key codes and
// auto-repeat, focus as activation, closing the window as the close message.
// Runs on SDL's dummy video driver, so no display is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

// Pushes hand-made SDL events and checks the messages that platform::peek_message returns for
// them. SetUp registers a window class, creates a window of it and empties the queue, so each test
// begins with no message waiting. Push_Key queues one key event and Take drains the messages that
// result. Quiet_Proc is there because a class needs a procedure; the tests look at the queue, not
// at calls to it.
intptr_t Quiet_Proc(uint32_t, uintptr_t, intptr_t) { return 0; }

class SdlMessages : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 1 replaces a driver set in the environment, so the run does not open a real
        // window.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        platform::Config config;
        config.windowed = true;
        std::string error;
        ASSERT_TRUE(platform::init(config, error)) << error;
        ASSERT_TRUE(platform::register_window_class({"Veskari_Class", Quiet_Proc}));
        ASSERT_TRUE(platform::create_window("Veskari_Class", "Kelvara"));
        // Left in the queue, it would upset the exact message counts in the tests.
        Take();  // the activation of the new window
    }
    void TearDown() override {
        platform::destroy_window();
        platform::unregister_window_class();
        // The auto-repeat test ends with a key still down; the reset keeps that from reaching the
        // next test.
        platform::reset_input_state();
        platform::shutdown();
    }
    std::vector<platform::Message> Take() {
        std::vector<platform::Message> out;
        platform::Message m;
        while (platform::peek_message(m)) out.push_back(m);
        return out;
    }
    static void Push_Key(SDL_Keycode key, bool down, bool repeat = false, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
};

TEST_F(SdlMessages, KeysArriveAsVirtualKeyCodes) {
    struct Case {
        SDL_Keycode sdl;
        int vk;
    };
    // Letters arrive as capitals: SDLK_y is 121, but the message carries 'Y', 89. Both Enter keys
    // share 13 and both Ctrl keys share 17, so the game cannot tell them apart.
    const Case cases[] = {
        {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32},
        {SDLK_LEFT, 37},   {SDLK_UP, 38},       {SDLK_RIGHT, 39},  {SDLK_DOWN, 40},
        {SDLK_y, 'Y'},     {SDLK_n, 'N'},       {SDLK_s, 'S'},     {SDLK_KP_4, 0x64},
        {SDLK_LCTRL, 17},  {SDLK_RCTRL, 17},    {SDLK_5, '5'},     {SDLK_F1, 0x70},
    };
    for (const Case& c : cases) {
        Push_Key(c.sdl, true);
        auto msgs = Take();
        ASSERT_EQ(msgs.size(), 1u) << c.vk;
        EXPECT_EQ(msgs[0].id, platform::msg::keydown);
        EXPECT_EQ(msgs[0].wparam, static_cast<uintptr_t>(c.vk));
        // Bit 0x8000 says the key is held now. After the release the whole value must be 0, so
        // each case starts with its key up, even when two cases share a code.
        EXPECT_NE(platform::get_async_key_state(c.vk) & 0x8000, 0) << c.vk;
        Push_Key(c.sdl, false);
        msgs = Take();
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(msgs[0].id, platform::msg::keyup);
        EXPECT_EQ(platform::get_async_key_state(c.vk), 0);
    }
}

TEST_F(SdlMessages, AutoRepeatGivesRepeatedKeydowns) {
    Push_Key(SDLK_DOWN, true);
    Push_Key(SDLK_DOWN, true, true);
    Push_Key(SDLK_DOWN, true, true);
    auto msgs = Take();
    ASSERT_EQ(msgs.size(), 3u);
    for (const auto& m : msgs) {
        EXPECT_EQ(m.id, platform::msg::keydown);
        EXPECT_EQ(m.wparam, 40u);
    }
}

TEST_F(SdlMessages, UnknownKeysAreIgnored) {
    // No SDL key has this code, and it must give no message at all rather than a keydown with some
    // default code.
    Push_Key(SDLK_CAPSLOCK + 1000, true);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SdlMessages, AltEnterBelongsToTheWindow) {
    // Enter alone gives keydown 13 in the table above; here the Alt modifier makes the difference.
    Push_Key(SDLK_RETURN, true, false, KMOD_LALT);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SdlMessages, FocusAndClose) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // SDL copies the event into its queue, so the same struct can be changed and pushed again.
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    auto msgs = Take();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].id, platform::msg::activate_app);
    // For activate_app, wparam is 0 when focus is lost and 1 when it is gained.
    EXPECT_EQ(msgs[0].wparam, 0u);
    EXPECT_EQ(msgs[1].id, platform::msg::activate_app);
    EXPECT_EQ(msgs[1].wparam, 1u);
    EXPECT_EQ(msgs[2].id, platform::msg::close);
}

}  // namespace
