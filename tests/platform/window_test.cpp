// The message queue, key state, cursor counter and key names, on the null backend.
#include <gtest/gtest.h>

#include "platform/fault.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

std::vector<platform::Message> g_seen;
// Recording comes before forwarding because default handling of a close destroys the window inside
// the same call. Saved the other way round, the nested destroy would land ahead of the close in
// g_seen.
intptr_t Recording_Proc(uint32_t id, uintptr_t w, intptr_t l) {
    g_seen.push_back({id, w, l});
    return platform::default_window_proc(id, w, l);
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        // g_seen is a global, so messages from an earlier test, including those sent during its
        // teardown, would otherwise be counted here.
        g_seen.clear();
        platform::Config config;
        config.headless = true;
        std::string error;
        ASSERT_TRUE(platform::init(config, error));
    }
    void TearDown() override {
        platform::destroy_window();
        platform::unregister_window_class();
        platform::reset_input_state();
        // A fault that was injected but not used up must not reach the next test.
        platform::clear_faults();
        platform::shutdown();
    }
};

TEST_F(Window, ClassAndWindowCreation) {
    EXPECT_FALSE(platform::create_window("Veskari_Class", "Kelvara"));  // no class yet
    EXPECT_FALSE(platform::register_window_class({nullptr, Recording_Proc}));
    ASSERT_TRUE(platform::register_window_class({"Veskari_Class", Recording_Proc}));
    EXPECT_FALSE(platform::register_window_class({"Veskari_Class", Recording_Proc}));
    EXPECT_FALSE(platform::create_window("Other_Class", "Kelvara"));
    // The fault is used up by one creation: the same call fails on the next line and succeeds on
    // the one after.
    platform::inject_fault("window.create", 1, platform::err::generic);
    EXPECT_FALSE(platform::create_window("Veskari_Class", "Kelvara"));
    ASSERT_TRUE(platform::create_window("Veskari_Class", "Kelvara"));
    // One message in total shows that the refused creations sent nothing to the window procedure.
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].id, platform::msg::create);
}

TEST_F(Window, CloseDestroysAndTheQueueKeepsOrder) {
    ASSERT_TRUE(platform::register_window_class({"Veskari_Class", Recording_Proc}));
    ASSERT_TRUE(platform::create_window("Veskari_Class", "Kelvara"));
    platform::inject_key('Y', true);
    platform::post_message(platform::msg::close);
    platform::Message m;
    std::vector<uint32_t> ids;
    while (platform::peek_message(m)) {
        ids.push_back(m.id);
        platform::dispatch_message(m);
    }
    // The test posts no activate_app itself; creating the window queued it, ahead of the key.
    // Destroy is missing from the list because it reaches the procedure directly, not through the
    // queue.
    EXPECT_EQ(ids, (std::vector<uint32_t>{platform::msg::activate_app, platform::msg::keydown, platform::msg::close}));
    EXPECT_FALSE(platform::window_exists());
    EXPECT_EQ(g_seen.back().id, platform::msg::destroy);
    EXPECT_FALSE(platform::peek_message(m));
}

TEST_F(Window, KeyStateAndOddKeys) {
    platform::inject_key(platform::vk::left, true);
    // The cast matters for the top bit: read as a signed 16-bit number the value is -32768, which
    // would not compare equal to 0x8000u.
    EXPECT_EQ(static_cast<uint16_t>(platform::get_async_key_state(platform::vk::left)), 0x8000u);
    platform::inject_key(platform::vk::left, false);
    EXPECT_EQ(platform::get_async_key_state(platform::vk::left), 0);
    // Codes outside 1 to 255 are dropped on injection and read as up. 256 is the first one past
    // the end.
    for (int odd : {-1, 0, 256, 100000}) {
        platform::inject_key(odd, true);
        EXPECT_EQ(platform::get_async_key_state(odd), 0);
    }
}

TEST_F(Window, CursorCounter) {
    // show_cursor returns the count after the change, so a first result of -1 means it began at 0.
    EXPECT_EQ(platform::show_cursor(false), -1);
    EXPECT_EQ(platform::show_cursor(false), -2);
    EXPECT_EQ(platform::show_cursor(true), -1);
    EXPECT_EQ(platform::show_cursor(true), 0);
}

TEST(KeyNames, RoundTripAndUnknowns) {
    struct Case {
        const char* name;
        int code;
    };
    // Letters and digits have their character codes as key codes, the rest have fixed numbers.
    // Each row is checked in both directions.
    const Case cases[] = {{"RETURN", 13}, {"ESCAPE", 27}, {"SPACE", 32}, {"LEFT", 37}, {"UP", 38},
                          {"RIGHT", 39},  {"DOWN", 40},   {"CONTROL", 17}, {"NUMPAD4", 0x64},
                          {"Y", 'Y'},     {"N", 'N'},     {"S", 'S'},     {"F10", 0x79}, {"7", '7'}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::key_from_name(c.name), c.code) << c.name;
        EXPECT_EQ(platform::key_name(c.code), c.name);
    }
    // Lookup ignores case and an optional VK_ prefix. A bare prefix leaves no name, so it gives -1
    // like an unknown key.
    EXPECT_EQ(platform::key_from_name("vk_escape"), 27);
    EXPECT_EQ(platform::key_from_name("return"), 13);
    EXPECT_EQ(platform::key_from_name("NOSUCHKEY"), -1);
    EXPECT_EQ(platform::key_from_name(""), -1);
    EXPECT_EQ(platform::key_from_name("VK_"), -1);
}

}  // namespace
