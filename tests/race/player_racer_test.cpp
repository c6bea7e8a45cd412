// The player's racer step on small hand-made courses: steering and headings,
// the sled's throttle, tuck and pole push, ramps and flight, landings, walls,
// stopping walls, slow ground and the drop zones.
#include "race/race_fixture.h"

namespace race_test {
namespace {

using platform::vk::control;
using platform::vk::down;
using platform::vk::left;
using platform::vk::right;
using platform::vk::space;
using platform::vk::up;

// Adds nothing to the base fixture, but gives these tests a suite of their own and is the base for
// the landing and wall fixtures.
class Player_Racer_Test : public Racer_Test {};

TEST_F(Player_Racer_Test, SteeringWrapsTheHeadingAndFacesWhereItSays) {
    Ground();
    struct Case {
        int32_t heading;
        int key;
        int32_t rate_before;  // the turn rate already built up
        int32_t expected;
    } cases[] = {
        {10, right, 26, 4070},    // 36 right from 10
        {4090, left, 26, 30},     // 36 left from 4090
        {2048, right, 0, 2038},   // the rate builds up by 10 a step
        {2048, right, 40, 2012},  // and stops at 36
    };
    for (const Case& c : cases) {
        Place(0, 0, c.heading);
        // Both rates are set so that one line serves rows for either key. The expected headings
        // show that the side whose key is up does not turn the racer.
        Player_Racer.turn_right = Player_Racer.turn_left = c.rate_before;
        Hold(c.key);
        ASSERT_EQ(Step(), 1);
        Release(c.key);
        EXPECT_EQ(Player_Racer.heading, c.expected) << c.heading;
        EXPECT_EQ(Player_Racer.travel_heading, c.expected) << c.heading;
    }

    // Headings as the courses use them: 3072 is -z, 2048 is -x.
    struct Facing {
        int32_t heading;
        double x, z;
    } facings[] = {{3072, 0, -1}, {2048, -1, 0}, {1024, 0, 1}, {0, 1, 0}};
    // A quarter circle is 1024 units, so the facing is the cosine of the heading in x and its sine
    // in z. Level ground keeps the y part at zero.
    for (const Facing& f : facings) {
        Place(0, 0, f.heading);
        ASSERT_EQ(Step(), 1);
        EXPECT_NEAR(Player_Racer.fwd_x, f.x, 1e-5) << f.heading;
        EXPECT_NEAR(Player_Racer.fwd_z, f.z, 1e-5) << f.heading;
        EXPECT_NEAR(Player_Racer.fwd_y, 0.0, 1e-5);
    }
}

TEST_F(Player_Racer_Test, TravelHeadingTrailsTheFacingBy17AStepAndAtMost119) {
    Ground();
    Place(0, 0, 2048);
    // Only the facing is turned; the travel heading stays at 2048, as after a sharp turn.
    Player_Racer.heading = Player_Racer.prev_heading = 2300;  // facing 252 units off the motion
    ASSERT_EQ(Step(), 1);
    // The gap of 252 is over the limit, so the travel heading is pulled straight to 2181, which is
    // 119 behind. The next step closes the gap by 17, to 2198.
    EXPECT_EQ(Player_Racer.travel_heading, 2300 - 119);
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(Player_Racer.travel_heading, 2300 - 119 + 17);
}

TEST_F(Player_Racer_Test, TuckingSkierTurnsAtAThirdAcrossTheWrapToo) {
    Ground();
    Hold(control);
    Hold(right);
    Place(0, 0, 10);
    Player_Racer.turn_right = 26;  // 36 this step
    ASSERT_EQ(Step(), 1);
    // 10 - 12 = -2 wraps to 4094. The turn has to be shortened before the wrap: a third of the
    // difference between 4070 and 10 would swing the racer most of the way round.
    EXPECT_EQ(Player_Racer.heading, 4096 + 10 - 12);  // trunc(-36 * 0.35) = -12
}

TEST_F(Player_Racer_Test, SledCannotTurnStandingAndSteersMirroredInReverse) {
    Ground();
    Racer_Kind = 2;
    Hold(right);
    Place(0, 0, 2048);
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(Player_Racer.heading, 2048);  // standstill: no steering strength

    // Throttle and speed are set to the same value, so the sled enters the step already moving at
    // the speed its throttle asks for.
    Player_Racer.throttle = Player_Racer.speed = 12.0;
    ASSERT_EQ(Step(), 1);
    EXPECT_LT(Player_Racer.heading, 2048);  // forward: right turns the heading down

    Place(0, 0, 2048);
    Player_Racer.throttle = Player_Racer.speed = -4.0;
    // Drops the steering built up in the forward step, so the turn measured next comes from the
    // reverse step alone.
    Player_Racer.steer_right = 0.0;
    ASSERT_EQ(Step(), 1);
    EXPECT_GT(Player_Racer.heading, 2048);  // reverse: mirrored
}

TEST_F(Player_Racer_Test, SledDownStopsTheThrottleAtZeroUntilItStandsThenReverses) {
    Ground();
    Racer_Kind = 2;
    Place(0, 0, 2048);
    Player_Racer.throttle = Player_Racer.speed = 3.0;
    Hold(down);
    // Three steps take the throttle from 3 to zero, and it may not go below zero while the sled
    // still rolls. The fourth step finds the sled standing and begins to reverse.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Step(), 1);
    EXPECT_DOUBLE_EQ(Player_Racer.throttle, 0.0);
    EXPECT_DOUBLE_EQ(Player_Racer.speed, 0.0);
    ASSERT_EQ(Step(), 1);
    EXPECT_DOUBLE_EQ(Player_Racer.throttle, -1.0);  // standing: reverse begins
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Step(), 1);
    // Reverse is limited to -4, however long the key is held.
    EXPECT_DOUBLE_EQ(Player_Racer.throttle, -4.0);
    EXPECT_DOUBLE_EQ(Player_Racer.speed, -4.0);
}

TEST_F(Player_Racer_Test, EnginePitchFollowsTheThrottle) {
    Ground();
    Sounds({21});
    Racer_Kind = 2;
    Place(0, 0, 2048);
    ASSERT_EQ(Step(), 1);
    // The pitch rises with the share of Throttle_Max in use: 22050 at rest and 16000 more at full
    // throttle, which makes 38050.
    EXPECT_EQ(Engine_Frequency, 22050);
    // With the key held the throttle stays at its maximum through the step; let go, it could drop
    // before the pitch is worked out.
    Hold(up);
    Player_Racer.throttle = Throttle_Max;
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(Engine_Frequency, 38050);
    uint32_t hz = 0;
    ASSERT_EQ(Sound_Slots[21]->get_frequency(hz), platform::ok);
    EXPECT_EQ(hz, 38050u);
}

TEST_F(Player_Racer_Test, FullTuckDoublesTheSpeedAndLowersTheEyeByFour) {
    Ground(0.0f, 100.0f);
    Place(0, 0, 3072);
    Hold(control);
    // Sixty steps are enough for crouch, tuck and speed to reach their limits, so exact values can
    // be checked.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(Step(), 1);
    EXPECT_DOUBLE_EQ(Player_Racer.crouch, 4.0);
    EXPECT_DOUBLE_EQ(Player_Racer.tuck, 2.0);
    EXPECT_DOUBLE_EQ(Player_Racer.speed, 4.0);  // level ground carries a racer to 4
    EXPECT_DOUBLE_EQ(Player_Racer.eff_speed, 8.0);
    // Ground at 100 plus the standing height of 7, less the full crouch of 4, puts the racer at
    // 103.
    EXPECT_DOUBLE_EQ(Player_Racer.pos_y, 100.0 + 7.0 - 4.0);
    const double z = Player_Racer.pos_z;
    ASSERT_EQ(Step(), 1);
    // The distance covered is the effective speed, 4 times 2, and not the plain speed of 4. z
    // falls because 3072 faces -z.
    EXPECT_NEAR(z - Player_Racer.pos_z, 8.0, 1e-6);

    Release(control);
    ASSERT_EQ(Step(), 1);
    // Standing up is gradual: one step gives back 0.5 of the crouch and 0.025 of the tuck factor.
    EXPECT_DOUBLE_EQ(Player_Racer.crouch, 3.5);
    EXPECT_DOUBLE_EQ(Player_Racer.tuck, 1.975);
}

TEST_F(Player_Racer_Test, HoldingThePushKeyGivesOnePushBelowSpeedTen) {
    Ground();
    Place(0, 0, 3072);
    Player_Racer.speed = 5.0;  // above what level ground holds: it only fades by 0.001
    Hold(space);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(Step(), 1);
    // A push is worth 1.5 in total. Twenty steps with the key down add it once, less a fade of
    // 0.001 a step, which gives 6.48.
    EXPECT_NEAR(Player_Racer.speed, 5.0 + 1.5 - 20 * 0.001, 1e-9);

    Release(space);
    // This step runs with the key up, so the racer sees the release and the next press counts as a
    // new one.
    ASSERT_EQ(Step(), 1);
    Hold(space);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(Step(), 1);
    // 27 steps have faded by now: the first 20, the one with the key up and the last 6. Six steps
    // are also enough for a whole push to be added.
    EXPECT_NEAR(Player_Racer.speed, 5.0 + 3.0 - 27 * 0.001, 1e-9);  // a second press, a second push

    Release(space);
    ASSERT_EQ(Step(), 1);
    Player_Racer.speed = 10.5;
    Hold(space);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(Step(), 1);
    EXPECT_NEAR(Player_Racer.speed, 10.5 - 6 * 0.001, 1e-9);  // too fast to push

    // Pushes start only in the race itself.
    Release(space);
    ASSERT_EQ(Step(), 1);
    Mode_Phase = 2;
    Player_Racer.speed = 5.0;
    Hold(space);
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(Player_Racer.pushing, 0);
}

TEST_F(Player_Racer_Test, TakeOffGravityFallsWithSpeedToAFloor) {
    struct Case {
        double eff_speed, gravity;
    } cases[] = {{1.5, 2.0}, {2.0, 1.0}, {4.0, 0.5}, {10.0, 0.2}, {25.0, 0.2}, {0.5, 0.2}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Takeoff_Gravity(2.0, c.eff_speed), c.gravity) << c.eff_speed;
}

// A ramp rising towards -z from z 0 to z -100 (y 100 to 120) on level ground.
void Build_Ramp() {
    // The ramp rises 20 over a length of 100, a slope of 0.2, so (0, 1, 0.2) is at right angles to
    // it. Dividing by its length of about 1.02 makes the normal a unit vector; it leans towards
    // +z, back at the approaching racer.
    const float len = std::sqrt(1.0f + 0.04f);
    const Block_Vertex n{0.0f, 1.0f / len, 0.2f / len};
    // Two triangles make up the ramp's rectangle, and the low edge at height 100 meets the level
    // ground.
    Fill(Jump_Blocks[0], {Face{{{-50, 100, 0}, {50, 100, 0}, {-50, 120, -100}}, n},
                          Face{{{50, 100, 0}, {50, 120, -100}, {-50, 120, -100}}, n}});
    Jump_Block_Count = 1;
}

TEST_F(Player_Racer_Test, RampRideTakeOffFlightAndLanding) {
    Ground();
    Build_Ramp();
    Sounds({5, 8, 9});
    // Starts 40 units before the ramp's foot, facing -z and up the slope.
    Place(0, 40, 3072);
    Player_Racer.speed = 12.0;
    // Step_Until gives up after the given number of steps, so the ASSERT after it is what proves
    // the ramp was reached.
    Step_Until([] { return Player_Racer.on_ramp == 1; }, 20);
    ASSERT_EQ(Player_Racer.on_ramp, 1);
    Step_Until([] { return Player_Racer.on_ramp == 0; }, 30);
    ASSERT_EQ(Player_Racer.airborne, 1);
    const double eff = Player_Racer.eff_speed;
    EXPECT_NEAR(eff, 12.0, 0.1);
    EXPECT_DOUBLE_EQ(Player_Racer.gravity, 2.0 * (1.0 - 10.0 / eff));  // Gravity_Scale 2
    // Up along the lip, less the first step of flight that follows at once.
    EXPECT_NEAR(Player_Racer.vert_speed, eff * 0.2 / std::sqrt(1.04) - Player_Racer.gravity, 0.01);
    EXPECT_TRUE(Playing(9));
    const double takeoff_z = Player_Racer.pos_z;
    double top = Player_Racer.pos_y;
    int steps = 0;
    // The limit of 200 steps ends the loop if the racer does not come down; the ASSERT below then
    // reports it.
    while (Player_Racer.airborne && steps++ < 200) {
        ASSERT_EQ(Step(), 1);
        top = std::max(top, Player_Racer.pos_y);
    }
    ASSERT_EQ(Player_Racer.airborne, 0);
    // 127 is the lip's height of 120 plus the standing height of 7. A racer that merely rolled off
    // the end would not get above it.
    EXPECT_GT(top, 127.0);                         // it rose past the lip
    EXPECT_LT(Player_Racer.pos_z, takeoff_z - 50);  // and flew on
    EXPECT_DOUBLE_EQ(Player_Racer.pos_y, 107.0);    // landed upright on the ground
    // Sound 9 lasts for the flight. Landing stops it, plays 8 and brings back 5, the hiss of skis
    // on snow.
    EXPECT_FALSE(Playing(9));
    EXPECT_TRUE(Playing(8));
    EXPECT_TRUE(Playing(5));
}

class Landing_Test : public Player_Racer_Test {
protected:
    // A snowboarder one step before touching down on level ground.
    void About_To_Land(int32_t heading, int32_t takeoff_heading, int32_t spin_total) {
        Ground();
        Racer_Kind = 1;
        Place(0, 0, heading);
        Player_Racer_State& p = Player_Racer;
        p.airborne = 1;
        // One unit above the ground and falling by about one a step, the racer touches down in the
        // very next step.
        p.pos_y = 101.0;
        p.vert_speed = -1.0;
        p.gravity = 0.2;
        p.ground_y = 100.0;
        p.takeoff_heading = takeoff_heading;
        p.spin_total = spin_total;
        // Speed and tuck are kept away from 2.0 and 1.0, the values left by a bad landing, so the
        // two outcomes cannot be confused.
        p.speed = 9.0;
        p.tuck = 1.8;
    }
};

TEST_F(Landing_Test, AFullSpinLandedStraightEarnsFiveSeconds) {
    // The racer has spun 4000 units, nearly a full circle of 4096, and faces 100 units off its
    // take-off heading, which still counts as straight.
    About_To_Land(3072 - 100, 3072, -4000);
    Time_Left = {0, 55000};
    Race_Time = {1, 2000};
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(Player_Racer.airborne, 0);
    // The time left gains 5000 and reaches exactly 60000, which must become {1, 0} and not {0,
    // 60000}. The race clock loses the same 5 seconds: 62000 - 5000 = 57000.
    EXPECT_EQ(Time_Left.minutes, 1);
    EXPECT_EQ(Time_Left.milliseconds, 0);
    EXPECT_EQ(Race_Time.minutes, 0);
    EXPECT_EQ(Race_Time.milliseconds, 57000);
    EXPECT_EQ(Applause_On, 1);
    EXPECT_EQ(Bonus_Applause, 1);
    EXPECT_EQ(Bonus_Time, Frame_Time);

    // The race clock never goes below zero.
    About_To_Land(3072, 3072, 2100);
    // A spin of 2100 the other way earns the bonus too. Taking 5000 from 3000 would go negative,
    // so the clock stops at zero.
    Race_Time = {0, 3000};
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(Race_Time.minutes, 0);
    EXPECT_EQ(Race_Time.milliseconds, 0);
}

TEST_F(Landing_Test, LandingAcrossTheSlopeDigsIn) {
    struct Case {
        int32_t heading, takeoff;
        bool fails;
    } cases[] = {
        {3072 - 511, 3072, false},
        {3072 - 512, 3072, true},
        {3072 + 700, 3072, true},
        {100, 4000, false},         // 196 across the wrap
        {4000, 600, true},          // 696 across the wrap
    };
    for (const Case& c : cases) {
        About_To_Land(c.heading, c.takeoff, 0);
        Time_Left = {0, 30000};
        ASSERT_EQ(Step(), 1);
        // A racer that digs in is left with speed 2 and no tuck, a factor of 1. Both are checked
        // together.
        EXPECT_EQ(Player_Racer.speed == 2.0 && Player_Racer.tuck == 1.0, c.fails) << c.heading;
        EXPECT_EQ(Time_Left.milliseconds, 30000);  // no spin, no bonus
        // About_To_Land lays the ground again for each row, so the tables are emptied first.
        Reset_Course_Tables();
    }
}

// The racer stands at the origin facing -x, so a wall at a negative x is straight ahead.
class Wall_Test : public Player_Racer_Test {
protected:
    void SetUp() override {
        Player_Racer_Test::SetUp();
        Ground();
        Place(0, 0, 2048);  // heading -x
    }
    void Wall(float x, uint32_t tag = 0) {
        // The wall spans z -1000 to 1000 and heights 50 to 300, which covers a racer standing at
        // 107. The tag chooses the surface: 0 is an ordinary wall that turns the racer, while a
        // stopping wall halts it.
        Wall_Across_X(Collision_Blocks[Collision_Block_Count++], x, -1000, 1000, 50, 300, tag);
    }
};

TEST_F(Wall_Test, AHitPutsTheRacerBackTurnedRightAtHalfSpeed) {
    Wall(-15);
    Player_Racer.speed = 20.0;
    // The first move of 20 would cross x -15. The second try, at speed 10 and turned 200 units
    // (about 18 degrees), covers about 9.5 along x and stays short of the wall.
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(Player_Racer.heading, 2048 - 200);
    EXPECT_NEAR(Player_Racer.speed, 10.0, 0.01);
    EXPECT_GT(Player_Racer.pos_x, -11.0);  // the second try stops short of the wall
}

TEST_F(Wall_Test, TriesFanOutRightLeftRightUntilOneIsFree) {
    Wall(-5);
    Sounds({10, 11, 12});
    Player_Racer.speed = 20.0;
    ASSERT_EQ(Step(), 1);
    // -200, +200, -400, +400, -600, +600, -800: the first try whose move
    // stays short of x = -5.
    EXPECT_EQ(Player_Racer.heading, 2048 - 800);
    EXPECT_EQ(Player_Racer.travel_heading, 2048 - 800);
    EXPECT_EQ(Player_Racer.hit_flag, 0);
    EXPECT_TRUE(Playing(10));  // the crash sound
    EXPECT_EQ(Player_Racer.crash_sound, 2);
}

TEST_F(Wall_Test, BoxedInTheTriesEndAt4200WithAStopAndAWobble) {
    Wall(-5);
    Wall(5);
    {
        // The other two sides of the box, across z at 5 and -5, are built by hand from two
        // triangles each.
        const Block_Vertex n{0, 0, 1};
        Fill(Collision_Blocks[Collision_Block_Count++],
             {Face{{{-1000, 50, 5}, {1000, 50, 5}, {-1000, 300, 5}}, n},
              Face{{{1000, 50, 5}, {1000, 300, 5}, {-1000, 300, 5}}, n}});
        Fill(Collision_Blocks[Collision_Block_Count++],
             {Face{{{-1000, 50, -5}, {1000, 50, -5}, {-1000, 300, -5}}, n},
              Face{{{1000, 50, -5}, {1000, 300, -5}, {-1000, 300, -5}}, n}});
    }
    // Even at half speed a move of 10 goes past the corners, which are about 7.1 away, so no
    // heading can be free.
    Player_Racer.speed = 20.0;
    ASSERT_EQ(Step(), 1);
    // With every try used up the racer must not be left facing the last one, so the old heading
    // comes back. The speed falls to 1 and the wobble starts.
    EXPECT_EQ(Player_Racer.heading, 2048);  // back to where it faced
    EXPECT_DOUBLE_EQ(Player_Racer.speed, 1.0);
    EXPECT_EQ(Player_Racer.wobble_active, 1);
    EXPECT_DOUBLE_EQ(Player_Racer.wobble_time, 2.0);
}

TEST_F(Wall_Test, AStoppingWallStopsWithoutTurningThenTheRacerWobbles) {
    Wall(-15, SURFACE_STOPPING_WALL);
    // The move of 20 crosses the wall at -15. At speed 1 afterwards the racer is too far away to
    // hit it again during the wobble steps.
    Player_Racer.speed = 20.0;
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(Player_Racer.heading, 2048);
    EXPECT_DOUBLE_EQ(Player_Racer.speed, 1.0);
    EXPECT_DOUBLE_EQ(Player_Racer.wobble_time, 2.0);
    ASSERT_EQ(Step(), 1);
    // The wobble swings the racer 200 units to the right for one step and the next step undoes it.
    // The old heading must therefore be kept somewhere until the wobble is over.
    EXPECT_EQ(Player_Racer.heading, 2048 - 200);
    ASSERT_EQ(Step(), 1);
    EXPECT_EQ(Player_Racer.heading, 2048);  // wobble over: the old heading again
    EXPECT_LE(Player_Racer.wobble_time, 0.0);
}

TEST_F(Wall_Test, CrouchingRacersDuckUnderStoppingWallsOnlyWhereTheCourseAllows) {
    struct Case {
        int32_t mode;
        double x;
        double crouch;
        bool passes;
    } cases[] = {
        {MODE_SPEED_1, 1000, 4, true},      // speed_1's beams
        {MODE_SPEED_1, 1000, 2, false},     // not low enough
        {MODE_SPEED_1, -6000, 4, false},    // not between -8000 and -4000
        {MODE_SPEED_1, 25000, 4, false},    // nor beyond 20000
        {MODE_STUNT_2, 25100, 4, true},     // stunt_2's gap
        {MODE_STUNT_2, 25300, 4, false},
        {MODE_STUNT_1, 1000, 4, false},
    };
    for (const Case& c : cases) {
        Reset_Course_Tables();
        // Replaces the fixture's ground by a strip long enough for the rows out at x 25300 and
        // -6000.
        Slope(Ground_Blocks[Ground_Block_Count++], -30000, 30000, -5000, 5000, 100.0f, 0.0f);
        // The wall stands 15 ahead of each start, within the move of 20, so it is met in the one
        // step taken.
        Wall(static_cast<float>(c.x - 15), SURFACE_STOPPING_WALL);
        Game_Mode = c.mode;
        Place(c.x, 0, 2048);
        Player_Racer.crouch = c.crouch;
        // With the key up the crouch would shrink during the step. Holding it keeps a low racer
        // low until the wall is tested.
        if (c.crouch >= 3) Hold(control);
        else Release(control);
        Player_Racer.speed = 20.0;
        ASSERT_EQ(Step(), 1);
        // A stopping wall leaves a speed of 1.0, so anything faster means the racer went under it.
        EXPECT_EQ(Player_Racer.speed > 1.0, c.passes) << c.mode << " " << c.x << " " << c.crouch;
    }
}

TEST_F(Player_Racer_Test, SlowGroundBrakesToFourAndRaisesSlowerRacersToFour) {
    Ground(0.0f, 100.0f, SURFACE_SLOW);
    Sounds({6, 17});
    struct Case {
        double start, after;
    } cases[] = {{10.0, 10.0 - 0.001 - 1.0}, {4.5, 4.0}, {1.0, 4.0}};
    for (const Case& c : cases) {
        Place(0, 0, 3072);
        Player_Racer.speed = c.start;
        ASSERT_EQ(Step(), 1);
        EXPECT_NEAR(Player_Racer.speed, c.after, 1e-9) << c.start;
        EXPECT_EQ(Player_Racer.slow_sound_on, 1);
        EXPECT_TRUE(Playing(17));
    }
}

TEST_F(Player_Racer_Test, InDropZonesTheRacerFallsInsteadOfSnappingToTheGround) {
    struct Case {
        int32_t mode;
        double x, z;
        bool drops;
    } cases[] = {
        {MODE_STUNT_1, 0, 1800, true},       // cliff 1
        {MODE_STUNT_1, -600, 1800, false},   // beside it
        {MODE_STUNT_1, 0, 5000, true},       // the chasm, high above its floor
        {MODE_STUNT_1, -7700, 100, true},    // cliff 2
        {MODE_STUNT_2, 20000, 0, true},
        {MODE_STUNT_2, 0, 4000, true},
        {MODE_STUNT_2, 0, 7000, false},
        {MODE_TUNNEL_1, -30000, 0, true},
        {MODE_SLALOM_1, 0, 1800, false},
    };
    for (const Case& c : cases) {
        Reset_Course_Tables();
        Face_Block& block = Ground_Blocks[Ground_Block_Count++];
        // Each row gets its own level patch of 1000 by 1000 units around its start, so the course
        // position is what decides between falling and snapping.
        Slope(block, static_cast<float>(c.x - 500), static_cast<float>(c.x + 500), static_cast<float>(c.z - 500),
              static_cast<float>(c.z + 500), 100.0f, 0.0f);
        Game_Mode = c.mode;
        Place(c.x, c.z, 3072);
        // 93 above the standing height of 107. Outside a drop zone one step closes the whole gap.
        Player_Racer.pos_y = 200.0;
        ASSERT_EQ(Step(), 1);
        // In a drop zone the first step lowers the racer by 27, from 200 to 173.
        EXPECT_DOUBLE_EQ(Player_Racer.pos_y, c.drops ? 173.0 : 107.0) << c.mode << " " << c.x << " " << c.z;
    }
    // Within 7 of its standing height it lands on the ground.
    Game_Mode = MODE_STUNT_1;
    Reset_Course_Tables();
    Slope(Ground_Blocks[Ground_Block_Count++], -500, 500, 1300, 2300, 100.0f, 0.0f);
    Place(0, 1800, 3072);
    // 6 above the standing height and so within the limit of 7. The racer lands even though cliff
    // 1 is a drop zone.
    Player_Racer.pos_y = 113.0;
    ASSERT_EQ(Step(), 1);
    EXPECT_DOUBLE_EQ(Player_Racer.pos_y, 107.0);
}

TEST_F(Player_Racer_Test, NoGroundUnderTheStartIsAFailure) {
    // There is ground in the tables, but none of it lies under the origin. The step returns 0
    // because it has no height to stand the racer on.
    Slope(Ground_Blocks[Ground_Block_Count++], 100, 200, 100, 200, 0.0f, 0.0f);
    Place(0, 0, 3072);
    EXPECT_EQ(Step(), 0);
}

TEST_F(Player_Racer_Test, TheCourseEdgeTurnsTheRacerBackOntoTheCourse) {
    // A strip of ground along -z, 40 wide; the racer aims off its side.
    Slope(Ground_Blocks[Ground_Block_Count++], -20, 20, -5000, 5000, 100.0f, 0.0f);
    // 300 units off straight ahead carries the racer about 4.4 sideways a step at speed 10. From x
    // 15 the second step would already pass the edge at 20.
    Place(15, 0, 3072 + 300);
    Player_Racer.speed = 10.0;
    for (int i = 0; i < 40; ++i) ASSERT_EQ(Step(), 1);
    EXPECT_GE(Player_Racer.pos_x, -20.0);
    EXPECT_LE(Player_Racer.pos_x, 20.0);
    EXPECT_LT(Player_Racer.pos_z, -100.0);  // and it went on down the strip
}

TEST_F(Player_Racer_Test, WithNoWayOnTheRacerStopsWhereItWas) {
    // The patch is two units wide, so a move of 10 leaves it in any direction and each try to turn
    // back fails.
    Slope(Ground_Blocks[Ground_Block_Count++], -1, 1, -1, 1, 100.0f, 0.0f);
    Place(0, 0, 3072);
    Player_Racer.speed = 10.0;
    ASSERT_EQ(Step(), 1);
    // Position and heading go back to what they were before the step, and the speed becomes 0. The
    // step still returns 1, since being stuck is not a failure the way a start without ground is.
    EXPECT_DOUBLE_EQ(Player_Racer.pos_x, 0.0);
    EXPECT_DOUBLE_EQ(Player_Racer.pos_z, 0.0);
    EXPECT_DOUBLE_EQ(Player_Racer.speed, 0.0);
    EXPECT_EQ(Player_Racer.heading, 3072);
}

TEST_F(Player_Racer_Test, RaceOverCoastsToAStop) {
    Ground();
    Place(0, 0, 3072);
    Player_Racer.speed = 1.0;
    Race_Over = 1;
    // Step_Until returns the number of steps taken. From 1.0 the fourth step reaches exactly zero,
    // which does not yet count as stopped, so it takes a fifth.
    int steps = Step_Until([] { return Racer_Stopped == 1; }, 20);
    EXPECT_EQ(steps, 5);  // 0.25 a step, and stopped once below zero
    EXPECT_DOUBLE_EQ(Player_Racer.speed, 0.0);
}

}  // namespace
}  // namespace race_test
