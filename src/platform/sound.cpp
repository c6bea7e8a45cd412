// The sound device and buffer calls: argument checks, fault injection and the
// hand-over to the mixer, which owns the samples and the play state.
#include "platform/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/fault.h"
#include "platform/platform.h"
#include "platform/sound_mixer.h"

namespace platform {
namespace {

// Set by tests: create_sound_device makes a device without output.
uint32_t g_null_output_rate = 0;
// Used together with g_null_output_rate, and only while that is not 0.
uint32_t g_null_output_ramp = default_ramp_frames;

// Channels and bits are checked first, so the expected block size can only be 1, 2 or 4; 16-bit
// stereo needs 2 * 16 / 8 = 4. Passing this check also guarantees a block_align above 0, by which
// create_sound_buffer divides.
bool format_usable(const WaveFormat& f) {
    if (f.format_tag != 1) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bits_per_sample != 8 && f.bits_per_sample != 16) return false;
    if (f.block_align != f.channels * f.bits_per_sample / 8) return false;
    return f.samples_per_sec >= sound_limits::min_frequency && f.samples_per_sec <= sound_limits::max_frequency;
}

}  // namespace

// --- SoundBuffer -------------------------------------------------------------

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, Voice* voice) : mixer_(std::move(mixer)), voice_(voice) {}

// The voice belongs to the mixer and must not be used after this. The shared mixer_ keeps the
// mixer alive for as long as a buffer exists, so a buffer may outlive its SoundDevice.
SoundBuffer::~SoundBuffer() { mixer_->remove(voice_); }

// Like the other buffer calls, it asks check_fault before taking the mutex or changing anything,
// so an injected failure leaves the buffer as it was. The mutex guards the voice against the audio
// thread, which mixes at the same time.
Result SoundBuffer::play(uint32_t flags) {
    if (Result r = check_fault("sound_buffer.play"); r != ok) return r;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    mixer_->start(*voice_, (flags & sound_play::looping) != 0);
    return ok;
}

Result SoundBuffer::stop() {
    if (Result r = check_fault("sound_buffer.stop"); r != ok) return r;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    mixer_->stop(*voice_);
    return ok;
}

Result SoundBuffer::get_status(uint32_t& status) const {
    if (Result r = check_fault("sound_buffer.get_status"); r != ok) return r;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    status = 0;
    // The looping bit is reported only together with playing: a looped sound that plays gives 0x1
    // | 0x4 = 5, and the same sound stopped gives 0.
    if (voice_->playing) status = sound_status::playing | (voice_->looping ? sound_status::looping : 0);
    return ok;
}

Result SoundBuffer::set_frequency(uint32_t hz) {
    if (Result r = check_fault("sound_buffer.set_frequency"); r != ok) return r;
    if (!(voice_->caps & sound_caps::ctrl_frequency)) return err::sound_control_unavailable;
    // 0 passes because it stands for the buffer's own rate, while 50 is refused as below the
    // minimum. The 0 is stored as it is and resolved when read.
    if (hz != 0 && (hz < sound_limits::min_frequency || hz > sound_limits::max_frequency))
        return err::invalid_params;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    voice_->frequency = hz;
    return ok;
}

Result SoundBuffer::get_frequency(uint32_t& hz) const {
    if (Result r = check_fault("sound_buffer.get_frequency"); r != ok) return r;
    if (!(voice_->caps & sound_caps::ctrl_frequency)) return err::sound_control_unavailable;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    // The caller gets a real rate, not the stored 0: a 22050 Hz buffer set to 0 reports 22050.
    hz = voice_->frequency ? voice_->frequency : voice_->own_rate;
    return ok;
}

Result SoundBuffer::set_volume(int32_t volume) {
    if (Result r = check_fault("sound_buffer.set_volume"); r != ok) return r;
    if (!(voice_->caps & sound_caps::ctrl_volume)) return err::sound_control_unavailable;
    if (volume < sound_limits::min_volume || volume > sound_limits::max_volume) return err::invalid_params;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    voice_->volume = volume;
    // The mixer works from targets derived from volume and pan, so storing the number alone would
    // not be enough. Both steps happen under one hold of the mutex, so the mixer does not see a
    // new volume with old targets.
    mixer_->update_targets(*voice_);
    return ok;
}

Result SoundBuffer::get_volume(int32_t& volume) const {
    if (Result r = check_fault("sound_buffer.get_volume"); r != ok) return r;
    if (!(voice_->caps & sound_caps::ctrl_volume)) return err::sound_control_unavailable;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    volume = voice_->volume;
    return ok;
}

