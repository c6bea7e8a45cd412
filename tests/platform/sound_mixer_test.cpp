// The mixer on a device without output: the samples it mixes for buffers
// played once or looped, stopped, resampled, attenuated and panned, and the
// argument checks of the buffer calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/fault.h"
#include "platform/sound.h"

namespace {

using namespace platform;

// Plays short hand-written buffers on a device that renders only when asked, and compares the
// frames it returns. SetUp gives the device a ramp length of 0, so gains take effect at once and
// samples can be checked exactly; the test of ramps swaps in another device. make and mono16 fill
// a buffer, and mix moves each playing buffer on by the frames it asks for, so the size and order
// of mix calls decide what later ones return. Rate is both the output rate and the buffers'
// default, which gives one source sample per output frame until a test changes it.
constexpr uint32_t Rate = 22050;

struct Mixed {
    std::vector<int16_t> left, right;
};

class SoundMixer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(create_null_sound_device(Rate, 0, device), ok); }
    // The device belongs to the fixture object and goes with it; planned faults live outside it
    // and must be cleared.
    void TearDown() override { clear_faults(); }

    // A buffer holding `bytes` of samples in the given format, with every control.
    std::unique_ptr<SoundBuffer> make(const void* bytes, uint32_t size, uint16_t channels, uint16_t bits,
                                      uint32_t rate = Rate) {
        SoundBufferDesc desc;
        // A buffer made without these flags refuses set_frequency, set_pan and set_volume.
        desc.flags = sound_caps::ctrl_frequency | sound_caps::ctrl_pan | sound_caps::ctrl_volume;
        desc.buffer_bytes = size;
        desc.format.channels = channels;
        desc.format.bits_per_sample = bits;
        // Bytes in one frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4, 8-bit mono
        // gives 1.
        desc.format.block_align = static_cast<uint16_t>(channels * bits / 8);
        desc.format.samples_per_sec = rate;
        desc.format.avg_bytes_per_sec = rate * desc.format.block_align;
        std::unique_ptr<SoundBuffer> b;
        EXPECT_EQ(device->create_sound_buffer(desc, b), ok);
        // The check above only records a failure, as ASSERT cannot be used in a function that
        // returns a value; the empty pointer must not reach the lock below.
        if (!b) return b;
        SoundLock lock;
        // A lock from offset 0 over the whole size does not wrap, so all bytes are in part1 and
        // part2 needs no copy.
        EXPECT_EQ(b->lock(0, size, lock, 0), ok);
        std::memcpy(lock.part1, bytes, lock.bytes1);
        EXPECT_EQ(b->unlock(lock), ok);
        return b;
    }
    std::unique_ptr<SoundBuffer> mono16(const std::vector<int16_t>& s, uint32_t rate = Rate) {
        return make(s.data(), static_cast<uint32_t>(s.size() * 2), 1, 16, rate);
    }

    Mixed mix(size_t frames) {
        // Filled with 12345 so that a frame the mixer leaves unwritten shows up; silence has to be
        // written as 0.
        std::vector<int16_t> out(2 * frames, 12345);
        device->mix(out.data(), frames);
        Mixed m;
        for (size_t k = 0; k < frames; ++k) {
            // The output is interleaved: frame k has its left sample at 2k and its right one at 2k
            // + 1.
            m.left.push_back(out[2 * k]);
            m.right.push_back(out[2 * k + 1]);
        }
        return m;
    }

    static uint32_t status_of(SoundBuffer& b) {
        // Starts at a value no test expects, so a status of 0 must come from the call.
        uint32_t s = 0xFFFF;
        EXPECT_EQ(b.get_status(s), ok);
        return s;
    }

    std::unique_ptr<SoundDevice> device;
};

// Four different values, so a sample tells the position it was read from: 3000 is the third frame.
const std::vector<int16_t> Four = {1000, 2000, 3000, 4000};

