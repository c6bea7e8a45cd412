// The ground queries on small hand-made blocks: heights on triangles, the
// highest face under a point, the face nearest the racer's height, edges,
// bridges, tunnel roofs, ramps and slow surfaces, and the faults of broken
// triangles.
#include <cmath>
#include <string>

#include "dynamics/block_fixture.h"

namespace {

using Ground = Query_Test;

// The plane y = 3 + 0.5 x + 0.25 z.
float Plane(float x, float z) { return 3.0f + 0.5f * x + 0.25f * z; }
Block_Vertex On_Plane(float x, float z) { return {x, Plane(x, z), z}; }

TEST_F(Ground, FindYFollowsTheTrianglesPlane) {
    // A triangle ordered as the ground search orders it: A lowest z, and below
    // B the right boundary is A-B; with B left of A-C it is the top vertex.
    const struct {
        Block_Vertex a, b, c;
    } triangles[] = {
        {On_Plane(0, 0), On_Plane(20, 10), On_Plane(5, 30)},  // middle vertex on the right
        {On_Plane(0, 0), On_Plane(-10, 30), On_Plane(-20, 10)},  // middle vertex moved to the top
        {On_Plane(0, 0), On_Plane(20, 0), On_Plane(10, 20)},  // horizontal bottom edge
    };
    const double points[][2] = {{2, 4}, {6, 9}, {-4, 12}, {10, 12}, {9, 2}};
    for (const auto& t : triangles) {
        for (const auto& p : points) {
            double h = -1;
            ASSERT_EQ(FIND_Y(p[0], p[1], t.a, t.b, t.c, h), 1);
            EXPECT_NEAR(h, Plane(p[0], p[1]), 1e-9) << p[0] << ", " << p[1];
        }
    }
}

TEST_F(Ground, FindYFailsWhenBothCrossingsShareAnXAtDifferentHeights) {
    // A face standing upright along x = 0: both crossings at x 0, heights 3.2 and 2.
    testing::internal::CaptureStderr();
    const uint32_t before = Clock();
    double h = 77;
    EXPECT_EQ(FIND_Y(0, 2, {0, 0, 0}, {0, 8, 5}, {0, 10, 10}, h), 0);
    EXPECT_EQ(h, 77);
    EXPECT_EQ(Clock() - before, 5000u);  // the message's own pause
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "A error occured that should never happen in FIND_Y."),
              std::string::npos);
}

TEST_F(Ground, Findface2TakesTheHighestFaceUnderThePoint) {
    Add_Ground({Square_Low(0, 100, 0, 100, 0), Square_High(0, 100, 0, 100, 0)});
    Face_Block& raised = Add_Ground({Square_Low(20, 40, 20, 40, 50)});
    Add_Ground({Square_Low(0, 100, 0, 100, 30)});
    const struct {
        double x, z;
        int found;
        double height;
    } cases[] = {
        {25, 25, 1, 50},   // under all three: the raised triangle
        {38, 38, 1, 30},   // outside the raised triangle, inside its rectangle
        {90, 90, 1, 0},    // only the low square reaches this corner
        {150, 50, 0, 0},   // over a hole
    };
    for (const auto& c : cases) {
        const Block_Face* face = nullptr;
        double h = -1;
        ASSERT_EQ(FINDFACE2(c.x, c.z, 0, face, h), c.found) << c.x << ", " << c.z;
        if (!c.found) continue;
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(face->vertex[0].y, c.height);
    }
    const Block_Face* face = nullptr;
    double h;
    ASSERT_EQ(FINDFACE2(25, 25, 0, face, h), 1);
    EXPECT_EQ(face, &raised.face_data[0]);
}

