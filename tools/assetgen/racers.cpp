/*
 * Builds the skier, snowboarder and sled as jointed figures made of simple solids, and works out
 * how their joints stand at a given time on a scale from 0 to 225. Times below 120 are turns, 120
 * to 134 go down into a crouch, and tricks follow from 136. racer_model() ties it together: it
 * builds the rig, sets its height from the pose at 120, and samples racer_pose() at the times from
 * key_times(). Rigs and poses are linked by joint names alone, so a joint renamed in a rig must be
 * renamed in the pose code too.
 */
#include "racers.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
constexpr float kPi = 3.14159265f;
float rad(float deg) { return deg * kPi / 180; }

struct Scheme {
    Color suit, trim, helmet;
};
// racer_rig() clamps the scheme number to 0..3, so a fifth entry would also need that limit
// raised.
const Scheme kSchemes[4] = {
    {{0.85f, 0.12f, 0.10f}, {0.98f, 0.85f, 0.2f}, {0.95f, 0.95f, 0.95f}},
    {{0.10f, 0.32f, 0.85f}, {0.9f, 0.9f, 0.95f}, {0.95f, 0.75f, 0.1f}},
    {{0.10f, 0.62f, 0.25f}, {0.1f, 0.1f, 0.12f}, {0.9f, 0.2f, 0.15f}},
    {{0.95f, 0.6f, 0.05f}, {0.15f, 0.2f, 0.5f}, {0.2f, 0.2f, 0.25f}},
};

Material mat(Color c, float power = 8, float spec = 0.25f) {
    Material m;
    m.color = c;
    m.power = power;
    m.specular = {spec, spec, spec};
    return m;
}

struct Mats {
    // Material numbers belong to the mesh that handed them out. Joints have separate meshes, so
    // materials() is called again for each mesh that is built.
    int suit, trim, dark, skin, helmet, goggles, gear, metal;
};
Mats materials(Mesh& m, const Scheme& s) {
    // The values fill Mats by position, so this list must keep the order of the fields. The gear
    // has the trim's colour but a stronger shine.
    return {m.material(mat(s.suit)),
            m.material(mat(s.trim)),
            m.material(mat({0.12f, 0.13f, 0.17f})),
            m.material(mat({0.93f, 0.72f, 0.58f}, 2, 0.05f)),
            m.material(mat(s.helmet, 30, 0.6f)),
            m.material(mat({0.15f, 0.35f, 0.55f}, 40, 0.9f)),
            m.material(mat(s.trim, 20, 0.4f)),
            m.material(mat({0.7f, 0.72f, 0.78f}, 40, 0.8f))};
}

// A person: hips at the root joint; limbs hang down the -y axis of their joints.
struct Body {
    // Joint numbers in the rig; in the pairs, 0 is the left side and 1 the right.
    int hips, torso, head, arm[2], fore[2], thigh[2], shin[2];
};

