// Recorded path files: heading and pitch in the 4096-unit circle, the game's
// axes, the lines the readers drop, and files that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "data/data.h"
#include "data/test_files.h"

namespace {

// One point line of a path file: label, first point, second point, four unused values.
std::string Line(double p, double q, double r, double p2, double q2, double r2) {
    std::ostringstream line;
    // The four closing zeros matter: a complete point line holds a label and ten values, and a
    // line that ends early yields no point. Whole numbers print without a decimal point.
    line << "pt " << p << ' ' << q << ' ' << r << ' ' << p2 << ' ' << q2 << ' ' << r2
         << " 0 0 0 0\n";
    return line.str();
}

// The reader consumes this first line without storing a point, so the lines after it are numbered
// from 0 in its messages.
const std::string HEADER = "VUE 1 2 3\n";

// A heading is the angle from the first axis towards the second, a quarter turn being 1024. So (0,
// -10) is 270 degrees, 4096 * 270 / 360 = 3072. A segment without horizontal length has no angle
// of its own and gets the fixed answer 1024.
TEST(PathAngles, HeadingOfTheAxes) {
    const struct {
        double dx, dz;  // first and second coordinate of the segment
        int32_t heading;
    } cases[] = {
        {0, 10, 1024},   // along the second axis
        {10, 0, 0},      // along the first axis
        {0, -10, 3072},  // against the second axis
        {-10, 0, 2048},  // against the first axis
        {0, 0, 1024},    // no horizontal motion reads as the second axis
    };
    for (const auto& c : cases) {
        // Starting away from the origin shows that only the difference between the two points
        // counts.
        EXPECT_EQ(Path_Heading(100, 200, 100 + c.dx, 200 + c.dz), c.heading)
            << "dx " << c.dx << " dz " << c.dz;
    }
}

// Pitch grows downwards from level. A fall of 10 over a run of 10 is 45 degrees, or 512; the same
// rise is -45 degrees, which wraps to 4096 - 512 = 3584.
TEST(PathAngles, PitchOfLevelFallingAndRisingSegments) {
    EXPECT_EQ(Path_Pitch(0, 0, 50, 10, 0, 50), 0);     // level
    EXPECT_EQ(Path_Pitch(0, 0, 50, 10, 0, 40), 512);   // falling at 45 degrees
    EXPECT_EQ(Path_Pitch(0, 0, 50, 0, 10, 60), 3584);  // rising at 45 degrees
    EXPECT_EQ(Path_Pitch(0, 0, 50, 0, 0, 40), 1024);   // straight down
}

TEST(PathAngles, StayInsideTheCircle) {
    for (int step = 0; step < 720; ++step) {
        // Half-degree steps, so 720 of them go once round. At step 360 the sine is a hair above
        // zero, which puts the pitch just under a full turn; it must still come out below 4096.
        const double a = step * 3.14159265358979 / 360;
        const int32_t h = Path_Heading(0, 0, std::sin(a), std::cos(a));
        const int32_t v = Path_Pitch(0, 0, 0, std::cos(a), 0, std::sin(a));
        EXPECT_TRUE(h >= 0 && h < 4096) << step;
        EXPECT_TRUE(v >= 0 && v < 4096) << step;
    }
}

TEST(ViewPath, PointsInTheGameAxes) {
    Test_Folder folder;
    // Each line gives one stored point: its first triple is the position, and its second only sets
    // the direction. The first segment runs 10 along the second axis and stays level; the other
    // runs 10 along the first axis while falling 10.
    const std::string file = folder.write(
        "a.vue", HEADER + Line(1.5, 2.5, 30, 1.5, 12.5, 30) + Line(4, 5, 6, 14, 5, -4));
    Path_Point points[4] = {};
    int32_t count = -1;
    ASSERT_EQ(Read_View_Path(file.c_str(), count, points), 1);
    ASSERT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(points[0].x, 1.5);
    EXPECT_DOUBLE_EQ(points[0].y, 28.0);  // the vertical third coordinate, 2 units down
    EXPECT_DOUBLE_EQ(points[0].z, 2.5);
    EXPECT_EQ(points[0].heading, 1024);
    EXPECT_EQ(points[0].pitch, 0);
    EXPECT_DOUBLE_EQ(points[1].x, 4);
    // The file's third coordinate becomes y, lowered by 2: 6 - 2 = 4. The second becomes z.
    EXPECT_DOUBLE_EQ(points[1].y, 4);
    EXPECT_DOUBLE_EQ(points[1].z, 5);
    EXPECT_EQ(points[1].heading, 0);
    EXPECT_EQ(points[1].pitch, 512);
}

TEST(ViewPath, LastLineWithoutLineBreakIsLost) {
    Test_Folder folder;
    std::string last = Line(1, 1, 1, 2, 2, 2);
    // Drops only the line break; all eleven tokens remain. The two files therefore differ in that
    // one character, and it alone decides whether the point counts.
    last.pop_back();
    const std::string cut = folder.write("cut.vue", HEADER + Line(0, 0, 0, 0, 1, 0) + last);
    const std::string whole = folder.write("whole.vue", HEADER + Line(0, 0, 0, 0, 1, 0) + last + "\n");
    Path_Point points[4];
    int32_t count = 0;
    ASSERT_EQ(Read_View_Path(cut.c_str(), count, points), 1);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(Read_View_Path(whole.c_str(), count, points), 1);
    EXPECT_EQ(count, 2);
}

TEST(ViewPath, OddFilesGiveFewOrZeroPoints) {
    Test_Folder folder;
    const struct {
        const char* name;
        std::string text;
        int32_t count;
    } cases[] = {
        {"empty.vue", "", 0},
        {"header_only.vue", HEADER, 0},
        {"short_line.vue", HEADER + "pt 1 2 3 4 5\n", 0},
        {"words.vue", HEADER + "pt north 2 3 4 5 6 0 0 0 0\n", 1},
    };
    for (const auto& c : cases) {
        const std::string file = folder.write(c.name, c.text);
        Path_Point points[2] = {};
        // Starting at -1 proves that the reader itself writes the count, even when it finds no
        // points.
        int32_t count = -1;
        ASSERT_EQ(Read_View_Path(file.c_str(), count, points), 1) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
    // A word where a number belongs reads as 0.0.
    const std::string file = folder.path("words.vue");
    // Reads the file left in the folder by the loop above, this time to look at the stored values
    // rather than the count.
    Path_Point points[2] = {};
    int32_t count = 0;
    Read_View_Path(file.c_str(), count, points);
    EXPECT_DOUBLE_EQ(points[0].x, 0.0);
    EXPECT_DOUBLE_EQ(points[0].z, 2.0);
}

TEST(ViewPath, NumbersThatAreNotFiniteAreRefusedAndCutLinesTold) {
    Test_Folder folder;
    const struct {
        const char* name;
        std::string text;
        int result;
        int32_t count;
        const char* said;
    } cases[] = {
        {"nan.vue", HEADER + Line(0, 0, 0, 0, 1, 0) + "pt nan 2 3 4 5 6 0 0 0 0\n", 0, 1,
         "point line 1: 'nan' is not a finite number"},
        {"huge.vue", HEADER + "pt 1 2 3 1e999 1e999 6 0 0 0 0\n", 0, 0, "'1e999' is not a finite number"},
        {"inf.vue", HEADER + "pt 1 2 -inf 4 5 6 0 0 0 0\n", 0, 0, "'-inf' is not a finite number"},
        {"unused.vue", HEADER + "pt 1 2 3 4 5 6 nan 0 0 0\n", 1, 1, ""},  // the four last values are not read
        {"cut.vue", HEADER + Line(0, 0, 0, 0, 1, 0) + "pt 1 2 3", 1, 1, "point line 1 is cut short"},
    };
    for (const auto& c : cases) {
        const std::string file = folder.write(c.name, c.text);
        Path_Point points[2] = {};
        int32_t count = -1;
        testing::internal::CaptureStderr();
        // EXPECT rather than ASSERT here: leaving the test at this point would skip the call that
        // ends the stderr capture.
        EXPECT_EQ(Read_View_Path(file.c_str(), count, points), c.result) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count, c.count) << c.name;
        if (*c.said) EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
        else EXPECT_EQ(said, "") << c.name;
        // A message must also name the file it is about.
        EXPECT_NE(said.find(*c.said ? c.name : ""), std::string::npos) << said;
    }
}

TEST(ViewPath, MissingFileFails) {
    Path_Point points[1];
    // The count starts at a stale 7 because a failed open must reset it, not merely return 0.
    int32_t count = 7;
    EXPECT_EQ(Read_View_Path("/nonexistent/kelvara/x.vue", count, points), 0);
    EXPECT_EQ(count, 0);
}

TEST(ViewPath, LongFileStopsAtTheArraysCapacity) {
    Test_Folder folder;
    std::string text = HEADER;
    for (int i = 0; i < 6; ++i) text += Line(i, 0, 0, i, 1, 0);
    const std::string file = folder.write("long.vue", text);
    Path_Point points[4];
    points[3].x = -99;  // must stay: the reader is told the array holds 3
    int32_t count = 0;
    // Six lines for a capacity of 3: the surplus is dropped and the result is still 1, so a full
    // array is not an error.
    EXPECT_EQ(Read_View_Path(file.c_str(), count, points, 3), 1);
    EXPECT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(points[2].x, 2);
    EXPECT_DOUBLE_EQ(points[3].x, -99);
}

TEST(ViewPath, TokenOfFiftyCharactersIsRefused) {
    Test_Folder folder;
    // The longest token that fits stands in for a label, which is not read as a number. One
    // character more is refused wherever it stands, even among the four unused values, where a nan
    // would pass, and in the header.
    const std::string longest(PATH_TOKEN_MAX, '7');
    const std::string too_long(PATH_TOKEN_MAX + 1, '7');
    const std::string fits = folder.write(
        "fits.vue", HEADER + Line(0, 0, 0, 0, 1, 0) + longest + " 1 2 3 4 5 6 0 0 0 0\n");
    const std::string refused = folder.write(
        "refused.vue", HEADER + Line(0, 0, 0, 0, 1, 0) + "pt 1 2 3 4 5 6 " + too_long + " 0 0 0\n");
    const std::string refused_header =
        folder.write("refused_header.vue", too_long + " 1 2 3\n" + Line(0, 0, 0, 0, 1, 0));
    Path_Point points[4];
    int32_t count = 0;
    EXPECT_EQ(Read_View_Path(fits.c_str(), count, points), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Read_View_Path(refused.c_str(), count, points), 0);
    EXPECT_EQ(count, 1);  // the points before the bad line
    EXPECT_EQ(Read_View_Path(refused_header.c_str(), count, points), 0);
    EXPECT_EQ(count, 0);
}

TEST(DemoPath, SkipsTenLinesAndRaisesLinesTenTo139) {
    Test_Folder folder;
    std::string text = HEADER;
    // Line i runs from height i down to height i - 10 over 10 units: pitch 512.
    for (int i = 0; i < 150; ++i) text += Line(i, 0, i, i + 10, 0, i - 10);
    const std::string file = folder.write("demo.vue", text);
    // The call below passes a bare pointer and no capacity, so the buffer gets the full
    // DEMO_PATH_POINTS.
    std::vector<Path_Point> points(DEMO_PATH_POINTS);
    int32_t count = 0;
    ASSERT_EQ(Read_Demo_Path(file.c_str(), count, points.data()), 1);
    ASSERT_EQ(count, 140);
    EXPECT_DOUBLE_EQ(points[0].x, 10);           // the eleventh point line
    EXPECT_DOUBLE_EQ(points[0].y, 10 + 100 - 2);
    EXPECT_DOUBLE_EQ(points[129].x, 139);
    EXPECT_DOUBLE_EQ(points[129].y, 139 + 100 - 2);
    EXPECT_DOUBLE_EQ(points[130].x, 140);
    EXPECT_DOUBLE_EQ(points[130].y, 140 - 2);   // from line 140 on, as in the file
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(points[i].pitch, 512) << i;  // the raise leaves the slope alone
        EXPECT_EQ(points[i].heading, 0) << i;
    }
}

TEST(DemoPath, CapacityCountsStoredPointsOnly) {
    Test_Folder folder;
    std::string text = HEADER;
    for (int i = 0; i < 15; ++i) text += Line(i, 0, 0, i + 1, 0, 0);
    const std::string file = folder.write("demo.vue", text);
    Path_Point points[5];
    int32_t count = 0;
    EXPECT_EQ(Read_Demo_Path(file.c_str(), count, points, 5), 1);
    EXPECT_EQ(count, 5);
    EXPECT_DOUBLE_EQ(points[4].x, 14);
}

}  // namespace
