// The computer racers on small hand-made courses: the end of a path, the
// take-off tables, the snowboarder's spins and tricks, the upright speed
// limit with its debug line, and the demo camera's orbit.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "race/race_fixture.h"

namespace race_test {
namespace {

constexpr int32_t DOWN_Z = 3072;  // path heading along -z
constexpr int32_t UP_Z = 1024;    // path heading along +z

class AI_Test : public Racer_Test {
protected:
    void SetUp() override {
        Racer_Test::SetUp();
        Game_Options.racer_count = 1;
    }

    // Racer 1's path: `count` points 10 units apart from (0, z0) along the
    // heading; the point after the last lies far away, where a racer that
    // read past its path would head.
    static void Straight_Path(int32_t count, double z0 = 4400.0, int32_t heading = DOWN_Z) {
        const double step = heading == DOWN_Z ? -10.0 : 10.0;
        for (int32_t i = 0; i < count; ++i) AI_Paths[0][i] = {0.0, 0.0, z0 + step * i, heading, 0};
        AI_Paths[0][count] = {90000.0, 0.0, 90000.0, 0, 0};
        AI_Racers[0].point_count = count;
    }

    // Ramps across the path along -z: each 40 units long from z_start,
    // rising 5 units from just above the flat ground at y 100 to its lip.
    static void Ramps(std::initializer_list<float> starts) {
        Face_Block& block = Jump_Blocks[0];
        block = {};
        const float len = std::sqrt(1.0f + 0.125f * 0.125f);
        const Block_Vertex n{0.0f, 1.0f / len, 0.125f / len};
        for (float z0 : starts) {
            const float z1 = z0 - 40.0f;
            const Block_Vertex a{-50, 100.5f, z0}, b{50, 100.5f, z0}, c{-50, 105.5f, z1}, d{50, 105.5f, z1};
            Set_Block_Face(block, block.face_count++, {a, b, c}, n, 0);
            Set_Block_Face(block, block.face_count++, {b, d, c}, n, 0);
        }
        Fit_Box(block);
        Jump_Block_Count = 1;
    }

    static void Start(double skill = 1.0) { ASSERT_EQ(Reset_AI_Racer(0, skill), 1); }