TEST_F(SoundMixer, OncePlaysToTheEndAndRewindsLoopedGoesRound) {
    auto once = mono16(Four);
    ASSERT_EQ(once->play(0), ok);
    EXPECT_EQ(status_of(*once), sound_status::playing);
    // Two frames more than the buffer holds: they come out silent, and the buffer stops by itself.
    Mixed m = mix(6);
    EXPECT_EQ(m.left, (std::vector<int16_t>{1000, 2000, 3000, 4000, 0, 0}));
    EXPECT_EQ(m.right, m.left);  // a mono sound is heard on both sides
    EXPECT_EQ(status_of(*once), 0u);
    uint32_t play = 99, write = 99;
    ASSERT_EQ(once->get_current_position(play, write), ok);
    EXPECT_EQ(play, 0u);
    // Played again it starts from the top.
    ASSERT_EQ(once->play(0), ok);
    EXPECT_EQ(mix(2).left, (std::vector<int16_t>{1000, 2000}));

    auto looped = mono16(Four);
    // Two of its four frames are still to come and would be added to the looped sound.
    once->stop();
    ASSERT_EQ(looped->play(sound_play::looping), ok);
    EXPECT_EQ(status_of(*looped), sound_status::playing | sound_status::looping);
    // Ten frames are two and a half rounds, with no gap or repeated sample at the wrap.
    EXPECT_EQ(mix(10).left, (std::vector<int16_t>{1000, 2000, 3000, 4000, 1000, 2000, 3000, 4000, 1000, 2000}));
    EXPECT_EQ(status_of(*looped), sound_status::playing | sound_status::looping);
}

TEST_F(SoundMixer, StopSilencesAtOnceAndPlayResumesWhereItStopped) {
    auto b = mono16(Four);
    ASSERT_EQ(b->play(sound_play::looping), ok);
    mix(2);
    ASSERT_EQ(b->stop(), ok);
    EXPECT_EQ(status_of(*b), 0u);
    // Mixing while stopped must not move the position: the next play still begins at 3000.
    EXPECT_EQ(mix(3).left, (std::vector<int16_t>{0, 0, 0}));
    ASSERT_EQ(b->play(0), ok);
    // play(0) also drops the looping flag, so 0 follows 4000 instead of 1000.
    EXPECT_EQ(mix(3).left, (std::vector<int16_t>{3000, 4000, 0}));
    EXPECT_EQ(b->stop(), ok);  // stopping a stopped buffer is no error
}

TEST_F(SoundMixer, PlayOnAPlayingSoundDoesNotRestartIt) {
    auto b = mono16(Four);
    ASSERT_EQ(b->play(0), ok);
    mix(2);
    ASSERT_EQ(b->play(sound_play::looping), ok);  // only the looping flag changes
    // The position stays at the third frame, and the new flag makes the sound wrap to 1000 rather
    // than end.
    EXPECT_EQ(mix(4).left, (std::vector<int16_t>{3000, 4000, 1000, 2000}));
    EXPECT_EQ(status_of(*b), sound_status::playing | sound_status::looping);
}

TEST_F(SoundMixer, FrequencyResamplesTheBuffer) {
    std::vector<int16_t> ramp;
    // Sample i is i * 1000, so each output value shows its source position: 500 lies halfway
    // between samples 0 and 1.
    for (int i = 0; i < 16; ++i) ramp.push_back(static_cast<int16_t>(i * 1000));
    auto b = mono16(ramp);

    // Twice the rate: an octave up, every second sample, over in half the time.
    ASSERT_EQ(b->set_frequency(2 * Rate), ok);
    uint32_t hz = 0;
    ASSERT_EQ(b->get_frequency(hz), ok);
    EXPECT_EQ(hz, 2 * Rate);
    ASSERT_EQ(b->play(0), ok);
    // Each output frame moves two samples on, so 16 samples last 8 frames and the ninth is silent.
    EXPECT_EQ(mix(9).left, (std::vector<int16_t>{0, 2000, 4000, 6000, 8000, 10000, 12000, 14000, 0}));
    EXPECT_EQ(status_of(*b), 0u);

    // Half the rate: each sample and the midpoint to the next.
    ASSERT_EQ(b->set_frequency(Rate / 2), ok);
    ASSERT_EQ(b->play(0), ok);
    // Each frame moves half a sample on; between 0 and 1000 the mixer gives (0 + 1000) / 2 = 500.
    EXPECT_EQ(mix(5).left, (std::vector<int16_t>{0, 500, 1000, 1500, 2000}));
    b->stop();

    // 0 goes back to the buffer's own rate, whatever the output's rate is.
    ASSERT_EQ(b->set_frequency(0), ok);
    ASSERT_EQ(b->get_frequency(hz), ok);
    EXPECT_EQ(hz, Rate);
    // This buffer's own rate is half the output's, so it gives the same midpoints without any
    // set_frequency call.
    auto slow = mono16(ramp, Rate / 2);
    ASSERT_EQ(slow->play(0), ok);
    EXPECT_EQ(mix(3).left, (std::vector<int16_t>{0, 500, 1000}));
}