// Hangs a whole person on the given parent joint. Parents are added before their children, because
// a child needs the parent's number. From hip to boot sole the straight leg measures 1.75 + 1.7 =
// 3.45, which the callers' hip heights have to allow for.
Body add_person(Rig& rig, int parent, Vec3 hip_pos, const Scheme& s, bool poles) {
    Body b{};
    b.hips = rig.add("Hips", parent, hip_pos);
    {
        // The mesh is looked up again after each rig.add(), inside a block of its own, because
        // adding a joint may move the joints in memory and leave an older reference pointing at
        // nothing valid.
        Mesh& m = rig.joints[size_t(b.hips)].mesh;
        Mats k = materials(m, s);
        add_ellipsoid(m, {0, 0.05f, 0}, {0.55f, 0.4f, 0.4f}, 8, 4, k.dark);
    }
    b.torso = rig.add("Torso", b.hips, {0, 0.2f, 0});
    {
        Mesh& m = rig.joints[size_t(b.torso)].mesh;
        Mats k = materials(m, s);
        add_ellipsoid(m, {0, 1.1f, 0}, {0.62f, 1.15f, 0.42f}, 10, 6, k.suit);
        add_ellipsoid(m, {0, 1.55f, -0.05f}, {0.64f, 0.3f, 0.44f}, 10, 3, k.trim);
        // The neck belongs to the torso and ends at 2.3, exactly where the head joint sits, so the
        // head can nod without a gap opening.
        add_limb(m, {0, 2.0f, 0}, {0, 2.3f, 0}, 0.2f, 0.18f, 6, k.skin);
    }
    b.head = rig.add("Head", b.torso, {0, 2.3f, 0});
    {
        Mesh& m = rig.joints[size_t(b.head)].mesh;
        Mats k = materials(m, s);
        add_ellipsoid(m, {0, 0.45f, 0}, {0.4f, 0.47f, 0.42f}, 10, 6, k.skin);
        // The helmet covers 0.18 to 1.02 of the head's height and leaves the lower face bare. The
        // goggles reach to z = -0.47, just past the helmet's front at -0.46, so they are not
        // swallowed by it.
        add_ellipsoid(m, {0, 0.6f, 0.02f}, {0.46f, 0.42f, 0.48f}, 10, 5, k.helmet);
        add_box(m, {-0.34f, 0.42f, -0.47f}, {0.34f, 0.62f, -0.3f}, k.goggles);
    }
    for (int side = 0; side < 2; ++side) {
        // Multiplying the x offsets by sx mirrors one description to both sides. The L and R
        // endings of the names are what the pose code looks for.
        float sx = side == 0 ? 1.0f : -1.0f;  // side 0 is the racer's left (+x when the nose looks along -z)
        std::string n = side == 0 ? "L" : "R";
        b.arm[side] = rig.add("UpperArm" + n, b.torso, {0.72f * sx, 1.85f, 0});
        {
            Mesh& m = rig.joints[size_t(b.arm[side])].mesh;
            Mats k = materials(m, s);
            // The limb starts slightly above the joint so the shoulder stays covered when the arm
            // swings. Its lower end at -1.15 has to match the offset of the forearm joint below.
            add_limb(m, {0, 0.1f, 0}, {0, -1.15f, 0}, 0.2f, 0.17f, 6, k.suit);
        }
        b.fore[side] = rig.add("Forearm" + n, b.arm[side], {0, -1.15f, 0});
        {
            Mesh& m = rig.joints[size_t(b.fore[side])].mesh;
            Mats k = materials(m, s);
            add_limb(m, {0, 0, 0}, {0, -1.0f, 0}, 0.16f, 0.14f, 6, k.suit);
            add_ellipsoid(m, {0, -1.12f, 0}, {0.16f, 0.18f, 0.16f}, 6, 3, k.dark);
            if (poles) {
                // The pole is part of the forearm and points straight back while the arm hangs.
                // Swinging the arm forwards tilts it down: in an upright crouch the arm is turned
                // about 30 + 30 - 10 = 50 degrees, so the pole slopes 50 degrees down behind the
                // skier.
                add_limb(m, {0, -1.1f, 0}, {0, -1.1f, 3.4f}, 0.05f, 0.04f, 4, k.metal);
                add_limb(m, {-0.25f, -1.1f, 3.1f}, {0.25f, -1.1f, 3.1f}, 0.03f, 0.03f, 4, k.dark);
            }
        }
        // Thighs hang from the hips and not from the torso, so bending the upper body leaves the
        // legs where they are.
        b.thigh[side] = rig.add("Thigh" + n, b.hips, {0.32f * sx, 0, 0});
        {
            Mesh& m = rig.joints[size_t(b.thigh[side])].mesh;
            Mats k = materials(m, s);
            add_limb(m, {0, 0, 0}, {0, -1.75f, 0}, 0.27f, 0.21f, 6, k.dark);
        }
        b.shin[side] = rig.add("Shin" + n, b.thigh[side], {0, -1.75f, 0});
        {
            Mesh& m = rig.joints[size_t(b.shin[side])].mesh;
            Mats k = materials(m, s);
            add_limb(m, {0, 0, 0}, {0, -1.45f, 0}, 0.21f, 0.2f, 6, k.dark);
            add_box(m, {-0.22f, -1.7f, -0.45f}, {0.22f, -1.3f, 0.3f}, k.gear);
        }
    }
    return b;
}