    // One frame's call; returns racer 1's animation time.
    double Ride() {
        EXPECT_EQ(Move_AI_Racers(nullptr, &scene_root, &camera), 1);
        return AI_Animation_Times[0];
    }
};

TEST_F(AI_Test, AtTheEndOfItsPathTheRacerStopsUpright) {
    Ground(0.3f);
    const struct {
        int32_t mode, kind;
    } cases[] = {{MODE_STUNT_1, 0}, {MODE_SPEED_1, 1}, {MODE_STUNT_2, 2}, {MODE_SLALOM_1, 0}, {MODE_TUNNEL_1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind);
        Game_Mode = c.mode;
        Racer_Kind = c.kind;
        Straight_Path(30);
        Start();
        AI_Racers[0].speed = 11.0;
        for (int i = 0; i < 100 && AI_Racers[0].path_index < 29; ++i) Ride();
        ASSERT_EQ(AI_Racers[0].path_index, 29);
        // Standing on the last point, upright whatever the kind (stunt_1's
        // laps need a path longer than a racer path can be).
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Ride(), 120.0);
        EXPECT_EQ(AI_Racers[0].pos[0], 0.0);
        EXPECT_EQ(AI_Racers[0].pos[2], 4400.0 - 290.0);
        EXPECT_EQ(AI_Racers[0].lap, 1);
    }
}

TEST_F(AI_Test, TakeOffSpeedsComeFromTheEventsTable) {
    Ground(0.0f);
    Ramps({3500, 2000, 500, -1000});
    const double SLOPE = std::sqrt(1.0 - 1.0 / (1.0 + 0.125 * 0.125));  // sin of the ramps' angle
    const struct {
        int32_t mode, kind;
        double speed[4];  // 0: the speed the racer had
        double vert[4];   // 0: up the ramp's slope at the take-off speed
    } cases[] = {
        {MODE_STUNT_1, 0, {19, 10, 10, 21}, {}},
        {MODE_STUNT_1, 2, {23, 13, 13, 24}, {}},
        {MODE_STUNT_2, 1, {20, 17, 20, 18}, {0, -5.0, 0, 0}},  // ramp 2 drops off
        {MODE_TUNNEL_1, 2, {30, 30, 30, 30}, {}},
        {MODE_SPEED_1, 0, {0, 0, 0, 0}, {-4.0, -4.0, -4.0, -4.0}},  // drop-off lips
        {MODE_SLALOM_1, 0, {0, 0, 0, 0}, {-4.0, -4.0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Whatever the speed the racer comes with.
        for (double skill : {0.7, 1.3}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind << " skill " << skill);
            Game_Mode = c.mode;
            Racer_Kind = c.kind;
            Straight_Path(880);
            Start(skill);
            AI_Racer& r = AI_Racers[0];
            for (int n = 1; n <= 4; ++n) {
                double before = 0.0;  // the step's own speed, just before the take-off
                for (int i = 0; i < 2000 && r.jump_count < n; ++i) {
                    before = r.normal[1] * static_cast<float>(r.speed * ((std::fmax(r.pose, AI_Pace_Floor) - 120.0) / 15.0 + AI_Pace_Base)) * r.skill;
                    Ride();
                }
                ASSERT_EQ(r.jump_count, n);
                const double speed = c.speed[n - 1] ? c.speed[n - 1] : before;
                EXPECT_NEAR(r.jump_speed, speed, 0.05) << "ramp " << n;
                const double vert = r.vert_speed + r.gravity * Frame_Step;  // before this step's fall
                EXPECT_NEAR(vert, c.vert[n - 1] ? c.vert[n - 1] : SLOPE * r.jump_speed, 1e-4) << "ramp " << n;
                // Landed again before the next ramp.
                for (int i = 0; i < 2000 && r.airborne; ++i) Ride();
                EXPECT_EQ(r.airborne, 0);
            }
        }
    }
}

TEST_F(AI_Test, Stunt1SnowboarderSpinsOnEveryRampButTheThirdWhileItsTricksGoOn) {
    Ground(0.0f);
    Ramps({3500, 2000, 500, -1000});
    Game_Mode = MODE_STUNT_1;
    Racer_Kind = 1;
    Straight_Path(880);
    Start();
    AI_Racer& r = AI_Racers[0];
    const bool spins[4] = {true, true, false, true};
    const int32_t tricks[4] = {2, 0, 1, 2};  // racer 1 starts with trick 1
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        for (int i = 0; i < 2000 && r.jump_count < n; ++i) Ride();
        ASSERT_EQ(r.jump_count, n);
        EXPECT_EQ(r.trick, tricks[n - 1]);
        const double dir_x = r.dir[0], dir_z = r.dir[2];
        double highest_pose = 0.0;
        bool turned = false;
        for (int i = 0; i < 2000 && r.airborne; ++i) {
            const double t = Ride();
            if (r.airborne) {
                highest_pose = std::fmax(highest_pose, t);
                turned = turned || AI_Spin[0] != 0.0 || r.dir[0] != dir_x || r.dir[2] != dir_z;
            }
        }
        EXPECT_EQ(turned, spins[n - 1]);
        // The air pose runs within the trick's own stretch of the animation.
        EXPECT_GE(highest_pose, 136.0 + 30.0 * tricks[n - 1]);
        EXPECT_LE(highest_pose, 165.0 + 30.0 * tricks[n - 1]);
        EXPECT_EQ(AI_Spin[0], 0.0);  // landed square
    }
}

class Upright_Limit_Test : public AI_Test {
protected:
    void SetUp() override {
        AI_Test::SetUp();
        platform::Config config;
        config.headless = true;
        config.font_dir = KELVARA_TEST_FONT_DIR;
        std::string error;
        ASSERT_TRUE(platform::init(config, error)) << error;
        surface = std::make_unique<platform::Surface>(nullptr, platform::SurfaceDesc{}, 640, 480, 16);
        Back_Buffer = surface.get();
    }
    void TearDown() override {
        Back_Buffer = nullptr;
        platform::shutdown();
        AI_Test::TearDown();
    }
    // Dark red debug-line pixels around the line at y 400.
    int Text_Pixels() const {
        int n = 0;
        for (int y = 395; y < 430; ++y)
            for (int x = 0; x < 640; ++x) {
                uint16_t p;
                std::memcpy(&p, surface->data() + (y * 640 + x) * 2, 2);
                n += p == 0xC800;
            }
        return n;
    }
    std::unique_ptr<platform::Surface> surface;
};

TEST_F(Upright_Limit_Test, AboveElevenDownhillTheRacerLosesHalfAUnitAStepAndSaysSo) {
    Ground(0.2f);  // 11 degrees: the slope's own speed is 6
    const struct {
        int32_t heading;
        double dt, speed, after;
        bool text;
    } cases[] = {
        {DOWN_Z, 1.0, 12.0, 12.0 - 0.5 - 0.001, true},
        {DOWN_Z, 2.0, 12.0, 12.0 - 1.0 - 0.002, true},
        {DOWN_Z, 1.0, 11.2, 11.2 - 0.5 - 0.001, true},
        {DOWN_Z, 1.0, 11.0, 11.0 - 0.001, false},  // at the limit only the slow decay
        {UP_Z, 1.0, 12.0, 12.0 - 0.0875, false},    // uphill it brakes by the slope
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " dt " << c.dt << " heading " << c.heading);
        std::memset(surface->data(), 0, 640 * 480 * 2);
        Frame_Step = c.dt;
        Straight_Path(400, c.heading == DOWN_Z ? 2000.0 : -2000.0, c.heading);
        Start();
        AI_Racers[0].speed = c.speed;
        Ride();
        EXPECT_NEAR(AI_Racers[0].speed, c.after, 1e-9);
        EXPECT_EQ(Text_Pixels() > 20, c.text);
    }
    // Every step above the limit draws it again.
    Frame_Step = 1.0;
    Straight_Path(400, 2000.0);
    Start();
    AI_Racers[0].speed = 12.5;
    const struct {
        double speed;
        bool text;
    } steps[] = {{11.999, true}, {11.498, true}, {10.997, true}, {10.996, false}};
    for (const auto& step : steps) {
        std::memset(surface->data(), 0, 640 * 480 * 2);
        Ride();
        EXPECT_NEAR(AI_Racers[0].speed, step.speed, 1e-9);
        EXPECT_EQ(Text_Pixels() > 20, step.text);
    }
}