TEST_F(SoundMixer, VolumeIsInHundredthsOfADecibelAndPanLowersTheFarSide) {
    struct Case {
        int32_t volume, pan;
        double left_gain, right_gain;
    };
    // The gain is 10^(hundredths / 2000): -600 gives 10^-0.3 = 0.501187. A negative pan lowers the
    // right side and a positive one the left, on top of the volume, so in the last row the right
    // side has -1200 in all, or 0.251189.
    const Case cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, 0.501187, 0.501187},  // -6 dB: about half
        {-2000, 0, 0.1, 0.1},           // -20 dB: a tenth
        {-4000, 0, 0.01, 0.01},
        {-10000, 0, 0.0, 0.0},          // silence
        {0, 2000, 0.1, 1.0},            // to the right: the left side 20 dB down
        {0, -10000, 1.0, 0.0},          // all left
        {-600, -600, 0.501187, 0.251189},
    };
    const std::vector<int16_t> loud = {20000, 20000, 20000, 20000};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        auto b = mono16(loud);
        ASSERT_EQ(b->set_volume(c.volume), ok);
        ASSERT_EQ(b->set_pan(c.pan), ok);
        // No case uses 1, so the getters must really write their results.
        int32_t v = 1, p = 1;
        ASSERT_EQ(b->get_volume(v), ok);
        ASSERT_EQ(b->get_pan(p), ok);
        EXPECT_EQ(v, c.volume);
        EXPECT_EQ(p, c.pan);
        ASSERT_EQ(b->play(0), ok);
        Mixed m = mix(2);
        // The margin of 2 allows for rounding: 20000 * 0.501187 is 10023.74.
        EXPECT_NEAR(m.left[1], 20000 * c.left_gain, 2.0);
        EXPECT_NEAR(m.right[1], 20000 * c.right_gain, 2.0);
    }
}

TEST_F(SoundMixer, ReadsEveryFormatAndSumsWithClipping) {
    // 8-bit samples are unsigned with silence at 128, and are scaled by 256: 192 gives 64 * 256 =
    // 16384, 0 gives -32768 and 255 gives 127 * 256 = 32512.
    const uint8_t mono8[] = {128 + 64, 128 - 64, 128, 255};
    const uint8_t stereo8[] = {128 + 32, 128 - 32, 0, 255};
    const int16_t stereo16[] = {1000, -1000, 32767, -32768};
    auto a = make(mono8, sizeof mono8, 1, 8);
    ASSERT_EQ(a->play(0), ok);
    Mixed m = mix(4);
    EXPECT_EQ(m.left, (std::vector<int16_t>{16384, -16384, 0, 32512}));
    EXPECT_EQ(m.right, m.left);

    auto b = make(stereo8, sizeof stereo8, 2, 8);
    // The first buffer has played its four frames and adds nothing, so this one is heard alone.
    ASSERT_EQ(b->play(0), ok);
    m = mix(2);
    EXPECT_EQ(m.left, (std::vector<int16_t>{8192, -32768}));
    EXPECT_EQ(m.right, (std::vector<int16_t>{-8192, 32512}));

    auto c = make(stereo16, sizeof stereo16, 2, 16);
    ASSERT_EQ(c->play(0), ok);
    m = mix(2);
    EXPECT_EQ(m.left, (std::vector<int16_t>{1000, 32767}));
    EXPECT_EQ(m.right, (std::vector<int16_t>{-1000, -32768}));

    // Two loud sounds together clip instead of wrapping round.
    auto d = mono16({30000, -30000, 100, 100});
    auto e = mono16({30000, -30000, 200, -50});
    ASSERT_EQ(d->play(0), ok);
    ASSERT_EQ(e->play(0), ok);
    // The sums are 60000, -60000, 300 and 50; the first two are held at the 16-bit limits.
    EXPECT_EQ(mix(4).left, (std::vector<int16_t>{32767, -32768, 300, 50}));
}