// One entry per joint, in the order of rig.joints. Joints that a pose does not mention keep the
// default entry.
Pose rest_pose(const Rig& rig) { return Pose(rig.joints.size()); }

Quat rx(float deg) { return axis_angle({1, 0, 0}, rad(deg)); }
Quat ry(float deg) { return axis_angle({0, 1, 0}, rad(deg)); }
Quat rz(float deg) { return axis_angle({0, 0, 1}, rad(deg)); }

// Rotations: rx(+a) swings a limb hanging down (-y) forwards (towards -z, where
// the racer's nose points) and tips an upright part (the torso) backwards;
// rz(+a) turns the top of the body towards -x (the racer's right).
float smooth(float t) { return t * t * (3 - 2 * t); }
// 0 -> 1 -> 0 over a trick's span
float arc(double t, double t0, double t1) {
    // Clamping holds the result at 0 outside the span. For 136 to 165, time 134 gives 0, 150.5
    // gives the peak of 1 and 165 is back at about 0. t0 and t1 must differ, since their distance
    // is the divisor.
    float u = static_cast<float>(std::clamp((t - t0) / (t1 - t0), 0.0, 1.0));
    return std::sin(u * kPi);
}

// ---------------------------------------------------------------- skier

Rig skier_rig(const Scheme& s) {
    Rig rig;
    int root = rig.add("Skier", -1, {0, 0, 0});
    Body b = add_person(rig, root, {0, 2.45f, 0}, s, true);
    for (int side = 0; side < 2; ++side) {
        std::string n = side == 0 ? "L" : "R";
        // The ski hangs from the shin, so it follows the leg and its own rotation acts as the
        // ankle.
        int ski = rig.add("Ski" + n, b.shin[side], {0, -1.55f, 0});
        Mesh& m = rig.joints[size_t(ski)].mesh;
        Mats k = materials(m, s);
        // the ski: flat, tip turned up at the front (-z)
        add_box(m, {-0.2f, -0.12f, -2.9f}, {0.2f, 0.0f, 2.0f}, k.trim);
        m.add_polygon({{-0.2f, 0.0f, -2.9f}, {0.2f, 0.0f, -2.9f}, {0.2f, 0.35f, -3.4f}, {-0.2f, 0.35f, -3.4f}},
                      {0, 0.7f, -0.7f}, k.trim);
        // The underside of the turned-up tip, 0.12 below the upper face like the rest of the ski.
        // Its corners run the other way round to suit the opposite normal.
        m.add_polygon({{-0.2f, -0.12f, -2.9f}, {-0.2f, 0.23f, -3.4f}, {0.2f, 0.23f, -3.4f}, {0.2f, -0.12f, -2.9f}},
                      {0, -0.7f, 0.7f}, k.trim);
    }
    return rig;
}

// Replaces the joint's rotation and does not add to it, so the last call for a joint wins; the
// poses rely on this to refine what crouch() has set. A name the rig lacks is skipped, which lets
// crouch() set ski joints even for a snowboarder without any.
void set(Pose& p, const Rig& rig, const char* name, Quat q) {
    int i = rig.find(name);
    if (i >= 0) p[size_t(i)].rotation = q;
}
void shift(Pose& p, const Rig& rig, const char* name, Vec3 v) {
    int i = rig.find(name);
    if (i >= 0) p[size_t(i)].shift = v;
}