Result SoundBuffer::set_pan(int32_t pan) {
    if (Result r = check_fault("sound_buffer.set_pan"); r != ok) return r;
    if (!(voice_->caps & sound_caps::ctrl_pan)) return err::sound_control_unavailable;
    // An out-of-range pan is refused, not clamped, and the old pan stays in force.
    if (pan < sound_limits::pan_left || pan > sound_limits::pan_right) return err::invalid_params;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    voice_->pan = pan;
    mixer_->update_targets(*voice_);
    return ok;
}

Result SoundBuffer::get_pan(int32_t& pan) const {
    if (Result r = check_fault("sound_buffer.get_pan"); r != ok) return r;
    if (!(voice_->caps & sound_caps::ctrl_pan)) return err::sound_control_unavailable;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    pan = voice_->pan;
    return ok;
}

Result SoundBuffer::get_current_position(uint32_t& play, uint32_t& write) const {
    if (Result r = check_fault("sound_buffer.get_current_position"); r != ok) return r;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    // The upper 32 bits of position count whole sample frames, and the rest is dropped. At frame
    // 10 of a 16-bit stereo buffer, with 4 bytes a frame, the result is byte 40.
    play = static_cast<uint32_t>(voice_->position >> 32) * voice_->block_align;
    // No safety gap ahead of the play position is needed, since lock gives the caller a copy and
    // not the samples being played.
    write = play;
    return ok;
}

// The flags are applied in order, so entire_buffer wins over from_write_cursor when both are
// given. A successful lock must be followed by an unlock before the next one.
Result SoundBuffer::lock(uint32_t offset, uint32_t bytes, SoundLock& out, uint32_t flags) {
    if (Result r = check_fault("sound_buffer.lock"); r != ok) return r;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    Voice& v = *voice_;
    const auto size = static_cast<uint32_t>(v.data.size());
    if (v.locked) return err::sound_invalid_call;
    if (flags & sound_lock::from_write_cursor) offset = static_cast<uint32_t>(v.position >> 32) * v.block_align;
    if (flags & sound_lock::entire_buffer) {
        offset = 0;
        bytes = size;
    }
    // This also protects the arithmetic below: with offset below size, size - offset cannot wrap,
    // and bytes no larger than size means the range wraps round the end at most once.
    if (bytes == 0 || bytes > size || offset >= size) return err::invalid_params;
    // The caller writes a copy; unlock hands it to the mixer under the mutex,
    // so a buffer that plays while it is written never reads half a write.
    try {
        // Done before any lock field is set, so running out of memory leaves the buffer unlocked.
        v.staging.resize(bytes);
    } catch (const std::bad_alloc&) {
        return err::out_of_memory;
    }
    // The part up to the end of the buffer; the rest comes from its start. With a size of 1000, an
    // offset of 900 and 300 bytes, first is 100 and the other 200 are bytes 0 to 199.
    const uint32_t first = std::min(bytes, size - offset);
    // The copy begins with the current samples, so bytes the caller leaves unwritten keep their
    // old sound when they are handed back.
    std::memcpy(v.staging.data(), v.data.data() + offset, first);
    std::memcpy(v.staging.data() + first, v.data.data(), bytes - first);
    v.locked = true;
    v.lock_offset = offset;
    v.lock_bytes = bytes;
    // Both parts point into the one staging block, the second right behind the first. The pointers
    // are good only until unlock, which empties it.
    out.part1 = v.staging.data();
    out.bytes1 = first;
    out.part2 = bytes > first ? v.staging.data() + first : nullptr;
    out.bytes2 = bytes - first;
    return ok;
}

Result SoundBuffer::unlock(const SoundLock& locked) {
    if (Result r = check_fault("sound_buffer.unlock"); r != ok) return r;
    std::lock_guard<std::mutex> hold(mixer_->mutex);
    Voice& v = *voice_;
    if (!v.locked) return err::sound_invalid_call;
    const uint32_t size = static_cast<uint32_t>(v.data.size());
    // Recomputes the split that lock made from the saved offset and length, so the caller's record
    // can be checked against it.
    const uint32_t first = std::min(v.lock_bytes, size - v.lock_offset);
    // The caller may hand back fewer bytes than were locked, but not more, and only through the
    // pointers it was given. part2 is compared only when bytes2 is not 0. A refused record leaves
    // the lock in place, so unlock can be called again with the right one.
    if (locked.part1 != v.staging.data() || locked.bytes1 > first ||
        (locked.bytes2 && locked.part2 != v.staging.data() + first) || locked.bytes2 > v.lock_bytes - first)
        return err::invalid_params;
    // Only the bytes handed back are copied; the rest of the locked range keeps its samples. In
    // the example of 300 bytes at offset 900, this writes up to 100 bytes at 900 and the next line
    // up to 200 at 0.
    std::memcpy(v.data.data() + v.lock_offset, v.staging.data(), locked.bytes1);
    std::memcpy(v.data.data(), v.staging.data() + first, locked.bytes2);
    v.locked = false;
    v.staging.clear();
    // clear alone would keep the memory, which for a whole-buffer lock is as large as the sound
    // itself.
    v.staging.shrink_to_fit();
    return ok;
}

