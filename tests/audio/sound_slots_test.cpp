// The sound slots: start-up and its load order with the failure texts, the
// play rules (slot numbers, mute, silence, no restart), stop-all and release.
#include <set>

#include "audio/sound_fixture.h"

namespace {

using namespace sound_test;

class Sound_Slots_Test : public Sound_Test {
protected:
    // Slots are scanned from 0 up, including those that no file belongs to, so a sound loaded into
    // the wrong slot shows up in the comparison.
    static std::set<int32_t> Filled_Slots() {
        std::set<int32_t> filled;
        for (int32_t s = 0; s < SOUND_SLOT_COUNT; ++s)
            if (Sound_Slots[s]) filled.insert(s);
        return filled;
    }
    // The DirectSound messages go on with a source line number, so tests compare only the part
    // before it and survive edits to the audio code.
    static bool Starts_With(const char* text, const char* prefix) {
        return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
    }
};

TEST_F(Sound_Slots_Test, LoadsEveryEffectIntoItsSlot) {
    Write_All_Sounds();
    ASSERT_EQ(Load_Sound_Effects(), 1);
    EXPECT_EQ(Filled_Slots(), (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21}));
    EXPECT_EQ(Failure_Flag, 0);
    // Each slot holds its own file.
    ASSERT_EQ(Play_Sound(21, 0), 1);
    // Every test file holds its slot number times 100, so 2100 can only come from the file for
    // slot 21.
    EXPECT_EQ(Mix(1).first[0], 2100);
}