TEST_F(Ground, Findface2SearchesOnlyTheBlocksOfItsQuerySet) {
    Add_Ground({Square_Low(0, 100, 0, 100, 0)});
    Add_Ground({Square_Low(0, 100, 0, 100, 40)}, 1);  // a ramp block
    const Block_Face* face;
    double h;
    ASSERT_EQ(FINDFACE2(10, 10, 0, face, h), 1);
    EXPECT_EQ(h, 0);
    ASSERT_EQ(FINDFACE2(10, 10, 7, face, h), 1);  // any selector but 1 is the ground set
    EXPECT_EQ(h, 0);
    ASSERT_EQ(FINDFACE2(10, 10, 1, face, h), 1);
    EXPECT_EQ(h, 40);
}

TEST_F(Ground, PointOnASharedEdgeBelongsToBothTriangles) {
    // A step along the diagonal x = z: the lower triangle right of it at 5,
    // the upper one left of it at 8, in two blocks; the point (5, 5) lies on both.
    Face_Block& right = Add_Ground({{{{0, 5, 0}, {10, 5, 0}, {10, 5, 10}}}});
    Face_Block& left = Add_Ground({{{{0, 8, 0}, {10, 8, 10}, {0, 8, 10}}}});
    const Block_Face* face;
    double h;
    ASSERT_EQ(FINDFACE2(5, 5, 0, face, h), 1);
    EXPECT_EQ(face, &left.face_data[0]);
    EXPECT_EQ(h, 8);

    const struct {
        double y;
        const Block_Face* expected;
    } nearest[] = {
        {6.0, &right.face_data[0]},  // 1 from the lower, 2 from the upper
        {7.6, &left.face_data[0]},
        {6.5, &right.face_data[0]},  // an exact tie: the first in list order
    };
    for (const auto& c : nearest) {
        int32_t block = -1;
        ASSERT_EQ(FINDFACE2_NEAREST(Ground_Blocks, Ground_Block_Count, 5, c.y, 5, 0, 0, face, h,
                                    block),
                  1);
        EXPECT_EQ(face, c.expected) << c.y;
        EXPECT_EQ(block, c.expected == &right.face_data[0] ? 0 : 1);
    }
    // Each triangle alone accepts the point.
    for (Face_Block* only : {&right, &left}) {
        int32_t block;
        EXPECT_EQ(FINDFACE2_NEAREST(only, 1, 5, 0, 5, 0, 0, face, h, block), 1);
    }
}

TEST_F(Ground, HorizontalBottomEdgeCountsOnlyFromItsRightHandVertex) {
    // Upper triangle T with the bottom edge z = 0 from (0, 1) to (10, 2); its
    // neighbour N below shares the edge.
    const Tri T{{{0, 1, 0}, {10, 2, 0}, {5, 3, 10}}};
    const Tri N{{{0, 1, 0}, {10, 2, 0}, {5, 0, -10}}};
    Add_Ground({T});
    const struct {
        double x;
        int found;
        double height;
    } alone[] = {{0, 0, 0}, {5, 0, 0}, {9.99, 0, 0}, {10, 1, 2}};
    for (const auto& c : alone) {
        const Block_Face* face;
        double h = -1;
        ASSERT_EQ(FINDFACE2(c.x, 0, 0, face, h), c.found) << c.x;
        if (c.found) {
            EXPECT_EQ(h, c.height);
        }
    }
    // With the neighbour, the edge's inner points belong to it.
    Face_Block& below = Add_Ground({N});
    const Block_Face* face;
    double h;
    ASSERT_EQ(FINDFACE2(5, 0, 0, face, h), 1);
    EXPECT_EQ(face, &below.face_data[0]);
    EXPECT_DOUBLE_EQ(h, 1.5);
}

