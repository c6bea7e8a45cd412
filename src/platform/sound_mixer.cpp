// The mixer: every playing buffer resampled to the output rate with linear
// interpolation, scaled by its ramped gains and summed into 16-bit stereo.
//
// Positions are sample frames in 32.32 fixed point, so a buffer played at its
// own rate on an output of the same rate reads each frame exactly once, and
// one at twice the output rate reads every second frame. A read never goes
// past the last whole frame of a buffer, whatever the frequency.
#include <algorithm>
#include <cmath>

#include "platform/sound_mixer.h"

namespace platform {
namespace {

constexpr float one_over_2_32 = 1.0f / 4294967296.0f;

// One sample of `channel` in frame `frame` (frame < v.frames), as -1..1.
inline float sample_at(const Voice& v, uint32_t frame, uint32_t channel) {
    const uint8_t* p = v.data.data() + static_cast<size_t>(frame) * v.block_align;
    if (v.bits == 8) return (static_cast<int>(p[channel]) - 128) * (1.0f / 128.0f);
    const uint8_t* q = p + channel * 2;
    auto s = static_cast<int16_t>(static_cast<uint16_t>(q[0] | (q[1] << 8)));
    return s * (1.0f / 32768.0f);
}

void ramp_to(GainRamp& g, float left, float right, uint32_t frames) {
    if (frames == 0) {
        g.left = left;
        g.right = right;
        g.step_left = g.step_right = 0.0f;
        g.frames_left = 0;
        return;
    }
    g.step_left = (left - g.left) / static_cast<float>(frames);
    g.step_right = (right - g.right) / static_cast<float>(frames);
    g.frames_left = frames;
    g.target_left = left;
    g.target_right = right;
}

inline void advance(GainRamp& g) {
    if (g.frames_left == 0) return;
    if (--g.frames_left == 0) {
        g.left = g.target_left;
        g.right = g.target_right;
    } else {
        g.left += g.step_left;
        g.right += g.step_right;
    }
}

// Mixes from `position` on until `frames` output frames are done or the
// buffer ends; false when a sound played once reached its end.
inline bool run(const Voice& v, uint64_t& position, bool looping, uint64_t step, GainRamp& gain,
                float* acc, size_t frames) {
    const uint64_t end = static_cast<uint64_t>(v.frames) << 32;
    const bool stereo = v.channels == 2;
    for (size_t k = 0; k < frames; ++k) {
        const auto i = static_cast<uint32_t>(position >> 32);
        uint32_t j = i + 1;
        if (j >= v.frames) j = looping ? 0 : i;
        const float f = static_cast<float>(position & 0xFFFFFFFFu) * one_over_2_32;
        const float l0 = sample_at(v, i, 0);
        const float l = l0 + (sample_at(v, j, 0) - l0) * f;
        float r = l;
        if (stereo) {
            const float r0 = sample_at(v, i, 1);
            r = r0 + (sample_at(v, j, 1) - r0) * f;
        }
        acc[2 * k] += l * gain.left;
        acc[2 * k + 1] += r * gain.right;
        advance(gain);
        position += step;
        if (position >= end) {
            if (!looping) return false;
            position %= end;
        }
    }
    return true;
}

}  // namespace

float gain_of_level(int32_t hundredths_db) {
    if (hundredths_db <= sound_limits::min_volume) return 0.0f;
    if (hundredths_db >= 0) return 1.0f;
    return std::pow(10.0f, static_cast<float>(hundredths_db) / 2000.0f);
}

Mixer::Mixer(uint32_t output_rate, uint32_t ramp_frames)
    : output_rate_(output_rate ? output_rate : 44100), ramp_frames_(ramp_frames) {}

Voice* Mixer::add(std::unique_ptr<Voice> voice) {
    std::lock_guard<std::mutex> hold(mutex);
    update_targets(*voice);
    voices_.push_back(std::move(voice));
    return voices_.back().get();
}

void Mixer::remove(Voice* voice) {
    std::lock_guard<std::mutex> hold(mutex);
    std::erase_if(voices_, [voice](const std::unique_ptr<Voice>& v) { return v.get() == voice; });
}

void Mixer::start(Voice& v, bool looping) {
    v.looping = looping;
    if (v.playing || v.frames == 0) return;
    v.playing = true;
    v.gain.left = v.gain.right = 0.0f;
    ramp_to(v.gain, v.target_left, v.target_right, ramp_frames_);
}

void Mixer::stop(Voice& v) {
    if (!v.playing) return;
    v.playing = false;
    if (ramp_frames_ == 0) return;
    v.tail_active = true;
    v.tail_looping = v.looping;
    v.tail_position = v.position;
    v.tail_gain = v.gain;
    ramp_to(v.tail_gain, 0.0f, 0.0f, ramp_frames_);
}

void Mixer::update_targets(Voice& v) {
    const float level = gain_of_level(v.volume);
    v.target_left = level * (v.pan > 0 ? gain_of_level(-v.pan) : 1.0f);
    v.target_right = level * (v.pan < 0 ? gain_of_level(v.pan) : 1.0f);
    if (v.playing) ramp_to(v.gain, v.target_left, v.target_right, ramp_frames_);
}

uint64_t Mixer::step_of(const Voice& v) const {
    const uint64_t hz = v.frequency ? v.frequency : v.own_rate;
    return (hz << 32) / output_rate_;
}

void Mixer::mix_voice(Voice& v, size_t frames) {
    if (!run(v, v.position, v.looping, step_of(v), v.gain, accumulator_.data(), frames)) {
        // Played to its end: stopped, and the next play starts from the top.
        v.playing = false;
        v.position = 0;
    }
}

void Mixer::mix_tail(Voice& v, size_t frames) {
    const size_t n = std::min<size_t>(frames, v.tail_gain.frames_left);
    const bool more = run(v, v.tail_position, v.tail_looping, step_of(v), v.tail_gain, accumulator_.data(), n);
    if (!more || v.tail_gain.frames_left == 0) v.tail_active = false;
}

void Mixer::mix(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> hold(mutex);
    if (accumulator_.size() < 2 * frames) accumulator_.resize(2 * frames);
    std::fill_n(accumulator_.begin(), 2 * frames, 0.0f);
    for (const auto& v : voices_) {
        if (v->tail_active) mix_tail(*v, frames);
        if (v->playing) mix_voice(*v, frames);
    }
    for (size_t k = 0; k < 2 * frames; ++k) {
        const long s = std::lrint(accumulator_[k] * 32768.0f);
        out[k] = static_cast<int16_t>(std::clamp(s, -32768L, 32767L));
    }
}

}  // namespace platform
