// The machine's audio device through SDL: 16-bit stereo at the rate the
// device prefers (44100 Hz asked), filled by the mixer on SDL's audio thread.
#include <SDL.h>

#include "platform/sound_mixer.h"

namespace platform {
namespace {

class SdlSoundOutput final : public SoundOutput {
public:
    SdlSoundOutput(SDL_AudioDeviceID device, uint32_t rate) : device_(device), rate_(rate) {}

    ~SdlSoundOutput() override {
        if (device_ == 0) return;
        // Closing waits for a callback that is running; none starts after it.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    uint32_t rate() const override { return rate_; }

    void start(std::shared_ptr<Mixer> mixer) override {
        SDL_LockAudioDevice(device_);
        mixer_ = std::move(mixer);
        SDL_UnlockAudioDevice(device_);
        SDL_PauseAudioDevice(device_, 0);
    }

    static void SDLCALL fill(void* self, Uint8* stream, int len) {
        auto* out = static_cast<SdlSoundOutput*>(self);
        auto* samples = reinterpret_cast<int16_t*>(stream);
        const size_t frames = static_cast<size_t>(len) / (2 * sizeof(int16_t));
        if (out->mixer_) {
            out->mixer_->mix(samples, frames);
        } else {
            SDL_memset(stream, 0, static_cast<size_t>(len));
        }
    }

    SDL_AudioDeviceID device_;
    uint32_t rate_;
    std::shared_ptr<Mixer> mixer_;
};

}  // namespace

std::unique_ptr<SoundOutput> open_sdl_sound_output(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // The callback needs the output object, which needs the device id: make
    // the object first and hand the device to it once opened.
    auto out = std::make_unique<SdlSoundOutput>(0, 0);
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;  // about 12 ms a block: short enough for the countdown to sound on time
    want.callback = &SdlSoundOutput::fill;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    out->device_ = device;
    out->rate_ = have.freq > 0 ? static_cast<uint32_t>(have.freq) : 44100u;
    return out;
}

}  // namespace platform