// Crouch amount c (0 upright .. 1 full tuck) for a skier or boarder standing on its feet.
void crouch(Pose& p, const Rig& rig, float c, float hip_drop) {
    set(p, rig, "Torso", rx(-10 - 55 * c));
    set(p, rig, "Head", rx(8 + 40 * c));
    set(p, rig, "ThighL", rx(15 + 65 * c));
    set(p, rig, "ThighR", rx(15 + 65 * c));
    set(p, rig, "ShinL", rx(-25 - 85 * c));
    set(p, rig, "ShinR", rx(-25 - 85 * c));
    set(p, rig, "SkiL", rx(10 + 20 * c));
    set(p, rig, "SkiR", rx(10 + 20 * c));
    set(p, rig, "UpperArmL", rx(30 + 40 * c) * rz(-8));
    set(p, rig, "UpperArmR", rx(30 + 40 * c) * rz(8));
    set(p, rig, "ForearmL", rx(30 + 20 * c));
    set(p, rig, "ForearmR", rx(30 + 20 * c));
    // The hips come down as the legs fold, or the feet would be pulled up instead. With a hip_drop
    // of 1.2 they sink 0.18 when upright and 1.2 in a full tuck.
    shift(p, rig, "Hips", {0, -hip_drop * (0.15f + 0.85f * c), 0});
}

// The branches first call crouch() for the whole body and then override single joints. Turning
// those calls round would wipe out the lean or trick.
Pose skier_pose(const Rig& rig, double t) {
    Pose p = rest_pose(rig);
    if (t < 120) {
        // carving: hips lean to the side of the turn; 0 = full left, 119 = full right
        float lean = static_cast<float>((60.0 - std::min(t, 119.0)) / 60.0);  // +1 left, -1 right
        // Harder turns crouch deeper, from 0.3 going straight to 0.45 at full lean. At time 0 lean
        // is 1, at 60 it is 0 and at 119 it is -0.98.
        crouch(p, rig, 0.3f + 0.15f * std::fabs(lean), 1.2f);
        set(p, rig, "Skier", rz(-28 * lean));
        set(p, rig, "Torso", rx(-25) * rz(14 * lean));
        return p;
    }
    if (t <= 134) {
        // Smoothed so the movement starts and stops gently: 120 is upright, 127 is half way and
        // 134 is the full tuck. The skis stay level throughout, since thigh, shin and ski angles
        // cancel out: at one half, 47.5 - 67.5 + 20 = 0.
        crouch(p, rig, smooth(static_cast<float>((t - 120) / 14.0)), 1.2f);
        return p;
    }
    if (t < 166) {  // trick 0: spread eagle
        float a = arc(t, 136, 165);
        // The upper body opens from the tuck and closes again as a goes from 0 to 1 and back.
        // Upper arms, thighs and shins are replaced below; forearms and skis keep the angles set
        // here.
        crouch(p, rig, 1 - a, 1.2f);
        set(p, rig, "UpperArmL", rz(-30 - 120 * a));
        set(p, rig, "UpperArmR", rz(30 + 120 * a));
        set(p, rig, "ThighL", rz(-30 * a) * rx(15 * (1 - a)));
        set(p, rig, "ThighR", rz(30 * a) * rx(15 * (1 - a)));
        set(p, rig, "ShinL", rx(-20 * (1 - a)));
        set(p, rig, "ShinR", rx(-20 * (1 - a)));
        return p;
    }
    if (t < 196) {  // trick 1: helicopter, one full turn in a compact tuck
        // The turn takes 29 steps: 166 is 0 degrees, 180.5 is 180 and 195 is 360, which looks the
        // same as the start.
        float u = static_cast<float>((t - 166) / 29.0);
        crouch(p, rig, 0.8f, 1.2f);
        set(p, rig, "Skier", ry(360 * std::clamp(u, 0.0f, 1.0f)));
        return p;
    }
    // trick 2: daffy, one ski forward, one back, arms up
    float a = arc(t, 196, 225);
    // As in the first trick, this sets the trunk, while the legs and upper arms get their own
    // angles afterwards. Times past 225 hold the end pose, because arc() stays at 0.
    crouch(p, rig, 1 - a, 1.2f);
    set(p, rig, "ThighL", rx(15 + 55 * a));
    set(p, rig, "ThighR", rx(15 - 50 * a));
    set(p, rig, "ShinL", rx(-25 * (1 - a)));
    set(p, rig, "ShinR", rx(-25 * (1 - a)));
    set(p, rig, "UpperArmL", rx(30 + 100 * a) * rz(-30 * a));
    set(p, rig, "UpperArmR", rx(30 + 100 * a) * rz(30 * a));
    return p;
}

