// Racer path files: the layout the path reader expects and the headings it
// derives from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "formats.h"

using namespace assetgen;

namespace {
struct ReadPoint {
    double x, y, z;
    int heading;
};

// The game's reading of a path file: header of four tokens, then eleven tokens
// per point; heading from the segment on the 4096-unit circle (0 = +x, 1024 = +z).
std::vector<ReadPoint> read_path(const std::string& text) {
    std::istringstream in(text);
    std::string t[11];
    for (int i = 0; i < 4; ++i) in >> t[0];
    std::vector<ReadPoint> out;
    for (;;) {
        for (auto& s : t) in >> s;
        if (!in) break;
        double p = std::atof(t[1].c_str()), q = std::atof(t[2].c_str()), r = std::atof(t[3].c_str());
        double p2 = std::atof(t[4].c_str()), q2 = std::atof(t[5].c_str());
        double a = std::atan2(p2 - p, q2 - q);
        if (a < 0) a += 6.283186;
        int h = static_cast<int>(a * 651.8985750223 + 0.5);
        if (h != 0) h = 4096 - h;
        h += 1024;
        if (h >= 4096) h -= 4096;
        out.push_back({p, r - 2.0, q, h});
    }
    return out;
}
}  // namespace

TEST(PathFile, LinesTokensAndStoredHeight) {
    std::string text = encode_path({{0, 0, 100}, {0, 10, 95}, {-10, 10, 90}});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::istringstream head(line);
    int tokens = 0;
    for (std::string s; head >> s;) ++tokens;
    EXPECT_EQ(tokens, 4);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(std::getline(in, line));
        std::istringstream ls(line);
        int n = 0;
        for (std::string s; ls >> s; ++n) EXPECT_LE(s.size(), 49u);
        EXPECT_EQ(n, 11);
    }
    std::vector<ReadPoint> pts = read_path(text);
    ASSERT_EQ(pts.size(), 3u);
    // r = ground + 2, so the stored y is the ground
    EXPECT_DOUBLE_EQ(pts[0].y, 100.0);
    EXPECT_DOUBLE_EQ(pts[1].y, 95.0);
}

TEST(PathFile, HeadingsFollowTheSegmentsAndTheLastPointKeepsItsDirection) {
    // +z, then -x; the last point extends the -x segment instead of a zero-length one
    std::vector<ReadPoint> pts = read_path(encode_path({{0, 0, 0}, {0, 10, 0}, {-10, 10, 0}}));
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].heading, 1024);
    EXPECT_EQ(pts[1].heading, 2048);
    EXPECT_EQ(pts[2].heading, 2048);
}

TEST(PathFile, SinglePointStillHasADirection) {
    std::vector<ReadPoint> pts = read_path(encode_path({{5, 5, 1}}));
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].heading, 1024);
}
