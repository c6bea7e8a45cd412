// Mixing cost: every slot of the game playing at once, resampled, into the
// audio device's 512-frame blocks at 44100 Hz.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/sound.h"

namespace {

using namespace platform;

void Mix_Playing_Buffers(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    std::unique_ptr<SoundDevice> device;
    create_null_sound_device(44100, default_ramp_frames, device);
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
    for (int i = 0; i < voices; ++i) {
        SoundBufferDesc desc;
        desc.flags = sound_caps::ctrl_frequency | sound_caps::ctrl_volume | sound_caps::ctrl_pan;
        const uint16_t channels = i % 2 ? 2 : 1;
        // Channels repeat every two voices and sample size every three, so the formats cycle after
        // six: mono 8-bit, stereo 16, mono 16, stereo 8, mono 16, stereo 16.
        const uint16_t bits = i % 3 ? 16 : 8;
        desc.format = {1, channels, 22050, 0, static_cast<uint16_t>(channels * bits / 8), bits};
        desc.buffer_bytes = 22050u * desc.format.block_align;  // one second
        std::unique_ptr<SoundBuffer> b;
        device->create_sound_buffer(desc, b);
        SoundLock lock;
        b->lock(0, desc.buffer_bytes, lock, 0);
        for (uint32_t k = 0; k < lock.bytes1; ++k) static_cast<uint8_t*>(lock.part1)[k] = static_cast<uint8_t>(k * 7);
        b->unlock(lock);
        // With 24 voices the rates run from 16000 to 50500, so voices 19 and up step through their
        // data faster than the device's 44100 and the rest slower.
        b->set_frequency(16000 + 1500 * static_cast<uint32_t>(i));  // the engine and hiss pitches vary
        b->set_volume(-300 * (i % 5));
        // Each buffer holds 22050 frames; without looping a voice would run out and later
        // iterations would have less to mix.
        b->play(sound_play::looping);
        buffers.push_back(std::move(b));
    }
    std::vector<int16_t> out(2 * 512);
    for (auto _ : state) {
        device->mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    // An item is one stereo frame, not one sample.
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(Mix_Playing_Buffers)->Arg(1)->Arg(4)->Arg(24);

}  // namespace
