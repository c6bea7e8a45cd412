// The sound device and its static sound buffers: the stand-in for the sound
// calls the game makes.
//
// A sound buffer holds PCM samples (8-bit unsigned or 16-bit signed, mono or
// stereo) written once through lock/unlock. Played once it runs to its end and
// stops, its position back at the start; looped it runs until stopped. Stop
// keeps the position, so the next play resumes there. Each buffer has its own
// frequency (resampled to the output rate), volume in hundredths of a decibel
// (-10000 silent .. 0 full) and pan. Every playing buffer is mixed into one
// 16-bit stereo output; volume changes, starts and stops are ramped over a few
// milliseconds so they do not click.
//
// The game's sound device plays through SDL's audio device. With no audio
// device, or with the sound switched off in the configuration, or headless,
// creating it fails and the game runs silent. Tests and benchmarks make a
// device with no output and call mix() themselves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/results.h"

namespace platform {

namespace err {
// The buffer was created without the control the call needs.
constexpr Result sound_control_unavailable = make_sound_result(30);
}  // namespace err

// Buffer description flags: the controls a buffer offers.
namespace sound_caps {
constexpr uint32_t ctrl_frequency = 0x20;
constexpr uint32_t ctrl_pan = 0x40;
constexpr uint32_t ctrl_volume = 0x80;
}  // namespace sound_caps

// Bits of a buffer's status.
namespace sound_status {
constexpr uint32_t playing = 0x1;
constexpr uint32_t looping = 0x4;
}  // namespace sound_status

// Play flags.
namespace sound_play {
constexpr uint32_t looping = 0x1;
}  // namespace sound_play

// Lock flags: start at the write cursor instead of the given offset, or lock
// the whole buffer whatever size is asked.
namespace sound_lock {
constexpr uint32_t from_write_cursor = 0x1;
constexpr uint32_t entire_buffer = 0x2;
}  // namespace sound_lock

namespace sound_cooperative {
constexpr uint32_t normal = 0x1;
constexpr uint32_t priority = 0x2;
constexpr uint32_t exclusive = 0x3;
}  // namespace sound_cooperative

// Limits of what a buffer accepts.
namespace sound_limits {
constexpr uint32_t min_frequency = 100;       // Hz
constexpr uint32_t max_frequency = 100000;    // Hz
constexpr uint32_t min_buffer_bytes = 4;
constexpr uint32_t max_buffer_bytes = 0x0FFFFFFF;
constexpr int32_t min_volume = -10000;        // hundredths of a decibel: silence
constexpr int32_t max_volume = 0;             // full volume
constexpr int32_t pan_left = -10000;          // right channel silent
constexpr int32_t pan_right = 10000;          // left channel silent
}  // namespace sound_limits

// PCM format of a buffer's samples.
struct WaveFormat {
    uint16_t format_tag = 1;        // 1 = PCM, the only format offered
    uint16_t channels = 1;          // 1 or 2
    uint32_t samples_per_sec = 0;   // Hz, 100..100000
    uint32_t avg_bytes_per_sec = 0; // samples_per_sec * block_align (not checked)
    uint16_t block_align = 0;       // bytes per sample frame: channels * bits / 8
    uint16_t bits_per_sample = 0;   // 8 (unsigned) or 16 (signed, little-endian)
};

struct SoundBufferDesc {
    uint32_t flags = 0;         // sound_caps bits
    uint32_t buffer_bytes = 0;  // size of the sample data
    WaveFormat format;
};

// What a lock hands out: the locked bytes in one or two parts (the second
// when the locked range runs past the end and wraps to the start). The caller
// writes them and hands the same record back to unlock.
struct SoundLock {
    void* part1 = nullptr;
    uint32_t bytes1 = 0;
    void* part2 = nullptr;
    uint32_t bytes2 = 0;
};

class Mixer;
class SoundOutput;
struct Voice;

class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    // Starts playing from the current position (flags: sound_play::looping).
    // Playing a buffer that already plays only changes its looping flag.
    Result play(uint32_t flags);
    // Stops at once; the position stays where the sound was.
    Result stop();
    // sound_status bits.
    Result get_status(uint32_t& status) const;