// ---------------------------------------------------------------- snowboarder

Rig board_rig(const Scheme& s) {
    Rig rig;
    int root = rig.add("Boarder", -1, {0, 0, 0});
    // The chain is Boarder, Board, Stance, then the person. Turning the board therefore carries
    // the rider along, while turning Stance moves the rider alone.
    int board = rig.add("Board", root, {0, 0, 0});
    {
        Mesh& m = rig.joints[size_t(board)].mesh;
        Mats k = materials(m, s);
        add_box(m, {-0.55f, -0.1f, -2.2f}, {0.55f, 0.05f, 2.2f}, k.trim);
        m.add_polygon({{-0.55f, 0.05f, -2.2f}, {0.55f, 0.05f, -2.2f}, {0.45f, 0.3f, -2.6f}, {-0.45f, 0.3f, -2.6f}},
                      {0, 0.8f, -0.6f}, k.trim);
        // The tail is the nose mirrored in z, with the corners listed in the opposite direction
        // because mirroring reverses their order.
        m.add_polygon({{-0.55f, 0.05f, 2.2f}, {-0.45f, 0.3f, 2.6f}, {0.45f, 0.3f, 2.6f}, {0.55f, 0.05f, 2.2f}},
                      {0, 0.8f, 0.6f}, k.trim);
        add_box(m, {-0.5f, 0.05f, -1.2f}, {0.5f, 0.25f, -0.7f}, k.dark);
        add_box(m, {-0.5f, 0.05f, 0.7f}, {0.5f, 0.25f, 1.2f}, k.dark);
    }
    // the rider stands sideways on the board, facing +x (the board's toe side)
    int stance = rig.add("Stance", board, {0, 0, 0});
    rig.joints[size_t(stance)].offset = {0, 0, 0};
    // The hips' height less the 3.45 of leg and boot leaves the soles at 0.27, just above the top
    // of the bindings at 0.25.
    add_person(rig, stance, {0, 3.72f, 0}, s, false);  // boots on the bindings
    return rig;
}