uint32_t SoundBuffer::size() const { return static_cast<uint32_t>(voice_->data.size()); }

// --- SoundDevice -------------------------------------------------------------

SoundDevice::SoundDevice(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}

// The output goes first, so the audio thread has stopped before anything else.
SoundDevice::~SoundDevice() { output_.reset(); }

// The level is checked against the range 1 to 3 and not stored, so it has no effect on later
// calls.
Result SoundDevice::set_cooperative_level(uint32_t level) {
    if (Result r = check_fault("sound.set_cooperative_level"); r != ok) return r;
    if (level < sound_cooperative::normal || level > sound_cooperative::exclusive) return err::invalid_params;
    return ok;
}

Result SoundDevice::create_sound_buffer(const SoundBufferDesc& desc, std::unique_ptr<SoundBuffer>& out) {
    if (Result r = check_fault("sound.create_buffer"); r != ok) return r;
    if (!format_usable(desc.format)) return err::sound_bad_format;
    if (desc.buffer_bytes < sound_limits::min_buffer_bytes || desc.buffer_bytes > sound_limits::max_buffer_bytes)
        return err::invalid_params;
    // The voice is filled in completely before it goes to the mixer, since from then on the audio
    // thread may reach it. `out` is replaced only at the end, so a failed call leaves it alone.
    auto v = std::make_unique<Voice>();
    try {
        // Silence: 0 for signed 16-bit samples, 128 for unsigned 8-bit ones.
        v->data.assign(desc.buffer_bytes, desc.format.bits_per_sample == 8 ? 0x80 : 0x00);
    } catch (const std::bad_alloc&) {
        return err::out_of_memory;
    }
    v->caps = desc.flags;
    v->channels = desc.format.channels;
    v->bits = desc.format.bits_per_sample;
    v->block_align = desc.format.block_align;
    // Rounds down: 10 bytes at 4 bytes a frame make 2 frames, and the last 2 bytes belong to none.
    v->frames = desc.buffer_bytes / desc.format.block_align;
    v->own_rate = desc.format.samples_per_sec;
    Voice* voice = mixer_->add(std::move(v));
    // The constructor is private and open to SoundDevice as a friend, which std::make_unique is
    // not; hence the plain new.
    out.reset(new SoundBuffer(mixer_, voice));
    return ok;
}

uint32_t SoundDevice::output_rate() const { return mixer_->output_rate(); }

void SoundDevice::mix(int16_t* out, size_t frames) { mixer_->mix(out, frames); }

// --- creation ----------------------------------------------------------------

Result create_sound_device(std::unique_ptr<SoundDevice>& out) {
    if (Result r = check_fault("sound.create"); r != ok) return r;
    // The order of these checks matters: sound switched off wins over a test's null output, and
    // the null output wins over headless, so tests can have a device without a window.
    if (config().no_sound) return err::sound_no_driver;
    if (g_null_output_rate) return create_null_sound_device(g_null_output_rate, g_null_output_ramp, out);
    if (headless()) return err::sound_no_driver;
    std::string error;
    std::unique_ptr<SoundOutput> output = open_sdl_sound_output(error);
    if (!output) {
        std::fprintf(stderr, "kelvara: no audio device (%s); playing without sound\n", error.c_str());
        return err::sound_no_driver;
    }
    // The mixer takes the rate the device really opened with, which may differ from the one asked
    // for, so its output needs no further conversion.
    auto mixer = std::make_shared<Mixer>(output->rate(), default_ramp_frames);
    out.reset(new SoundDevice(mixer));
    // From here the audio thread may call the mixer. The device then takes over the output, whose
    // destruction ends that thread's calls.
    output->start(mixer);
    out->output_ = std::move(output);
    return ok;
}

// output_ stays null, so no thread drives the mixer. Called directly, it asks neither check_fault
// nor the configuration.
Result create_null_sound_device(uint32_t output_rate, uint32_t ramp_frames, std::unique_ptr<SoundDevice>& out) {
    if (output_rate == 0) return err::invalid_params;
    out.reset(new SoundDevice(std::make_shared<Mixer>(output_rate, ramp_frames)));
    return ok;
}

// Affects only devices created afterwards; one that already exists keeps its mixer and output.
void use_null_sound_output(uint32_t output_rate, uint32_t ramp_frames) {
    g_null_output_rate = output_rate;
    g_null_output_ramp = ramp_frames;
}

}  // namespace platform