TEST_F(SoundMixer, NeverReadsPastABufferAtAnyFrequency) {
    // 7 bytes of 16-bit stereo hold one whole frame; the odd 3 bytes are never read.
    const int16_t frame_and_a_half[] = {111, 222, 333, 444};
    auto tiny = make(frame_and_a_half, 7, 2, 16);
    // The size stays as asked, 7, though playback uses only the first 4 bytes.
    ASSERT_EQ(tiny->size(), 7u);
    const uint32_t rates[] = {sound_limits::min_frequency, Rate, sound_limits::max_frequency};
    for (uint32_t hz : rates) {
        ASSERT_EQ(tiny->set_frequency(hz), ok);
        ASSERT_EQ(tiny->play(sound_play::looping), ok);
        // The loop is one frame long, so it wraps again and again at each rate. When the mixer
        // blends with the next frame, that must be the same frame again, or 333 and 444 would show
        // in the result.
        Mixed m = mix(300);
        for (size_t k = 0; k < m.left.size(); ++k) {
            ASSERT_EQ(m.left[k], 111) << hz << " Hz, frame " << k;
            ASSERT_EQ(m.right[k], 222) << hz << " Hz, frame " << k;
        }
        tiny->stop();
    }
    // A sound played once at the top frequency ends within the buffer.
    std::vector<int16_t> ramp(1001);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i);
    auto b = mono16(ramp);
    ASSERT_EQ(b->set_frequency(sound_limits::max_frequency), ok);
    ASSERT_EQ(b->play(0), ok);
    // 400 frames are more than the sound lasts at this frequency, so it has to have stopped by
    // itself.
    Mixed m = mix(400);
    EXPECT_EQ(status_of(*b), 0u);
    // Each sample equals its index, at most 1000; a larger value would have come from outside the
    // buffer.
    for (int16_t s : m.left) EXPECT_LE(s, 1000);
}

TEST_F(SoundMixer, StartsStopsAndVolumeChangesAreRampedWithoutClicks) {
    std::unique_ptr<SoundDevice> smooth;
    ASSERT_EQ(create_null_sound_device(Rate, default_ramp_frames, smooth), ok);
    // Swapped before a buffer is made, so b belongs to the ramping device.
    device = std::move(smooth);
    // A constant level, so a step in the output can come only from the gain.
    const std::vector<int16_t> loud(4000, 24000);
    auto b = mono16(loud);
    // The largest change, 24000, is spread over the ramp, with 2 more for rounding. A ramp of 100
    // frames, for instance, would allow steps of 240 + 2 = 242.
    const int max_jump = 24000 / static_cast<int>(default_ramp_frames) + 2;
    // `from` is the level heard last, so the join between two mix calls is checked as well.
    auto check_smooth = [&](const Mixed& m, int16_t from) {
        int16_t prev = from;
        for (int16_t s : m.left) {
            EXPECT_LE(std::abs(s - prev), max_jump);
            prev = s;
        }
    };

    ASSERT_EQ(b->play(sound_play::looping), ok);
    // Ten frames past the ramp, so the last sample has reached its final level.
    Mixed m = mix(default_ramp_frames + 10);
    check_smooth(m, 0);
    EXPECT_EQ(m.left.back(), 24000);

    ASSERT_EQ(b->set_volume(-10000), ok);
    m = mix(default_ramp_frames + 10);
    check_smooth(m, 24000);
    EXPECT_EQ(m.left.back(), 0);

    ASSERT_EQ(b->set_volume(0), ok);
    // Brings the gain back to full, so that the stop below fades from 24000.
    mix(default_ramp_frames + 10);
    ASSERT_EQ(b->stop(), ok);
    EXPECT_EQ(status_of(*b), 0u);  // stopped at once, heard fading for a moment
    m = mix(default_ramp_frames + 10);
    check_smooth(m, 24000);
    EXPECT_EQ(m.left.back(), 0);
}

TEST_F(SoundMixer, BufferCallsCheckTheirArguments) {
    auto b = mono16(Four);
    EXPECT_EQ(b->set_frequency(99), err::invalid_params);
    EXPECT_EQ(b->set_frequency(100001), err::invalid_params);
    // 0 is the top of the volume range: a sound can be lowered but not amplified.
    EXPECT_EQ(b->set_volume(1), err::invalid_params);
    EXPECT_EQ(b->set_volume(-10001), err::invalid_params);
    EXPECT_EQ(b->set_pan(10001), err::invalid_params);

    // A buffer made without controls refuses them.
    SoundBufferDesc bare;
    bare.buffer_bytes = 8;
    bare.format = {1, 1, Rate, 2 * Rate, 2, 16};
    std::unique_ptr<SoundBuffer> plain;
    ASSERT_EQ(device->create_sound_buffer(bare, plain), ok);
    EXPECT_EQ(plain->set_frequency(Rate), err::sound_control_unavailable);
    // A volume of 0 would change nothing and is still refused: the missing control decides, not
    // the value.
    EXPECT_EQ(plain->set_volume(0), err::sound_control_unavailable);
    EXPECT_EQ(plain->set_pan(0), err::sound_control_unavailable);

    // Faults planned by a test come back from the call they name.
    inject_fault("sound_buffer.play", 1, err::generic);
    EXPECT_EQ(b->play(0), err::generic);
    EXPECT_EQ(b->play(0), ok);
}

