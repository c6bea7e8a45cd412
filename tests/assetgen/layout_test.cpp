// The menu arrow's poses land beside the event page's item rows when seen
// from the menu camera, and the sounds that loop join without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "menu_layout.h"
#include "props.h"
#include "rig.h"
#include "sounds.h"

using namespace assetgen;

TEST(MenuArrow, EachItemPoseSitsBesideItsRow) {
    namespace L = layout;
    Model arrow = arrow_model();
    ASSERT_EQ(arrow.animations.size(), 1u);
    const Animation& a = arrow.animations[0];
    ASSERT_EQ(a.positions.size(), 6u);
    // the tip of the unposed arrow is its point farthest along -x
    Vec3 tip{1e9f, 0, 0};
    for (const Vec3& v : arrow.frames[0].meshes[0].vertices)
        if (v.x < tip.x) tip = v;
    for (int item = 0; item < 6; ++item) {
        EXPECT_EQ(a.positions[size_t(item)].time, item * L::kArrowTimeStep);
        Vec3 p = transform_point(joint_matrix(a.rotations[size_t(item)].q, a.positions[size_t(item)].p), tip);
        // menu camera at (0, 59.71, 15100) looking along -z: screen right is -x
        double d = L::kCameraZ - p.z;
        double half = L::kField * d;
        // the view is the race display's band, centred on row 261 of the page
        double sx = 320 - p.x / half * 320, sy = L::kViewCentreY - (p.y - L::kCameraY) / half * 320;
        EXPECT_NEAR(sx, L::kArrowTipX, 2.0) << "item " << item + 1;
        EXPECT_NEAR(sy, L::kEventRowY[item], 2.0) << "item " << item + 1;
    }
}

TEST(Sounds, LoopsJoinWithoutAClickAndOneShotsStartAndEndQuietly) {
    for (const SoundFile& f : sound_files()) {
        Sound s = make_sound(f.slot);
        ASSERT_GT(s.samples.size(), 1000u) << f.path;
        EXPECT_EQ(s.rate, 22050) << f.path;
        std::vector<int> steps;
        for (size_t i = 1; i < s.samples.size(); ++i) steps.push_back(std::abs(s.samples[i] - s.samples[i - 1]));
        std::sort(steps.begin(), steps.end());
        int typical = std::max(1, steps[steps.size() * 99 / 100]);
        if (f.looped) {
            int seam = std::abs(s.samples.front() - s.samples.back());
            EXPECT_LE(seam, typical) << f.path << ": the loop's seam jumps further than its own sound does";
        } else {
            EXPECT_LE(std::abs(s.samples.front()), 200) << f.path;
            EXPECT_LE(std::abs(s.samples.back()), 200) << f.path;
        }
        int peak = 0;
        for (int16_t v : s.samples) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 8000) << f.path << " is nearly silent";
    }
}