TEST_F(AI_Test, DemoCameraCirclesRacerOneSwingingOneUnitAFrame) {
    Ground(0.0f);
    Game_Mode = MODE_STUNT_1;
    Straight_Path(3000);
    Start();
    Demo_Mode = 1;
    Mode_Phase = 8;
    Orbit_Angle = 4.712388980385;
    Orbit_Radius = 40.0;
    Orbit_Growing = 1.0;
    scene::Frame* const camera_frame = &camera;

    // The first 20 steps leave the camera alone; then it looks at the racer
    // from its start place; from step 100 on it swings and turns.
    for (int i = 0; i < 20; ++i) Ride();
    scene::Vector at;
    camera_frame->get_position(&scene_root, at);
    EXPECT_EQ(at.x, 0.0f);
    for (int i = 20; i < 100; ++i) Ride();
    EXPECT_EQ(Orbit_Radius, 40.0);
    EXPECT_EQ(Orbit_Angle, 4.712388980385);

    double radius = Orbit_Radius, lowest = radius, highest = radius;
    for (int i = 0; i < 400; ++i) {
        Frame_Step = i % 2 ? 0.3 : 2.6;  // short and long frames alike
        const double angle = Orbit_Angle;
        Ride();
        ASSERT_EQ(std::fabs(Orbit_Radius - radius), 1.0) << i;
        radius = Orbit_Radius;
        lowest = std::fmin(lowest, radius);
        highest = std::fmax(highest, radius);
        double turned = Orbit_Angle - angle;
        if (turned < 0) turned += 6.28318530718;
        EXPECT_NEAR(turned, 0.03 * Frame_Step, 1e-9);

        // The camera stands out on the circle, 5 above the racer's ground,
        // looking at it; the player's racer goes along.
        const AI_Racer& r = AI_Racers[0];
        camera_frame->get_position(&scene_root, at);
        EXPECT_NEAR(at.x, r.pos[0] + radius * std::sin(Orbit_Angle), 1e-2);
        EXPECT_NEAR(at.z, r.pos[2] - radius * std::cos(Orbit_Angle), 1e-2);
        EXPECT_NEAR(at.y, r.pos[1] + 7.0, 1e-2);  // the flat ground keeps it 7 above the snow
        EXPECT_NEAR(Player_Racer.pos_x, at.x, 1e-2);
        scene::Vector dir, up;
        camera_frame->get_orientation(&scene_root, dir, up);
        EXPECT_NEAR(dir.x, -std::sin(Orbit_Angle), 1e-4);
        EXPECT_NEAR(dir.z, std::cos(Orbit_Angle), 1e-4);
    }
    // It turns back once past 80 and once below 30.
    EXPECT_EQ(highest, 81.0);
    EXPECT_EQ(lowest, 29.0);
}

}  // namespace
}  // namespace race_test
