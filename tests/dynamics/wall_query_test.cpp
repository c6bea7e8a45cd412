// The swept-body tests of one motion step: the collision path, walls, slalom
// gates and trees on small hand-made blocks.
#include <cstring>
#include <memory>

#include "dynamics/block_fixture.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "shell/platform_objects.h"

namespace {

using Walls = Query_Test;

// A wall standing in the plane z = 50 over x 0..100, from height 0 to 30.
Tri Wall_Low(uint32_t tag = 0) { return {{{0, 0, 50}, {100, 0, 50}, {0, 30, 50}}, tag}; }
Tri Wall_High(uint32_t tag = 0) { return {{{100, 0, 50}, {100, 30, 50}, {0, 30, 50}}, tag}; }

// One motion step from (x, prev_z) to (x, new_z) at eye height y.
struct Step {
    double x, y, prev_z, new_z;
};

int Wall_Test(const Face_Block* list, int32_t count, const Step& s, int32_t& bounce,
              Wall_Hit& hit, int32_t check_band = 1, int32_t selector = 0) {
    Build_Collision_Path(s.x, s.prev_z, s.x, s.new_z);
    const Path_Box box = Collision_Path_Box(s.x, s.prev_z, s.x, s.new_z);
    return FINDFACE2_WALL(list, count, s.x, s.y, s.new_z, selector, box, Collision_Path,
                          Collision_Path_Total, bounce, check_band, hit);
}

TEST_F(Walls, PathSamplesRunTwoUnitsApartAlongTheLeadingAxis) {
    struct Sample {
        double x, z;
    };
    const struct {
        double px, pz, nx, nz;
        std::vector<Sample> samples;
    } cases[] = {
        {0, 0, 3, 0, {{0, 0}, {2, 0}, {3, 0}}},
        // The other axis moves by its share per unit of the leading axis.
        {0, 0, 10, 5, {{0, 0}, {2, 0.5}, {4, 1}, {6, 1.5}, {8, 2}, {10, 2.5}, {10, 5}}},
        {0, 0, -1, -9, {{0, 0}, {-1.0 / 9, -2}, {-2.0 / 9, -4}, {-3.0 / 9, -6}, {-4.0 / 9, -8},
                        {-1, -9}}},
        {5, 5, 5, 5, {{5, 5}, {5, 5}}},  // standing still: the old and the new position
        {0, 0, 4, 4, {{0, 0}, {2, 1}, {4, 2}, {4, 4}}},  // a tie leads with x
    };
    for (const auto& c : cases) {
        Build_Collision_Path(c.px, c.pz, c.nx, c.nz);
        ASSERT_EQ(Collision_Path_Total, static_cast<int32_t>(c.samples.size()))
            << c.nx << ", " << c.nz;
        for (size_t i = 0; i < c.samples.size(); ++i) {
            EXPECT_DOUBLE_EQ(Collision_Path[i].x, c.samples[i].x) << i;
            EXPECT_DOUBLE_EQ(Collision_Path[i].z, c.samples[i].z) << i;
        }
    }
    const Path_Box box = Collision_Path_Box(10, -3, -2, 7);
    EXPECT_EQ(box.min_x, -2);
    EXPECT_EQ(box.max_x, 10);
    EXPECT_EQ(box.min_z, -3);
    EXPECT_EQ(box.max_z, 7);
}

// Counts the pixels of rows [y0, y1) that are not black.
int Lit_Pixels(platform::Surface& s, int y0, int y1) {
    int lit = 0;
    for (int y = y0; y < y1; ++y) {
        for (uint32_t x = 0; x < s.width(); ++x) {
            uint16_t p;
            std::memcpy(&p, s.data() + y * s.pitch() + x * 2, 2);
            lit += p != 0;
        }
    }
    return lit;
}

TEST_F(Walls, LongStepIsCutTo99SamplesWithAWarningOnScreen) {
    platform::Config config;
    config.headless = true;
    config.font_dir = KELVARA_TEST_FONT_DIR;
    std::string error;
    ASSERT_TRUE(platform::init(config, error)) << error;
    auto screen = std::make_unique<platform::Surface>(nullptr, platform::SurfaceDesc{}, 640, 480, 16);
    Back_Buffer = screen.get();

    const struct {
        double nx, nz;
        int top_lit, bottom_lit;  // the warning line at the top (z leads) or bottom (x leads)
    } cases[] = {{300, 20, 0, 1}, {-20, -300, 1, 0}, {196, 0, 0, 0}, {6.7e9, 1, 0, 1}};
    for (const auto& c : cases) {
        std::memset(screen->data(), 0, screen->pitch() * 480);
        Build_Collision_Path(0, 0, c.nx, c.nz);
        EXPECT_EQ(Lit_Pixels(*screen, 0, 20) > 0, c.top_lit == 1) << c.nx;
        EXPECT_EQ(Lit_Pixels(*screen, 460, 480) > 0, c.bottom_lit == 1) << c.nx;
        EXPECT_EQ(Lit_Pixels(*screen, 100, 440), 0);
        if (c.nx == 196) {
            EXPECT_EQ(Collision_Path_Total, 100);  // exactly 99 samples: no cut
            continue;
        }
        ASSERT_EQ(Collision_Path_Total, 100);
        // Sample 98 is 196 along the leading axis; the new position follows.
        const double lead = c.nx > 0 ? Collision_Path[98].x : Collision_Path[98].z;
        EXPECT_DOUBLE_EQ(lead, c.nx > 0 ? 196 : -196);
        EXPECT_EQ(Collision_Path[99].x, c.nx);
        EXPECT_EQ(Collision_Path[99].z, c.nz);
    }
    Back_Buffer = nullptr;
    screen.reset();
    platform::shutdown();
}

TEST_F(Walls, WallAcrossThePathIsHitAndThePlayerGoesBackToTheStart) {
    Fill_Block(Collision_Blocks[0], {Square_Low(200, 300, 200, 300, 0)});  // far away
    Fill_Block(Collision_Blocks[1], {Wall_Low(), Wall_High()});
    const struct {
        Step step;
        int hit;
    } cases[] = {
        {{50, 7, 40, 60}, 1},   // straight through
        {{50, 7, 60, 40}, 1},   // from the other side
        {{50, 7, 30, 50}, 1},   // stops on the wall
        {{50, 7, 30, 49}, 0},   // one short: the step's box misses the face, whatever the body's size
        {{150, 7, 40, 60}, 0},  // beside the wall
        {{50, 50, 40, 60}, 0},  // jumping over it
    };
    for (const auto& c : cases) {
        int32_t bounce = 1;
        Wall_Hit hit{nullptr, -1, 99, -1};
        ASSERT_EQ(Wall_Test(Collision_Blocks, 2, c.step, bounce, hit), c.hit)
            << c.step.x << " " << c.step.y << " " << c.step.prev_z << ".." << c.step.new_z;
        EXPECT_EQ(bounce, 1);
        if (!c.hit) continue;
        EXPECT_EQ(hit.block, 1);
        EXPECT_EQ(hit.restart_index, 0);
        EXPECT_EQ(hit.tag, 0u);
        EXPECT_TRUE(hit.face == &Collision_Blocks[1].face_data[0] ||
                    hit.face == &Collision_Blocks[1].face_data[1]);
    }
}

TEST_F(Walls, BodyBandDecidesOverLowWallsAndTunnelRoofs) {
    Fill_Block(Collision_Blocks[0], {Wall_Low(), Wall_High()});
    const struct {
        int32_t mode;
        double y, crouch;
        int32_t check_band;
        int hit;
    } cases[] = {
        {MODE_STUNT_1, 36, 0, 1, 1},   // band 29..38 meets the wall top at 30
        {MODE_STUNT_1, 36, 2, 1, 0},   // crouching lifts the band's bottom to 31
        {MODE_TUNNEL_1, 36, 0, 1, 0},  // the tunnel band 31..36
        {MODE_TUNNEL_1, 34, 0, 1, 1},  // 29..34
        {MODE_STUNT_1, 60, 0, 0, 1},   // no band asked for: any height
    };
    for (const auto& c : cases) {
        Game_Mode = c.mode;
        Player_Racer.crouch = c.crouch;
        int32_t bounce = 1;
        Wall_Hit hit;
        EXPECT_EQ(Wall_Test(Collision_Blocks, 1, {50, c.y, 40, 60}, bounce, hit, c.check_band),
                  c.hit)
            << "mode " << c.mode << " y " << c.y << " crouch " << c.crouch;
    }
}

TEST_F(Walls, FullHeightWallIgnoresTheBandUntilTheFinalStretch) {
    Fill_Block(Collision_Blocks[0],
               {Wall_Low(SURFACE_FULL_HEIGHT), Wall_High(SURFACE_FULL_HEIGHT)});
    int32_t bounce = 1;
    Wall_Hit hit;
    Final_Stretch = 0;
    ASSERT_EQ(Wall_Test(Collision_Blocks, 1, {50, 500, 40, 60}, bounce, hit), 1);
    EXPECT_EQ(hit.tag, SURFACE_FULL_HEIGHT);
    Final_Stretch = 1;
    EXPECT_EQ(Wall_Test(Collision_Blocks, 1, {50, 500, 40, 60}, bounce, hit), 0);
    EXPECT_EQ(Wall_Test(Collision_Blocks, 1, {50, 7, 40, 60}, bounce, hit), 1);
}

TEST_F(Walls, StoppingWallClearsTheBounceFlagWhenExaminedEvenWithoutAHit) {
    Fill_Block(Collision_Blocks[0],
               {Wall_Low(SURFACE_STOPPING_WALL), Wall_High(SURFACE_STOPPING_WALL)});
    const struct {
        Step step;
        int hit;
        int32_t bounce;
    } cases[] = {
        {{50, 7, 40, 60}, 1, 0},    // hit
        {{50, 80, 40, 60}, 0, 0},   // passes above, but was looked at
        {{50, 7, 20, 30}, 0, 1},    // never near enough to be looked at
        {{150, 7, 40, 60}, 0, 1},
    };
    for (const auto& c : cases) {
        int32_t bounce = 1;
        Wall_Hit hit;
        EXPECT_EQ(Wall_Test(Collision_Blocks, 1, c.step, bounce, hit), c.hit);
        EXPECT_EQ(bounce, c.bounce) << c.step.y << " " << c.step.prev_z;
        if (c.hit) {
            EXPECT_EQ(hit.tag, SURFACE_STOPPING_WALL);
        }
    }
}

TEST_F(Walls, WallAlongZUsesItsOwnLongAxis) {
    // A slanted wall along z at x = 50 +- a little, from z 0 to 100.
    Fill_Block(Collision_Blocks[0], {{{{50, 0, 0}, {52, 0, 100}, {50, 30, 0}}},
                                     {{{52, 0, 100}, {52, 30, 100}, {50, 30, 0}}}});
    const struct {
        double px, nx, z;
        int hit;
    } cases[] = {{40, 60, 50, 1}, {60, 40, 50, 1}, {40, 45, 50, 0}, {40, 60, 130, 0}};
    for (const auto& c : cases) {
        Build_Collision_Path(c.px, c.z, c.nx, c.z);
        const Path_Box box = Collision_Path_Box(c.px, c.z, c.nx, c.z);
        int32_t bounce = 1;
        Wall_Hit hit;
        EXPECT_EQ(FINDFACE2_WALL(Collision_Blocks, 1, c.nx, 7, c.z, 0, box, Collision_Path,
                                 Collision_Path_Total, bounce, 1, hit),
                  c.hit)
            << c.px << ".." << c.nx << " at z " << c.z;
    }
}

TEST_F(Walls, DiagonalWallIsHitOnlyWhereItsFootprintMeetsTheBody) {
    // A wall along the diagonal x = z from (0, 0) to (100, 100), 30 high.
    Fill_Block(Collision_Blocks[0], {{{{0, 0, 0}, {100, 0, 100}, {0, 30, 0}}},
                                     {{{100, 0, 100}, {100, 30, 100}, {0, 30, 0}}}});
    const struct {
        Step step;
        int hit;
    } cases[] = {
        {{60, 7, 40, 70}, 1},  // crosses the diagonal at z 60
        {{60, 7, 40, 50}, 0},  // inside the wall's rectangle, but 10 units short of it
        {{60, 7, 40, 56}, 0},  // the footprint is taken at the square's near edge: still short
        {{60, 7, 40, 60}, 1},  // ending on the wall
    };
    for (const auto& c : cases) {
        int32_t bounce = 1;
        Wall_Hit hit;
        EXPECT_EQ(Wall_Test(Collision_Blocks, 1, c.step, bounce, hit), c.hit)
            << c.step.prev_z << ".." << c.step.new_z;
    }
}

TEST_F(Walls, SelectorOneSkipsWallsOutOfTheScene) {
    Fill_Block(Collision_Blocks[0], {Wall_Low(), Wall_High()}, 0);
    int32_t bounce = 1;
    Wall_Hit hit;
    EXPECT_EQ(Wall_Test(Collision_Blocks, 1, {50, 7, 40, 60}, bounce, hit, 1, 1), 0);
    EXPECT_EQ(Wall_Test(Collision_Blocks, 1, {50, 7, 40, 60}, bounce, hit, 1, 0), 1);
    Collision_Blocks[0].in_scene = 1;
    EXPECT_EQ(Wall_Test(Collision_Blocks, 1, {50, 7, 40, 60}, bounce, hit, 1, 1), 1);
}

// A gate curtain across the path at z = 50, x from x0 to x1.
Tri Curtain(float x0, float x1, uint32_t tag) { return {{{x0, 0, 50}, {x1, 0, 50}, {x0, 30, 50}}, tag}; }

TEST_F(Walls, SlalomGateEntryWinsOverTheGateSides) {
    // Block 0: the gate's side curtain; block 1: its entry; block 2: another side.
    Fill_Block(Gate_Blocks[0], {Curtain(0, 100, SURFACE_GATE_SIDE)});
    Fill_Block(Gate_Blocks[1], {Curtain(0, 100, SURFACE_GATE_ENTRY)});
    Fill_Block(Gate_Blocks[2], {Curtain(0, 100, SURFACE_GATE_SIDE)});
    const struct {
        int32_t mode;
        int32_t count;
        int32_t block;
        uint32_t tag;
    } cases[] = {
        {MODE_SLALOM_1, 3, 1, SURFACE_GATE_ENTRY},
        {MODE_STUNT_1, 3, 0, SURFACE_GATE_SIDE},  // elsewhere the first hit answers
        {MODE_SLALOM_1, 1, 0, SURFACE_GATE_SIDE},
    };
    for (const auto& c : cases) {
        Game_Mode = c.mode;
        Build_Collision_Path(10, 40, 10, 60);
        const Path_Box box = Collision_Path_Box(10, 40, 10, 60);
        int32_t bounce = 1;
        Wall_Hit hit;
        ASSERT_EQ(FINDFACE2_GATE(Gate_Blocks, c.count, 10, 7, 60, 0, box, Collision_Path,
                                 Collision_Path_Total, bounce, 1, hit),
                  1);
        EXPECT_EQ(hit.block, c.block) << "mode " << c.mode;
        EXPECT_EQ(hit.tag, c.tag);
        EXPECT_EQ(hit.restart_index, 0);
    }
    // Only sides hit in the slalom: the last of them answers.
    Fill_Block(Gate_Blocks[1], {Curtain(0, 100, SURFACE_GATE_SIDE)});
    Game_Mode = MODE_SLALOM_1;
    const Path_Box box = Collision_Path_Box(10, 40, 10, 60);
    int32_t bounce = 1;
    Wall_Hit hit;
    ASSERT_EQ(FINDFACE2_GATE(Gate_Blocks, 3, 10, 7, 60, 0, box, Collision_Path,
                             Collision_Path_Total, bounce, 1, hit),
              1);
    EXPECT_EQ(hit.block, 2);
    EXPECT_EQ(hit.face, &Gate_Blocks[2].face_data[0]);
}

TEST_F(Walls, TreesStopTheBodyByBandAndBox) {
    Tree_Table[0] = {nullptr, nullptr, {96, 0, 96, 104, 70, 104}, 100, 0, 100, 1};
    Tree_Table[1] = {nullptr, nullptr, {196, 0, 96, 204, 70, 104}, 200, 0, 100, 0};  // not in the scene
    Tree_Count = 2;
    const struct {
        double x, y, crouch;
        int hit;
    } cases[] = {
        {100, 7, 0, 1},    // straight through the trunk
        {104, 7, 0, 1},    // along the box's edge
        {105, 7, 0, 0},    // beside it: the step's box misses the tree's, whatever the body's size
        {200, 7, 0, 0},    // the tree out of the scene
        {100, 76, 0, 1},   // feet at 69, the top at 70
        {100, 76, 2, 0},   // crouched: feet at 71
        {100, -3, 0, 0},   // under the ground: head at -1
        {100, -2, 0, 1},   // head level with the box bottom
    };
    for (const auto& c : cases) {
        Player_Racer.crouch = c.crouch;
        Build_Collision_Path(c.x, 80, c.x, 120);
        const Path_Box box = Collision_Path_Box(c.x, 80, c.x, 120);
        int32_t restart = -1;
        EXPECT_EQ(FIND_TREE(Tree_Table, Tree_Count, c.y, box, Collision_Path, Collision_Path_Total,
                            restart),
                  c.hit)
            << c.x << " " << c.y << " " << c.crouch;
        if (c.hit) {
            EXPECT_EQ(restart, 0);
        }
    }
}

}  // namespace