Pose board_pose(const Rig& rig, double t) {
    Pose p = rest_pose(rig);
    set(p, rig, "Stance", ry(-90));
    // legs spread along the board (the rider's left/right are the board's front/back)
    auto legs = [&](float c) {
        // Goes first, because the thigh and upper arm angles it sets are replaced by the spread
        // stance below. The branches then override these again where a trick needs it.
        crouch(p, rig, c, 1.3f);
        set(p, rig, "ThighL", rz(-12) * rx(15 + 60 * c));
        set(p, rig, "ThighR", rz(12) * rx(15 + 60 * c));
        set(p, rig, "UpperArmL", rz(-50) * rx(10));
        set(p, rig, "UpperArmR", rz(50) * rx(10));
    };
    // Here both halves start straight, unlike the skier's single sweep from left to right. The
    // pose jumps from full right at 59 to straight at 60.
    if (t < 120) {
        // 0 straight .. 59 full right; 60 straight .. 119 full left
        float lean = t < 60 ? -static_cast<float>(t / 59.0) : static_cast<float>((t - 60) / 59.0);
        legs(0.35f + 0.2f * std::fabs(lean));
        set(p, rig, "Boarder", rz(-24 * lean));
        return p;
    }
    if (t <= 134) {
        legs(smooth(static_cast<float>((t - 120) / 14.0)));
        return p;
    }
    if (t < 166) {  // trick 0: grab, the rider folds down to the board
        float a = arc(t, 136, 165);
        // The rider folds from 0.6 to a full crouch at 150.5 and comes back, while the left arm
        // reaches from 60 to 120 degrees.
        legs(0.6f + 0.4f * a);
        set(p, rig, "UpperArmL", rx(60 + 60 * a));
        set(p, rig, "ForearmL", rx(40 * a));
        return p;
    }
    if (t < 196) {  // trick 1: tweak, the board rolled under the rider
        float a = arc(t, 166, 195);
        legs(0.7f);
        set(p, rig, "Board", rz(35 * a));
        set(p, rig, "UpperArmR", rz(50 + 90 * a));
        return p;
    }
    // trick 2: a front flip over the board's long axis
    float u = std::clamp(static_cast<float>((t - 196) / 29.0), 0.0f, 1.0f);
    legs(0.9f);
    set(p, rig, "Boarder", rz(360 * smooth(u)));
    // The flip turns about the root, at the level of the board, which would put the rider below it
    // when upside down. The lift counters part of that: at 210.5 the turn is 180 degrees and the
    // lift is at its greatest, 2.5.
    shift(p, rig, "Boarder", {0, 2.5f * std::sin(u * kPi), 0});
    return p;
}

// ---------------------------------------------------------------- motorised sled

Rig sled_rig(const Scheme& s) {
    Rig rig;
    int root = rig.add("Sled", -1, {0, 0, 0});
    int body = rig.add("Hull", root, {0, 0, 0});
    {
        Mesh& m = rig.joints[size_t(body)].mesh;
        Mats k = materials(m, s);
        // track unit at the back, hull over it, bonnet sloping to the nose (-z)
        add_box(m, {-0.9f, 0.0f, -0.5f}, {0.9f, 1.0f, 4.2f}, k.dark);
        add_box(m, {-1.1f, 1.0f, -1.2f}, {1.1f, 1.8f, 4.0f}, k.suit);
        // This and the next four polygons close the wedge of the nose, which narrows from 1.1 to
        // 0.9 on either side. They share corners, so moving one corner means changing it in each
        // polygon that uses it, or a gap opens.
        m.add_polygon({{-1.1f, 1.8f, -1.2f}, {1.1f, 1.8f, -1.2f}, {0.9f, 1.2f, -3.6f}, {-0.9f, 1.2f, -3.6f}},
                      {0, 0.9f, -0.4f}, k.suit);
        m.add_polygon({{-1.1f, 1.0f, -1.2f}, {-0.9f, 0.8f, -3.6f}, {0.9f, 0.8f, -3.6f}, {1.1f, 1.0f, -1.2f}},
                      {0, -0.3f, -0.9f}, k.suit);
        m.add_polygon({{-0.9f, 0.8f, -3.6f}, {-0.9f, 1.2f, -3.6f}, {0.9f, 1.2f, -3.6f}, {0.9f, 0.8f, -3.6f}},
                      {0, 0, -1}, k.trim);
        m.add_polygon({{-1.1f, 1.0f, -1.2f}, {-1.1f, 1.8f, -1.2f}, {-0.9f, 1.2f, -3.6f}, {-0.9f, 0.8f, -3.6f}},
                      {-1, 0, 0}, k.suit);
        m.add_polygon({{1.1f, 1.0f, -1.2f}, {0.9f, 0.8f, -3.6f}, {0.9f, 1.2f, -3.6f}, {1.1f, 1.8f, -1.2f}},
                      {1, 0, 0}, k.suit);
        // seat and windscreen
        add_box(m, {-0.7f, 1.8f, 0.6f}, {0.7f, 2.3f, 3.6f}, k.dark);
        m.add_polygon({{-0.9f, 1.8f, -1.0f}, {0.9f, 1.8f, -1.0f}, {0.8f, 2.9f, -0.5f}, {-0.8f, 2.9f, -0.5f}},
                      {0, 0.4f, -0.9f}, k.goggles);
        add_box(m, {-1.0f, 2.3f, -0.2f}, {1.0f, 2.45f, 0.0f}, k.metal);  // handlebar
        // front skis on struts
        for (float sx : {-1.0f, 1.0f}) {
            // The strut ends at -0.05, inside the ski that spans -0.1 to 0.05, so the two stay
            // joined. sx mirrors the set to the other side.
            add_limb(m, {0.9f * sx, 1.0f, -2.4f}, {1.1f * sx, -0.05f, -2.6f}, 0.1f, 0.1f, 4, k.metal);
            add_box(m, {1.1f * sx - 0.2f, -0.1f, -4.2f}, {1.1f * sx + 0.2f, 0.05f, -1.2f}, k.trim);
            m.add_polygon({{1.1f * sx - 0.2f, 0.05f, -4.2f}, {1.1f * sx + 0.2f, 0.05f, -4.2f},
                           {1.1f * sx + 0.2f, 0.4f, -4.6f}, {1.1f * sx - 0.2f, 0.4f, -4.6f}},
                          {0, 0.7f, -0.7f}, k.trim);
        }
    }
    // The rider hangs from the hull and so tilts with it. The hips are at 2.5, a little above the
    // seat's top at 2.3.
    add_person(rig, body, {0, 2.5f, 1.6f}, s, false);
    return rig;
}