TEST_F(Ground, BridgeOverARoad) {
    // A road at height 0 and a bridge deck at 20 crossing it along x 40..60.
    Add_Ground({Square_Low(0, 100, 0, 100, 0), Square_High(0, 100, 0, 100, 0)});
    Add_Ground({Square_Low(40, 60, -10, 110, 20), Square_High(40, 60, -10, 110, 20)});
    const Block_Face* face;
    double h;
    ASSERT_EQ(FINDFACE2(50, 50, 0, face, h), 1);
    EXPECT_EQ(h, 20);  // the deck, whoever asks
    const struct {
        double y;
        double height;
    } racers[] = {{7, 0}, {27, 20}, {9.9, 0}, {10.1, 20}};
    for (const auto& r : racers) {
        int32_t block;
        ASSERT_EQ(FINDFACE2_NEAREST(Ground_Blocks, Ground_Block_Count, 50, r.y, 50, 0, 0, face, h,
                                    block),
                  1);
        EXPECT_EQ(h, r.height) << r.y;
    }
}

TEST_F(Ground, TunnelAndSecondStuntPreferTheFloorToARoofAbove) {
    // Racer eye at 10: a roof 3 above (or 1.5 above), the floor 10 below.
    const struct {
        int32_t mode;
        float roof;
        bool roof_first;
        double expected;
    } cases[] = {
        {MODE_TUNNEL_1, 13, true, 0},    {MODE_TUNNEL_1, 13, false, 0},
        {MODE_STUNT_2, 13, true, 0},     {MODE_STUNT_2, 13, false, 0},
        {MODE_STUNT_1, 13, true, 13},    {MODE_STUNT_1, 13, false, 13},
        {MODE_SLALOM_1, 13, false, 13},  {MODE_SPEED_1, 13, true, 13},
        // Within 2 units the nearer face wins again when it comes second.
        {MODE_TUNNEL_1, 11.5, false, 11.5}, {MODE_TUNNEL_1, 11.5, true, 0},
    };
    for (const auto& c : cases) {
        Reset_Course_Tables();
        const Tri roof = Square_Low(0, 50, 0, 50, c.roof);
        const Tri floor = Square_Low(0, 50, 0, 50, 0);
        if (c.roof_first) {
            Add_Ground({roof, floor});
        } else {
            Add_Ground({floor, roof});
        }
        Game_Mode = c.mode;
        const Block_Face* face;
        double h;
        int32_t block;
        ASSERT_EQ(FINDFACE2_NEAREST(Ground_Blocks, 1, 10, 10, 10, 0, 0, face, h, block), 1);
        EXPECT_EQ(h, c.expected) << "mode " << c.mode << " roof " << c.roof << " first "
                                 << c.roof_first;
    }
}

TEST_F(Ground, RampWindowKeepsFacesWithinTheBodysReach) {
    // A ramp face rising from 10 to 20 along z, as the only jump block.
    Fill_Block(Jump_Blocks[0], {{{{0, 10, 0}, {50, 10, 0}, {25, 20, 50}}}}, 0, 1);
    // Reach: lowest vertex 10 <= eye y, and highest vertex 20 >= y - 7 + crouch.
    const struct {
        double y, crouch;
        int window, found;
    } cases[] = {
        {25, 0, 1, 1},  // feet at 18, below the ramp top
        {27, 0, 1, 1},  // feet level with the top
        {28, 0, 1, 0},  // feet above the ramp
        {24, 0, 1, 1},
        {24, 4, 1, 0},  // crouched, the feet count 4 higher
        {10, 0, 1, 1},  // eye level with the ramp foot
        {9, 0, 1, 0},   // below the lowest vertex
        {9, 0, 0, 1},   // no window: any height
        {80, 0, 0, 1},
    };
    for (const auto& c : cases) {
        Player_Racer.crouch = c.crouch;
        const Block_Face* face;
        double h;
        int32_t block;
        EXPECT_EQ(FINDFACE2_NEAREST(Jump_Blocks, 1, 25, c.y, 10, 0, c.window, face, h, block),
                  c.found)
            << "y " << c.y << " crouch " << c.crouch;
    }
}

