// Local to src/platform: the mixer behind the sound device, and the output
// that feeds the machine's audio device from it.
//
// The mixer owns every buffer's samples and play state. Its one mutex guards
// them: the game's thread takes it for each buffer call, the audio device's
// thread for each block it mixes. Nothing else is shared between the two.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace platform {

// Left and right gains moving toward their targets, one step per output frame.
struct GainRamp {
    float left = 0.0f, right = 0.0f;
    float target_left = 0.0f, target_right = 0.0f;
    float step_left = 0.0f, step_right = 0.0f;
    uint32_t frames_left = 0;  // steps still to take; 0: at the target
};

// One sound buffer as the mixer sees it.
struct Voice {
    // Fixed at creation.
    std::vector<uint8_t> data;  // the PCM bytes, as the buffer's format says
    uint32_t caps = 0;          // sound_caps bits
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint16_t block_align = 2;
    uint32_t frames = 0;        // whole sample frames in `data`
    uint32_t own_rate = 22050;  // Hz of the format

    // Settings.
    uint32_t frequency = 0;  // 0: own_rate
    int32_t volume = 0;
    int32_t pan = 0;
    float target_left = 1.0f, target_right = 1.0f;  // linear gains of volume and pan

    // Play state.
    bool playing = false;
    bool looping = false;
    uint64_t position = 0;  // sample frames, 32.32 fixed point
    GainRamp gain;

    // A stopped sound fades out over a few milliseconds from where it was,
    // while the buffer itself already reports stopped at the stop position.
    bool tail_active = false;
    bool tail_looping = false;
    uint64_t tail_position = 0;
    GainRamp tail_gain;

    // The range handed out by lock, written back by unlock.
    bool locked = false;
    std::vector<uint8_t> staging;
    uint32_t lock_offset = 0;
    uint32_t lock_bytes = 0;
};

class Mixer {
public:
    Mixer(uint32_t output_rate, uint32_t ramp_frames);

    // Guards every voice; held by the buffer calls and by mix().
    std::mutex mutex;

    uint32_t output_rate() const { return output_rate_; }
    uint32_t ramp_frames() const { return ramp_frames_; }

    // Takes a voice into the mix list / drops it (the caller holds no lock).
    Voice* add(std::unique_ptr<Voice> voice);
    void remove(Voice* voice);

    // The caller holds the mutex for these.
    void start(Voice& v, bool looping);
    void stop(Voice& v);
    void update_targets(Voice& v);  // after a volume or pan change

    // Takes the mutex and mixes `frames` stereo frames into `out`.
    void mix(int16_t* out, size_t frames);

private:
    uint64_t step_of(const Voice& v) const;
    void mix_voice(Voice& v, size_t frames);
    void mix_tail(Voice& v, size_t frames);

    uint32_t output_rate_;
    uint32_t ramp_frames_;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<float> accumulator_;
};

// Linear gain of a level in hundredths of a decibel; -10000 and below is silence.
float gain_of_level(int32_t hundredths_db);

// Feeds the machine's audio device from a mixer, on the device's own thread.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Frames per second the device asked for; the mixer runs at this rate.
    virtual uint32_t rate() const = 0;
    // Starts pulling blocks from `mixer`.
    virtual void start(std::shared_ptr<Mixer> mixer) = 0;
};

// Opens the machine's default audio device, paused. Null, with the reason in
// `error`, when there is none.
std::unique_ptr<SoundOutput> open_sdl_sound_output(std::string& error);

}  // namespace platform