Pose sled_pose(const Rig& rig, double t) {
    Pose p = rest_pose(rig);
    // A sitting rider does not use crouch(): the legs keep fixed angles, and c bends the torso,
    // head and arms and sinks the hips by up to 0.3.
    auto seated = [&](float c) {
        set(p, rig, "ThighL", rx(80) * rz(-10));
        set(p, rig, "ThighR", rx(80) * rz(10));
        set(p, rig, "ShinL", rx(-70));
        set(p, rig, "ShinR", rx(-70));
        set(p, rig, "Torso", rx(-15 - 40 * c));
        set(p, rig, "Head", rx(10 + 35 * c));
        set(p, rig, "UpperArmL", rx(60 + 10 * c) * rz(-15));
        set(p, rig, "UpperArmR", rx(60 + 10 * c) * rz(15));
        set(p, rig, "ForearmL", rx(20 - 10 * c));
        set(p, rig, "ForearmR", rx(20 - 10 * c));
        shift(p, rig, "Hips", {0, -0.3f * c, 0});
    };
    if (t < 120) {
        float lean = t < 60 ? -static_cast<float>(t / 59.0) : static_cast<float>((t - 60) / 59.0);
        // The hull tilts by 10 degrees at full lean and the hips by 25 more. As the hips hang from
        // the hull, the rider leans 35 degrees in total.
        seated(0.3f);
        set(p, rig, "Hull", rz(-10 * lean));
        set(p, rig, "Hips", rz(-25 * lean));
        return p;
    }
    if (t <= 134) {
        seated(smooth(static_cast<float>((t - 120) / 14.0)));
        return p;
    }
    // the sled's one trick (136-164): nose up, rider rising off the seat
    float a = arc(t, 136, 164);
    seated(0.5f * (1 - a));
    set(p, rig, "Sled", rx(-22 * a));
    // Replaces the hip shift made by seated(), so it has to come after it. The rider rises by 0.9
    // at the middle of the trick, time 150.
    shift(p, rig, "Hips", {0, 0.9f * a, 0});
    set(p, rig, "UpperArmR", rz(60 + 80 * a));
    return p;
}