    // Hz in 100..100000, or 0 for the buffer's own rate. Needs ctrl_frequency.
    Result set_frequency(uint32_t hz);
    Result get_frequency(uint32_t& hz) const;
    // Hundredths of a decibel, -10000..0. Needs ctrl_volume.
    Result set_volume(int32_t volume);
    Result get_volume(int32_t& volume) const;
    // -10000 (left only) .. 10000 (right only); the far channel is lowered by
    // that many hundredths of a decibel. Needs ctrl_pan.
    Result set_pan(int32_t pan);
    Result get_pan(int32_t& pan) const;

    // Byte offsets of the play position and of the first byte safe to write.
    Result get_current_position(uint32_t& play, uint32_t& write) const;

    // Locks `bytes` bytes from `offset` (or from the write cursor, or the whole
    // buffer, by flags) for writing. One lock at a time.
    Result lock(uint32_t offset, uint32_t bytes, SoundLock& out, uint32_t flags);
    // Hands the written bytes to the buffer; `locked` is the record lock gave.
    Result unlock(const SoundLock& locked);

    uint32_t size() const;

private:
    friend class SoundDevice;
    SoundBuffer(std::shared_ptr<Mixer> mixer, Voice* voice);
    std::shared_ptr<Mixer> mixer_;
    Voice* voice_;  // owned by the mixer
};

class SoundDevice {
public:
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // sound_cooperative level; the device is shared with other programs in all.
    Result set_cooperative_level(uint32_t level);

    // A silent, stopped buffer at position 0. Fails with err::sound_bad_format
    // for a format other than 8/16-bit PCM with 1 or 2 channels, a consistent
    // block alignment and a rate in 100..100000 Hz, and with
    // err::invalid_params for a size outside 4..0x0FFFFFFF bytes.
    Result create_sound_buffer(const SoundBufferDesc& desc, std::unique_ptr<SoundBuffer>& out);

    // Frames per second of the mixed output.
    uint32_t output_rate() const;

    // Mixes `frames` frames of every playing buffer into `out` (interleaved
    // left, right; 2 * frames values, overwritten) and moves the buffers on.
    // The audio device calls it from its own thread; a device without output
    // plays only what its owner mixes this way.
    void mix(int16_t* out, size_t frames);

private:
    friend Result create_sound_device(std::unique_ptr<SoundDevice>& out);
    friend Result create_null_sound_device(uint32_t, uint32_t, std::unique_ptr<SoundDevice>&);
    explicit SoundDevice(std::shared_ptr<Mixer> mixer);
    std::shared_ptr<Mixer> mixer_;
    std::unique_ptr<SoundOutput> output_;  // null: mixed only by mix()
};

// The game's sound device on the machine's audio output. Fails with
// err::sound_no_driver when there is none, when the configuration turns the
// sound off, or headless; a missing audio device is also told on standard error.
Result create_sound_device(std::unique_ptr<SoundDevice>& out);

// Frames over which starts, stops and volume changes are ramped by default.
constexpr uint32_t default_ramp_frames = 128;

// A sound device with no output, for tests and benchmarks: nothing plays
// until mix() is called. `ramp_frames` 0 makes every change immediate.
Result create_null_sound_device(uint32_t output_rate, uint32_t ramp_frames,
                                  std::unique_ptr<SoundDevice>& out);

// Tests of the game's sound start-up: while output_rate is not 0,
// create_sound_device makes a device with no output even headless (unless the
// configuration turns the sound off). 0 goes back to the audio device.
void use_null_sound_output(uint32_t output_rate, uint32_t ramp_frames = default_ramp_frames);

}  // namespace platform
