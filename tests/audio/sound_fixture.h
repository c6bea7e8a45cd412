// Small WAV files written into a fresh temporary data folder, and a sound
// object without output whose mix the tests read back.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "menu/menu.h"
#include "platform/fault.h"
#include "platform/sound.h"
#include "shell/failure.h"

namespace sound_test {

constexpr uint32_t Output_Rate = 22050;

struct Wav {
    uint16_t channels = 1;
    uint32_t rate = Output_Rate;
    uint16_t block_align = 2;
    uint16_t bits = 16;
    std::vector<uint8_t> data;   // what follows the 44-byte header
    int64_t declared = -1;       // the header's data length; -1: data.size()
};

inline void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put_Tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The canonical layout: RIFF, a 16-byte fmt chunk, then the data chunk.
inline std::vector<uint8_t> Wav_Bytes(const Wav& w) {
    std::vector<uint8_t> out;
    const uint32_t length = w.declared < 0 ? static_cast<uint32_t>(w.data.size()) : static_cast<uint32_t>(w.declared);
    Put_Tag(out, "RIFF");
    Put32(out, 36 + length);
    Put_Tag(out, "WAVE");
    Put_Tag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, w.channels);
    Put32(out, w.rate);
    Put32(out, w.rate * w.block_align);
    Put16(out, w.block_align);
    Put16(out, w.bits);
    Put_Tag(out, "data");
    Put32(out, length);
    out.insert(out.end(), w.data.begin(), w.data.end());
    return out;
}

inline std::vector<uint8_t> Samples16(std::initializer_list<int16_t> samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

inline void Write_File(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every sound file the game loads, by slot, as the data folder holds them.
struct Sound_File {
    int32_t slot;
    const char* path;
};
inline const std::vector<Sound_File>& Game_Sound_Files() {
    static const std::vector<Sound_File> files = {
        {1, "stunt_1/ready_97.WAV"}, {2, "stunt_1/set_97.WAV"},  {3, "stunt_1/go_97.WAV"},
        {4, "audio/ap53232e.WAV"},   {5, "audio/sk_hsnt1.WAV"},  {6, "audio/sk_hst1.WAV"},
        {7, "audio/jmp_1137.WAV"},   {8, "audio/20017_1.WAV"},   {9, "audio/breath.WAV"},
        {10, "audio/ouch1c.WAV"},    {11, "audio/ouch3.WAV"},    {12, "audio/ouch4c.WAV"},
        {13, "audio/timext2.WAV"},   {14, "audio/Pole_af.WAV"},  {15, "audio/Pole_ef.WAV"},
        {16, "audio/Pole_ff.WAV"},   {17, "audio/gr2.WAV"},      {18, "audio/wx.WAV"},
        {21, "audio/sm_e.WAV"},
    };
    return files;
}

// Each test runs in its own empty data folder with a sound object that plays
// only what the test mixes, every change immediate.
class Sound_Test : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelvara-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_NE(getcwd(start_dir_, sizeof start_dir_), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        Reset_Failure_Record();
        Reset_Menu_State();
        Release_Sounds();
        ASSERT_EQ(platform::create_null_sound_device(Output_Rate, 0, DS_Sound), platform::ok);
        Sound_Available = 1;
    }
    void TearDown() override {
        platform::clear_faults();
        platform::use_null_sound_output(0);
        Release_Sounds();
        Sounds_Muted = 0;
        EXPECT_EQ(chdir(start_dir_), 0);
        std::filesystem::remove_all(folder_);
    }

    // A short sound each slot can tell apart: its slot number times 100.
    void Write_All_Sounds() {
        for (const Sound_File& f : Game_Sound_Files()) {
            Wav w;
            w.data = Samples16({static_cast<int16_t>(f.slot * 100), static_cast<int16_t>(f.slot * 100)});
            Write_File(f.path, Wav_Bytes(w));
        }
    }

    // `frames` mixed frames, left channel and right channel.
    std::pair<std::vector<int16_t>, std::vector<int16_t>> Mix(size_t frames) {
        std::vector<int16_t> out(2 * frames);
        DS_Sound->mix(out.data(), frames);
        std::vector<int16_t> left, right;
        for (size_t k = 0; k < frames; ++k) {
            left.push_back(out[2 * k]);
            right.push_back(out[2 * k + 1]);
        }
        return {left, right};
    }

    static bool Playing(int32_t slot) {
        uint32_t status = 0;
        return Sound_Slots[slot] && Sound_Slots[slot]->get_status(status) == platform::ok &&
               (status & platform::sound_status::playing);
    }

    std::string folder_;
    char start_dir_[4096] = {};
};

}  // namespace sound_test