// Lists the times at which the model gets a pose. Places where a movement breaks off need a key on
// both sides, such as 119 and 120.
std::vector<int> key_times(RacerKind kind) {
    std::vector<int> t;
    if (kind == RacerKind::skier) {
        for (int i = 0; i <= 110; i += 10) t.push_back(i);
        t.push_back(119);
    } else {
        // 59 and 60 are both needed: one is full right and the other straight again, and without
        // the pair the jump would be spread over a longer stretch.
        for (int i : {0, 15, 30, 45, 59, 60, 75, 90, 105, 119}) t.push_back(i);
    }
    t.push_back(120);
    for (int i = 123; i <= 134; i += 3) t.push_back(i);
    // Steps of 3 from 123 stop at 132, so the end of the crouch is added by hand.
    t.push_back(134);
    int last = kind == RacerKind::sled ? 164 : 225;
    // The tricks start at 136, 166 and 196, 30 apart, so steps of 3 hit each start. A different
    // step should still divide 30.
    for (int i = 136; i <= last; i += 3) t.push_back(i);
    // The steps end at 163 for the sled and 223 for the others, so the true last time is added
    // here.
    if (t.back() != last) t.push_back(last);
    // With the present numbers the list is already in order and free of repeats; this keeps it so
    // if the steps change. Sorting has to come first, because unique removes only neighbours that
    // are equal.
    std::sort(t.begin(), t.end());
    t.erase(std::unique(t.begin(), t.end()), t.end());
    return t;
}
}  // namespace

Rig racer_rig(RacerKind kind, int scheme) {
    const Scheme& s = kSchemes[std::clamp(scheme, 0, 3)];
    switch (kind) {
        case RacerKind::skier: return skier_rig(s);
        case RacerKind::board: return board_rig(s);
        default: return sled_rig(s);
    }
}

// The rig must be of the same kind: joints are found by name, and those not found are passed over
// without an error.
Pose racer_pose(RacerKind kind, const Rig& rig, double time) {
    switch (kind) {
        case RacerKind::skier: return skier_pose(rig, time);
        case RacerKind::board: return board_pose(rig, time);
        default: return sled_pose(rig, time);
    }
}

Rig racer_model_rig(RacerKind kind, int scheme) {
    Rig rig = racer_rig(kind, scheme);
    // the model's frame stands 1.04 above a skier's feet and 0.1 above board and sled
    float foot = kind == RacerKind::skier ? -1.04f : -0.1f;
    // The root goes to zero before measuring, so the lowest point found below is relative to the
    // root and can be turned straight into the new offset.
    rig.joints[0].offset = {0, 0, 0};
    Mesh upright = posed_mesh(rig, racer_pose(kind, rig, 120));
    float lowest = 1e9f;
    for (const Vec3& v : upright.vertices) lowest = std::min(lowest, v.y);
    // Moves the figure so that its lowest point at time 120 lies at foot. If a skier's lowest
    // vertex were at -1.2, the offset would be -1.04 + 1.2 = 0.16. Other poses are not fitted
    // again and keep this offset.
    rig.joints[0].offset = {0, foot - lowest, 0};
    return rig;
}

Model racer_model(RacerKind kind, int scheme) {
    Rig rig = racer_model_rig(kind, scheme);
    // Indexed by the value of the kind, so the names must stay in the order of the RacerKind
    // values.
    static const char* names[3] = {"SkierPoses", "BoarderPoses", "SledPoses"};
    // The pose function is called with times from key_times(). The last argument is the upright
    // pose at 120, the same one that set the height of the rig.
    return rig_model(rig, names[static_cast<int>(kind)], key_times(kind),
                     [&](int t) { return racer_pose(kind, rig, t); }, racer_pose(kind, rig, 120));
}

}  // namespace assetgen
