// The failure record and the four platform-failure reporters.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/clock.h"
#include "shell/failure.h"

namespace {

// Builds a DirectDraw-style result code from its number: 450 is 0x1C2, giving 0x887601C2. The top
// bit is set, so the signed value is negative. Direct3D and Direct3D-RM codes use the same base
// with higher numbers.
constexpr int32_t Display_Code(uint32_t n) { return static_cast<int32_t>(0x88760000u + n); }
// Sound codes have a different base, so the same number means a different error here: 120 names an
// error as a sound code, but is unknown to the sound reporter as a display code.
constexpr int32_t Sound_Code(uint32_t n) { return static_cast<int32_t>(0x88780000u + n); }
constexpr int32_t GENERIC = static_cast<int32_t>(0x80004005u);

// The line end is added by the recorder, not passed by the caller.
TEST(FailureRecord, RecordsTextWithLineEndAndSetsFlag) {
    Reset_Failure_Record();
    EXPECT_EQ(Failure_Flag, 0);
    Record_Failure("Couldn't load Ready_97.WAV!");
    EXPECT_STREQ(Failure_Text, "Couldn't load Ready_97.WAV!\n");
    EXPECT_EQ(Failure_Flag, 1);
}

// The record holds one failure, the latest. Nothing of the first text remains, and the flag stays
// 1 instead of counting.
TEST(FailureRecord, SecondFailureReplacesTheFirst) {
    Reset_Failure_Record();
    Record_Failure("Couldn't load GALDRYNE.PAL!");
    Report_DD_Failure(Display_Code(450), "race", 77);
    EXPECT_STREQ(Failure_Text, "DirectDraw Error DDERR_SURFACELOST\nin file race at line 77\n");
    EXPECT_EQ(Failure_Flag, 1);
}

TEST(FailureRecord, VeryLongTextIsCutToTheRecord) {
    Reset_Failure_Record();
    std::string huge(5000, 'x');
    Record_Failure(huge.c_str());
    // Failure_Text is an array, so sizeof gives its full capacity; one byte of that is kept for
    // the terminating zero.
    EXPECT_EQ(std::string(Failure_Text).size(), sizeof Failure_Text - 1);
}

// Runs the four reporters through one table, with codes at the edges between their ranges.
// Display_Code(781) is unknown to the DirectDraw reporter but is D3DRMERR_BADOBJECT to the
// Direct3D-RM one, and GENERIC has a name only for DirectDraw and DirectSound. Code 0 is no error
// at all, and still gives a complete message with "Unknown Error".
TEST(Reporters, NamesAndFormats) {
    using Reporter = void (*)(int32_t, const char*, int);
    struct Case {
        Reporter report;
        int32_t code;
        const char* expected;
    };
    const Case cases[] = {
        {Report_DD_Failure, GENERIC, "DirectDraw Error DDERR_GENERIC\nin file race at line 12\n"},
        {Report_DD_Failure, 0, "DirectDraw Error Unknown Error\nin file race at line 12\n"},
        {Report_DD_Failure, static_cast<int32_t>(0x800401F0u),
         "DirectDraw Error DDERR_NOTINITIALIZED\nin file race at line 12\n"},
        {Report_DD_Failure, Display_Code(5), "DirectDraw Error DDERR_ALREADYINITIALIZED\nin file race at line 12\n"},
        {Report_DD_Failure, Display_Code(680), "DirectDraw Error DDERR_NOTPAGELOCKED\nin file race at line 12\n"},
        {Report_DD_Failure, Display_Code(781), "DirectDraw Error Unknown Error\nin file race at line 12\n"},
        {Report_DS_Failure, GENERIC, "DirectSound Error DSERR_GENERIC\nin file race at line 12\n"},
        {Report_DS_Failure, static_cast<int32_t>(0x80040110u),
         "DirectSound Error DSERR_NOAGGREGATION\nin file race at line 12\n"},
        {Report_DS_Failure, Sound_Code(120), "DirectSound Error DSERR_NODRIVER\nin file race at line 12\n"},
        {Report_DS_Failure, Display_Code(120), "DirectSound Error Unknown Error\nin file race at line 12\n"},
        {Report_D3D_Failure, GENERIC, "Direct3D Error Unknown Error\nin file race at line 12\n"},
        {Report_D3D_Failure, Display_Code(700), "Direct3D Error D3DERR_BADMAJORVERSION\nin file race at line 12\n"},
        {Report_D3D_Failure, Display_Code(763), "Direct3D Error D3DERR_SCENE_END_FAILED\nin file race at line 12\n"},
        {Report_RM_Failure, Display_Code(781), "Direct3D-RM Error : D3DRMERR_BADOBJECT\nin file race at line 12\n"},
        {Report_RM_Failure, Display_Code(793),
         "Direct3D-RM Error : D3DRMERR_UNABLETOEXECUTE\nin file race at line 12\n"},
        {Report_RM_Failure, GENERIC, "Direct3D-RM Error : Unknown Error\nin file race at line 12\n"},
        {Report_RM_Failure, 0, "Direct3D-RM Error : Unknown Error\nin file race at line 12\n"},
    };
    for (const Case& c : cases) {
        // Clears text and flag, so what is checked below comes from this case and not the one
        // before.
        Reset_Failure_Record();
        c.report(c.code, "race", 12);
        // Prints a failing code in hexadecimal, the form in which these codes are built above.
        EXPECT_STREQ(Failure_Text, c.expected) << std::hex << c.code;
        EXPECT_EQ(Failure_Flag, 1);
    }
}

// Puts the names into a set, where equal names collapse into one, so a repeated name makes the
// final count too small.
TEST(Reporters, EveryNamedCodeHasItsOwnName) {
    // A table entry typed twice would hide another code's name.
    const uint32_t display_numbers[] = {5,   10,  20,  40,  55,  90,  95,  100, 110, 120, 130, 145, 150, 160,
                                        170, 180, 205, 210, 212, 215, 220, 222, 225, 230, 240, 250, 255, 260,
                                        280, 290, 310, 316, 317, 320, 330, 335, 340, 350, 360, 380, 382, 384,
                                        387, 400, 410, 420, 430, 435, 440, 450, 460, 470, 480, 490, 510, 520,
                                        537, 540, 560, 561, 562, 563, 564, 565, 566, 567, 568, 569, 570, 571,
                                        572, 573, 574, 575, 576, 577, 578, 579, 580, 581, 582, 583, 584, 585,
                                        586, 587, 588, 589, 590, 591, 592, 620, 640, 660, 680};
    EXPECT_EQ(std::size(display_numbers), 95u);  // plus five generic codes: 100 names
    std::set<std::string> names;
    for (uint32_t n : display_numbers) {
        std::string name = DD_Error_Name(Display_Code(n));
        // An unknown code would give "Unknown Error", which fails this prefix check and reports
        // the number.
        EXPECT_EQ(name.rfind("DDERR_", 0), 0u) << n;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 95u);
    names.clear();
    // The Direct3D numbers have gaps: 64 codes are tried and 34 have names. Unknown ones are
    // skipped, so no list of valid numbers is needed here.
    for (uint32_t n = 700; n <= 763; ++n) {
        std::string name = D3D_Error_Name(Display_Code(n));
        if (name != "Unknown Error") names.insert(name);
    }
    EXPECT_EQ(names.size(), 34u);
    names.clear();
    // These numbers run without a gap, 781 to 793, which makes 13 codes and 13 names.
    for (uint32_t n = 781; n <= 793; ++n) names.insert(RM_Error_Name(Display_Code(n)));
    EXPECT_EQ(names.size(), 13u);
}

TEST(Diagnostics, MessagePausesThroughTheGameClock) {
    platform::set_fixed_clock(20, 5000);
    uint32_t before = platform::time_get_time();
    Show_Diagnostic_Message("CANNOT GET FACE");
    // The pause is measured on the game's own clock, which is fixed here, so an exact match can be
    // asked for. The subtraction is unsigned and stays right even if the counter wraps.
    EXPECT_EQ(platform::time_get_time() - before, 5000u);
    // The clock setting outlives this test, so it is put back for those that run later.
    platform::set_fixed_clock(0);
}

}  // namespace