TEST_F(Sound_Slots_Test, TheFirstFileThatFailsEndsTheLoadWithItsText) {
    struct Case {
        const char* path;
        bool truncate;  // else missing
        int32_t slot;
        const char* text;
    };
    const Case cases[] = {
        {"stunt_1/ready_97.WAV", false, 1, "Couldn't load Ready_97.WAV!\n"},
        {"stunt_1/go_97.WAV", true, 3, "Couldn't load Go_97.WAV!\n"},
        {"audio/Pole_af.WAV", false, 14, "Couldn't load pole_af.WAV!\n"},
        {"audio/wx.WAV", true, 18, "Couldn't load wx.WAV!\n"},
        {"audio/sm_e.WAV", false, 21, "Couldn't load sm_e.WAV!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Writing the full set again undoes the damage of the previous case, so exactly one file
        // is bad each time.
        Write_All_Sounds();
        if (c.truncate) {
            // The header promises 400 bytes but only one 16-bit sample, 2 bytes, follows.
            Write_File(c.path, Wav_Bytes({1, Output_Rate, 2, 16, Samples16({1}), 400}));
        } else {
            std::filesystem::remove(c.path);
        }
        Reset_Failure_Record();
        EXPECT_EQ(Load_Sound_Effects(), 0);
        EXPECT_STREQ(Failure_Text, c.text);
        // The slots before it were loaded, it and those after it were not.
        std::set<int32_t> expected;
        // This relies on the file table being in load order. For go_97.WAV in slot 3 the expected
        // set is {1, 2}.
        for (const Sound_File& f : Game_Sound_Files()) {
            if (f.slot == c.slot) break;
            expected.insert(f.slot);
        }
        EXPECT_EQ(Filled_Slots(), expected);
    }
}

TEST_F(Sound_Slots_Test, StartUpWithoutASoundDeviceRunsSilentAndOpensNothing) {
    // Headless: no audio device. The folder is empty, so any file opened would fail.
    EXPECT_EQ(Start_Sound(), 1);
    // The fixture had set up a sound object and the flag, so both being cleared here is the work
    // of Start_Sound.
    EXPECT_EQ(Sound_Available, 0);
    EXPECT_EQ(DS_Sound, nullptr);
    EXPECT_TRUE(Filled_Slots().empty());
    EXPECT_EQ(Failure_Flag, 0);
    EXPECT_EQ(Play_Sound(5, 1), 1);
    EXPECT_EQ(Play_Sound(24, 1), 1);  // a silent game plays nothing, asked anything
    EXPECT_EQ(Stop_All_Sounds(), 1);

    // A sound device that cannot be created is the same: silence, no message.
    platform::use_null_sound_output(Output_Rate, 0);
    // The number says which call fails, counted from here: the first attempt to create the device.
    platform::inject_fault("sound.create", 1, platform::err::sound_no_driver);
    EXPECT_EQ(Start_Sound(), 1);
    EXPECT_EQ(Sound_Available, 0);
    EXPECT_EQ(Failure_Flag, 0);
}

TEST_F(Sound_Slots_Test, StartUpWithASoundDeviceLoadsOrFails) {
    platform::use_null_sound_output(Output_Rate, 0);
    Write_All_Sounds();
    ASSERT_EQ(Start_Sound(), 1);
    EXPECT_EQ(Sound_Available, 1);
    EXPECT_EQ(Filled_Slots().size(), 19u);

    // A missing file is fatal once a device exists, unlike a missing device, which only makes the
    // game silent.
    std::filesystem::remove("audio/gr2.WAV");
    EXPECT_EQ(Start_Sound(), 0);
    EXPECT_STREQ(Failure_Text, "Couldn't load gr2.WAV!\n");

    Reset_Failure_Record();
    // gr2.WAV is still missing, yet the DirectSound error is the one reported, so the cooperative
    // level is set before that file is reached.
    platform::inject_fault("sound.set_cooperative_level", 1, platform::err::generic);
    EXPECT_EQ(Start_Sound(), 0);
    EXPECT_TRUE(Starts_With(Failure_Text, "DirectSound Error DSERR_GENERIC\nin file audio/sound_startup.cpp at line "))
        << Failure_Text;

    // Release: the buffers, then the sound object.
    Write_All_Sounds();
    // The rewritten files include gr2.WAV, without which this start would fail again.
    ASSERT_EQ(Start_Sound(), 1);
    Release_Sounds();
    EXPECT_TRUE(Filled_Slots().empty());
    EXPECT_EQ(DS_Sound, nullptr);
    Release_Sounds();  // twice is harmless
}

TEST_F(Sound_Slots_Test, PlayRulesForSlotNumbersMuteAndEmptySlots) {
    Write_All_Sounds();
    ASSERT_EQ(Load_Sound_Effects(), 1);
    // Slot numbers outside the table return 0, while a valid but empty slot returns 1 and plays
    // nothing.
    EXPECT_EQ(Play_Sound(24, 0), 0);
    EXPECT_EQ(Play_Sound(-1, 0), 0);
    EXPECT_EQ(Play_Sound(20, 0), 1);  // never loaded: nothing is heard
    EXPECT_EQ(Play_Sound(0, 1), 1);
    EXPECT_EQ(Mix(2).first, (std::vector<int16_t>{0, 0}));

    Sounds_Muted = 1;
    EXPECT_EQ(Play_Sound(5, 1), 1);
    EXPECT_EQ(Play_Sound(24, 1), 1);  // muted answers before the slot is looked at
    EXPECT_FALSE(Playing(5));
    EXPECT_EQ(Mix(2).first, (std::vector<int16_t>{0, 0}));

    Sounds_Muted = 0;
    // The slots are still loaded here, so the flag alone must be enough to keep the sound from
    // starting.
    Sound_Available = 0;
    EXPECT_EQ(Play_Sound(5, 1), 1);
    EXPECT_FALSE(Playing(5));

    Sound_Available = 1;
    EXPECT_EQ(Play_Sound(5, 1), 1);
    uint32_t status = 0;
    ASSERT_EQ(Sound_Slots[5]->get_status(status), platform::ok);
    // The whole status word is compared: a second argument of 1 adds the looping bit, and 0 must
    // leave it out.
    EXPECT_EQ(status, platform::sound_status::playing | platform::sound_status::looping);
    EXPECT_EQ(Play_Sound(7, 0), 1);
    ASSERT_EQ(Sound_Slots[7]->get_status(status), platform::ok);
    EXPECT_EQ(status, platform::sound_status::playing);
}

TEST_F(Sound_Slots_Test, ASoundStillPlayingIsNotRestarted) {
    // Six different samples let each mix show exactly where playback stands.
    Write_File("audio/count.WAV", Wav_Bytes({1, Output_Rate, 2, 16, Samples16({100, 200, 300, 400, 500, 600})}));
    // The path has a backslash although the file was written with a forward slash, so the loader
    // must accept both.
    ASSERT_EQ(Load_Sound("audio\\count.WAV", 17), 1);
    ASSERT_EQ(Play_Sound(17, 1), 1);
    EXPECT_EQ(Mix(3).first, (std::vector<int16_t>{100, 200, 300}));
    ASSERT_EQ(Play_Sound(17, 0), 1);  // asked once now: it goes on looping
    // Three frames are already played, so four more give 400, 500, 600 and wrap round to 100. A
    // restart would have begun at 100, and a switch to playing once would have ended in silence.
    EXPECT_EQ(Mix(4).first, (std::vector<int16_t>{400, 500, 600, 100}));
    EXPECT_TRUE(Playing(17));
    // Stopped and played again, it goes on from where it stood.
    ASSERT_EQ(Stop_All_Sounds(), 1);
    ASSERT_EQ(Play_Sound(17, 0), 1);
    // Seven frames into a six-sample loop is position 1, so playback resumes at 200. It now plays
    // once, which leaves five samples and then a zero.
    EXPECT_EQ(Mix(6).first, (std::vector<int16_t>{200, 300, 400, 500, 600, 0}));
}

TEST_F(Sound_Slots_Test, StopAllStopsEveryPlayingSoundOrStopsAtAFailedCall) {
    Write_All_Sounds();
    ASSERT_EQ(Load_Sound_Effects(), 1);
    // The sounds loop so that they cannot end by themselves, and silence must come from the stop
    // call.
    for (int32_t s : {4, 9, 21}) ASSERT_EQ(Play_Sound(s, 1), 1);
    ASSERT_EQ(Stop_All_Sounds(), 1);
    for (int32_t s : {4, 9, 21}) EXPECT_FALSE(Playing(s)) << s;
    EXPECT_EQ(Mix(2).first, (std::vector<int16_t>{0, 0}));

    // Slot 1 answers, slot 2 fails: slots after it are not visited.
    for (int32_t s : {1, 4, 21}) ASSERT_EQ(Play_Sound(s, 1), 1);
    // The fault is set only after the sounds are started, because Play_Sound asks for the status
    // too and would use up the count. The empty slot 0 makes no status call, so the second one
    // belongs to slot 2.
    platform::inject_fault("sound_buffer.get_status", 2, platform::err::invalid_params);
    EXPECT_EQ(Stop_All_Sounds(), 0);
    EXPECT_TRUE(Starts_With(Failure_Text, "DirectSound Error DSERR_INVALIDPARAM\nin file audio/sound_play.cpp"))
        << Failure_Text;
    EXPECT_FALSE(Playing(1));
    EXPECT_TRUE(Playing(4));
    EXPECT_TRUE(Playing(21));

    // A fault fires once: this stop fails and leaves slot 4 playing, and the next Stop_All_Sounds
    // goes through.
    platform::inject_fault("sound_buffer.stop", 1, platform::err::generic);
    EXPECT_EQ(Stop_All_Sounds(), 0);
    EXPECT_TRUE(Playing(4));
    EXPECT_EQ(Stop_All_Sounds(), 1);
}

TEST_F(Sound_Slots_Test, FailedStatusOrPlayCallsAreReported) {
    Write_All_Sounds();
    ASSERT_EQ(Load_Sound_Effects(), 1);
    // Play_Sound asks for the status before it plays, so a failure here means that the buffer is
    // never started.
    platform::inject_fault("sound_buffer.get_status", 1, platform::err::generic);
    EXPECT_EQ(Play_Sound(5, 1), 0);
    EXPECT_TRUE(Starts_With(Failure_Text, "DirectSound Error DSERR_GENERIC\nin file audio/sound_play.cpp"));
    EXPECT_FALSE(Playing(5));

    Reset_Failure_Record();
    // This time the status call succeeds and the play call itself fails. Clearing the record first
    // keeps the earlier message from being mistaken for this one.
    platform::inject_fault("sound_buffer.play", 1, platform::err::sound_invalid_call);
    EXPECT_EQ(Play_Sound(5, 1), 0);
    EXPECT_TRUE(Starts_With(Failure_Text, "DirectSound Error DSERR_INVALIDCALL\nin file audio/sound_play.cpp"));
    EXPECT_FALSE(Playing(5));
}

}  // namespace
