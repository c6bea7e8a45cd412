// The game's sound device: none headless or with the sound switched off, and
// the machine's audio device (SDL's dummy driver here) when there is one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fault.h"
#include "platform/platform.h"
#include "platform/sound.h"

namespace {

using namespace platform;

class SoundDeviceCreation : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void TearDown() override {
        clear_faults();
        use_null_sound_output(0);
        shutdown();
    }
    void start(const Config& config) {
        std::string error;
        ASSERT_TRUE(init(config, error)) << error;
    }
};

TEST_F(SoundDeviceCreation, NoDeviceHeadlessSwitchedOffOrFailed) {
    std::unique_ptr<SoundDevice> device;
    Config headless;
    headless.headless = true;
    start(headless);
    EXPECT_EQ(create_sound_device(device), err::sound_no_driver);
    EXPECT_EQ(device, nullptr);

    Config off;
    off.no_sound = true;
    shutdown();
    start(off);
    EXPECT_EQ(create_sound_device(device), err::sound_no_driver);
    use_null_sound_output(22050);  // switched off beats the tests' stand-in output
    EXPECT_EQ(create_sound_device(device), err::sound_no_driver);
    EXPECT_EQ(device, nullptr);

    shutdown();
    start({});
    inject_fault("sound.create", 1, err::out_of_memory);
    EXPECT_EQ(create_sound_device(device), err::out_of_memory);
    EXPECT_EQ(device, nullptr);
}

TEST_F(SoundDeviceCreation, PlaysThroughTheAudioDevice) {
    start({});
    std::unique_ptr<SoundDevice> device;
    ASSERT_EQ(create_sound_device(device), ok);
    EXPECT_GT(device->output_rate(), 0u);
    EXPECT_EQ(device->set_cooperative_level(sound_cooperative::normal), ok);
    EXPECT_EQ(device->set_cooperative_level(0), err::invalid_params);

    SoundBufferDesc desc;
    desc.flags = sound_caps::ctrl_volume;
    desc.buffer_bytes = 22050 * 2;
    desc.format = {1, 1, 22050, 44100, 2, 16};
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(device->create_sound_buffer(desc, buffer), ok);
    ASSERT_EQ(buffer->play(sound_play::looping), ok);
    uint32_t status = 0;
    ASSERT_EQ(buffer->get_status(status), ok);
    EXPECT_EQ(status, sound_status::playing | sound_status::looping);
    // Buffers go first, then the device, as the game releases them; the audio
    // thread may be mixing all the while.
    buffer.reset();
    device.reset();
    // And a second device opens after the first closed.
    ASSERT_EQ(create_sound_device(device), ok);
}

}  // namespace