TEST_F(SoundMixer, CreateRefusesFormatsNoBufferCanHold) {
    struct Case {
        uint16_t channels, bits, block_align;
        uint32_t rate, bytes;
        Result expected;
    };
    // The accepted rows reach the ends of the rate range, 100 and 100000 Hz, and refused rows lie
    // one step outside. The alignment must be channels * bits / 8, so 16-bit stereo with 2 instead
    // of 4 is a bad format, while a wrong byte count gives invalid_params.
    const Case cases[] = {
        {1, 16, 2, Rate, 8, ok},
        {2, 8, 2, 100, 4, ok},
        {2, 16, 4, 100000, 0x1000, ok},
        {0, 16, 0, Rate, 8, err::sound_bad_format},
        {3, 16, 6, Rate, 12, err::sound_bad_format},
        {1, 0, 0, Rate, 8, err::sound_bad_format},
        {1, 24, 3, Rate, 9, err::sound_bad_format},
        {2, 16, 2, Rate, 8, err::sound_bad_format},  // alignment does not fit the frame
        {1, 16, 0, Rate, 8, err::sound_bad_format},
        {1, 16, 2, 0, 8, err::sound_bad_format},
        {1, 16, 2, 99, 8, err::sound_bad_format},
        {1, 16, 2, 100001, 8, err::sound_bad_format},
        {1, 16, 2, Rate, 0, err::invalid_params},
        {1, 16, 2, Rate, 3, err::invalid_params},
        {1, 16, 2, Rate, 0x10000000, err::invalid_params},
    };
    for (const Case& c : cases) {
        SoundBufferDesc desc;
        desc.buffer_bytes = c.bytes;
        // The byte rate is worked out from the row, so it agrees with the other fields and does
        // not cause a refusal of its own.
        desc.format = {1, c.channels, c.rate, c.rate * c.block_align, c.block_align, c.bits};
        std::unique_ptr<SoundBuffer> b;
        EXPECT_EQ(device->create_sound_buffer(desc, b), c.expected)
            << c.channels << " ch " << c.bits << " bits align " << c.block_align << " " << c.rate << " Hz "
            << c.bytes << " bytes";
        EXPECT_EQ(b != nullptr, c.expected == ok);
    }
}

TEST_F(SoundMixer, LockWrapsRoundAndHandsItsBytesOverOnUnlock) {
    auto b = mono16({1, 2, 3, 4});
    SoundLock lock;
    // The buffer has 8 bytes: 6 from offset 4 are the 4 up to the end and then 2 from the start.
    ASSERT_EQ(b->lock(4, 6, lock, 0), ok);
    ASSERT_EQ(lock.bytes1, 4u);
    ASSERT_EQ(lock.bytes2, 2u);
    SoundLock again;
    // One lock at a time: a second is refused until the first is handed back.
    EXPECT_EQ(b->lock(0, 2, again, 0), err::sound_invalid_call);
    const int16_t tail[] = {30, 40};
    const int16_t head = 10;
    std::memcpy(lock.part1, tail, 4);
    std::memcpy(lock.part2, &head, 2);
    SoundLock forged = lock;
    forged.bytes1 = 100;
    // A lock whose sizes were changed is refused, and the real one stays held, so the next unlock
    // still works.
    EXPECT_EQ(b->unlock(forged), err::invalid_params);
    ASSERT_EQ(b->unlock(lock), ok);
    EXPECT_EQ(b->unlock(lock), err::sound_invalid_call);
    ASSERT_EQ(b->play(0), ok);
    // Bytes 2 and 3 were outside the lock, so the sample 2 keeps its value.
    EXPECT_EQ(mix(4).left, (std::vector<int16_t>{10, 2, 30, 40}));

    EXPECT_EQ(b->lock(0, 9, lock, 0), err::invalid_params);
    // Valid offsets are 0 to 7, so 8 is refused even for one byte.
    EXPECT_EQ(b->lock(8, 1, lock, 0), err::invalid_params);
    // The flag overrides the count of 1 and locks all 8 bytes in one part.
    ASSERT_EQ(b->lock(0, 1, lock, sound_lock::entire_buffer), ok);
    EXPECT_EQ(lock.bytes1, 8u);
    EXPECT_EQ(lock.bytes2, 0u);
    ASSERT_EQ(b->unlock(lock), ok);
}

TEST_F(SoundMixer, BuffersOutliveTheirDevice) {
    auto b = mono16(Four);
    // The buffer must still answer calls with its device gone, so it cannot rely on the device
    // object being alive.
    device.reset();
    EXPECT_EQ(b->play(0), ok);
    EXPECT_EQ(status_of(*b), sound_status::playing);
    EXPECT_EQ(b->stop(), ok);
}

}  // namespace
