// The WAV reader: the formats it takes, the bytes it plays, and the files it
// refuses without reading past them.
#include "audio/sound_fixture.h"

namespace {

using namespace sound_test;

class Wav_Loader : public Sound_Test {};

TEST_F(Wav_Loader, LoadsMonoAndStereoAt8And16Bits) {
    struct Case {
        const char* name;
        Wav wav;
        std::vector<int16_t> left, right;  // the first two frames as mixed
    };
    // Bytes of 8-bit sound are unsigned around 128, so the mixed value is (b - 128) * 256: 192
    // gives 16384, 64 gives -16384 and 0 gives -32768. Samples of 16 bits come out unchanged. Mono
    // goes to both sides, while stereo alternates left and right: 160, 96 become 8192 on the left
    // and -8192 on the right.
    const Case cases[] = {
        {"mono16", {1, Output_Rate, 2, 16, Samples16({1000, -2000, 5, 5})}, {1000, -2000}, {1000, -2000}},
        {"stereo16", {2, Output_Rate, 4, 16, Samples16({1000, -1000, 3000, -3000})}, {1000, 3000}, {-1000, -3000}},
        {"mono8", {1, Output_Rate, 1, 8, {192, 64, 128, 128}}, {16384, -16384}, {16384, -16384}},
        {"stereo8", {2, Output_Rate, 2, 8, {160, 96, 128, 0}}, {8192, 0}, {-8192, -32768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("audio/") + c.name + ".WAV";
        Write_File(path, Wav_Bytes(c.wav));
        // The file is written with a forward slash and asked for with a backslash, so the loader
        // has to accept the other separator.
        ASSERT_EQ(Load_Sound(("audio\\" + std::string(c.name) + ".WAV").c_str(), 5), 1);
        ASSERT_NE(Sound_Slots[5], nullptr);
        EXPECT_EQ(Sound_Slots[5]->size(), c.wav.data.size());
        uint32_t hz = 0;
        ASSERT_EQ(Sound_Slots[5]->get_frequency(hz), platform::ok);  // every buffer offers the controls
        EXPECT_EQ(hz, c.wav.rate);
        EXPECT_EQ(Sound_Slots[5]->set_volume(0), platform::ok);
        EXPECT_EQ(Sound_Slots[5]->set_pan(0), platform::ok);
        ASSERT_EQ(Play_Sound(5, 0), 1);
        auto [left, right] = Mix(2);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        // Emptying the slot keeps the next case from passing its null check on this case's buffer.
        Sound_Slots[5].reset();
    }
}

TEST_F(Wav_Loader, ExtraChunksBeforeTheDataPlayAsSound) {
    // RIFF, fmt, then a LIST chunk ahead of the data chunk: the reader takes
    // the LIST chunk's length from byte 40 and its bytes from byte 44 on.
    std::vector<uint8_t> file = Wav_Bytes({1, Output_Rate, 2, 16, {}});
    // Without samples the file is a bare 44-byte header. Cutting it to 36 bytes drops the data
    // chunk's tag and length, so the LIST length lands on byte 40.
    file.resize(36);
    Put_Tag(file, "LIST");
    Put32(file, 8);
    for (uint8_t b : Samples16({10000, -10000, 20000, -20000})) file.push_back(b);
    Put_Tag(file, "data");
    Put32(file, 4);
    for (uint8_t b : Samples16({7, 7})) file.push_back(b);
    Write_File("audio/chunks.WAV", file);

    ASSERT_EQ(Load_Sound("audio\\chunks.WAV", 7), 1);
    EXPECT_EQ(Sound_Slots[7]->size(), 8u);
    ASSERT_EQ(Play_Sound(7, 0), 1);
    // The 8 bytes hold four 16-bit samples, so the fifth frame is silence and the two 7s of the
    // real data chunk are not heard.
    EXPECT_EQ(Mix(5).first, (std::vector<int16_t>{10000, -10000, 20000, -20000, 0}));
}

TEST_F(Wav_Loader, RefusesFilesNoBufferCanHoldWithoutReadingPastThem) {
    // Each call changes a fresh valid mono file with 8 bytes of sound, so one case's change cannot
    // reach another.
    auto with = [](auto change) {
        Wav w{1, Output_Rate, 2, 16, Samples16({1, 2, 3, 4})};
        change(w);
        return Wav_Bytes(w);
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<uint8_t> good = with([](Wav&) {});
    // The header takes 44 bytes, so 43 is one short. The six-channel and 24-bit cases also set a
    // matching block alignment (6 * 2 = 12 and 1 * 3 = 3); otherwise a check of the alignment
    // alone could turn them away.
    const Case cases[] = {
        {"empty", {}},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 43)},
        {"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"length past the end", with([](Wav& w) { w.declared = 1000; })},
        {"length of 4 GB", with([](Wav& w) { w.declared = 0xFFFFFFFFu; })},
        {"no data", with([](Wav& w) { w.data.clear(); })},
        {"no channels", with([](Wav& w) { w.channels = 0; })},
        {"six channels", with([](Wav& w) { w.channels = 6; w.block_align = 12; })},
        {"rate 0", with([](Wav& w) { w.rate = 0; })},
        {"rate 4 GHz", with([](Wav& w) { w.rate = 0xFFFFFFFFu; })},
        {"block alignment 0", with([](Wav& w) { w.block_align = 0; })},
        {"block alignment too wide", with([](Wav& w) { w.block_align = 4; })},
        {"0 bits", with([](Wav& w) { w.bits = 0; })},
        {"24 bits", with([](Wav& w) { w.bits = 24; w.block_align = 3; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write_File("audio/bad.WAV", c.bytes);
        EXPECT_EQ(Load_Sound("audio\\bad.WAV", 9), 0);
        EXPECT_EQ(Sound_Slots[9], nullptr);
    }
    EXPECT_EQ(Load_Sound("audio\\missing.WAV", 9), 0);
    EXPECT_EQ(Sound_Slots[9], nullptr);
    // The good file itself loads: the cases above fail for their one fault.
    Write_File("audio/good.WAV", good);
    EXPECT_EQ(Load_Sound("audio\\good.WAV", 9), 1);
}

TEST_F(Wav_Loader, FailedPlatformCallsAreReported) {
    Write_File("audio/a.WAV", Wav_Bytes({1, Output_Rate, 2, 16, Samples16({1, 2})}));
    platform::inject_fault("sound.create_buffer", 1, platform::err::out_of_memory);
    EXPECT_EQ(Load_Sound("audio\\a.WAV", 3), 0);
    EXPECT_EQ(Sound_Slots[3], nullptr);
    // A backward search from position 0 can match only at the start, so this compares a prefix and
    // leaves the line number open.
    EXPECT_EQ(std::string(Failure_Text).rfind("DirectSound Error DSERR_OUTOFMEMORY\nin file audio/wav_loader.cpp at line ", 0),
              0u)
        << Failure_Text;

    // This load gets past creating the buffer and fails at the lock, so the later step must report
    // its failure too.
    platform::inject_fault("sound_buffer.lock", 1, platform::err::sound_invalid_call);
    EXPECT_EQ(Load_Sound("audio\\a.WAV", 3), 0);
    EXPECT_NE(std::strstr(Failure_Text, "DSERR_INVALIDCALL"), nullptr);
}

}  // namespace