TEST_F(Ground, NearestSearchWithSelectorOneSkipsBlocksOutOfTheScene) {
    Face_Block& near = Add_Ground({Square_Low(0, 50, 0, 50, 0)});
    Face_Block& far = Add_Ground({Square_Low(0, 50, 0, 50, 30)});
    near.in_scene = 0;
    far.in_scene = 1;
    const Block_Face* face;
    double h;
    int32_t block = -1;
    ASSERT_EQ(FINDFACE2_NEAREST(Ground_Blocks, 2, 10, 7, 10, 1, 0, face, h, block), 1);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(block, 1);
    ASSERT_EQ(FINDFACE2_NEAREST(Ground_Blocks, 2, 10, 7, 10, 0, 0, face, h, block), 1);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(block, 0);
    far.in_scene = 0;
    EXPECT_EQ(FINDFACE2_NEAREST(Ground_Blocks, 2, 10, 7, 10, 1, 0, face, h, block), 0);
}

TEST_F(Ground, SlowSurfaceFlagFollowsTheChosenFace) {
    Add_Ground({Square_Low(0, 50, 0, 50, 0, SURFACE_SLOW), Square_High(0, 50, 0, 50, 0)});
    const Block_Face* face;
    double h;
    int32_t block;
    const struct {
        double x, z;
        int found;
        int32_t flag;
    } steps[] = {
        {10, 10, 1, 1},   // the slow triangle
        {80, 80, 0, 1},   // nothing found: the flag keeps its value
        {40, 40, 1, 0},   // the plain triangle
        {80, 80, 0, 0},
        {5, 20, 1, 1},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(FINDFACE2_NEAREST(Ground_Blocks, 1, s.x, 7, s.z, 0, 0, face, h, block), s.found);
        EXPECT_EQ(On_Slow_Surface, s.flag) << s.x << ", " << s.z;
    }
    // The highest-face search leaves the flag alone.
    ASSERT_EQ(FINDFACE2(40, 40, 0, face, h), 1);
    EXPECT_EQ(On_Slow_Surface, 1);
}

TEST_F(Ground, TriangleSeenEdgeOnWarnsPausesAndFindsNothing) {
    // A good floor first, then a face whose three vertices share z = 20.
    Add_Ground({Square_Low(0, 50, 0, 50, 0)});
    Add_Ground({{{{0, 0, 20}, {50, 10, 20}, {25, 30, 20}}}});
    const Block_Face* face;
    double h;
    int32_t block;
    for (int nearest = 0; nearest < 2; ++nearest) {
        testing::internal::CaptureStderr();
        const uint32_t before = Clock();
        const int found = nearest ? FINDFACE2_NEAREST(Ground_Blocks, 2, 10, 7, 20, 0, 0, face, h,
                                                       block)
                                  : FINDFACE2(10, 20, 0, face, h);
        EXPECT_EQ(found, 0);
        EXPECT_EQ(Clock() - before, 15000u);  // the message's 5 s and 10 s more
        EXPECT_NE(testing::internal::GetCapturedStderr().find(
                      "WARNING - an error occured that should never happen in FINDFACE2."),
                  std::string::npos);
    }
    // Off that line the floor answers as usual, with no pause.
    const uint32_t before = Clock();
    EXPECT_EQ(FINDFACE2(10, 21, 0, face, h), 1);
    EXPECT_EQ(Clock(), before);
}

TEST_F(Ground, UprightFaceFailsTheHeightAndEndsTheSearch) {
    Add_Ground({Square_Low(-10, 10, -10, 10, 0)});
    Add_Ground({{{{0, 0, 0}, {0, 8, 5}, {0, 10, 10}}}});
    testing::internal::CaptureStderr();
    const uint32_t before = Clock();
    const Block_Face* face;
    double h;
    EXPECT_EQ(FINDFACE2(0, 2, 0, face, h), 0);
    EXPECT_EQ(Clock() - before, 10000u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("A error occured that should never happen in FIND_Y."), std::string::npos);
    EXPECT_NE(err.find("A failure occured in FINDFACE2."), std::string::npos);
}

}  // namespace
