// The five events as data: pictures, clocks, lines, rings, places where the
// race is lost, the tuning sets and the take-off gravity zones. Coordinates
// are those of the shipped courses (world units, tested on the racer's eye).
#include "race/race_local.h"

namespace {

// These helpers differ at the limit itself: lt and gt leave the value out, ge takes it in. Pairing
// ge with lt at the same number gives neighbouring zones with neither a gap nor an overlap.
constexpr Bound lt(Axis a, double v) { return {Op::less, a, v}; }
constexpr Bound gt(Axis a, double v) { return {Op::greater, a, v}; }
constexpr Bound ge(Axis a, double v) { return {Op::at_least, a, v}; }

// Up to three bounds, all of which must be met. A bound left out is skipped by Region::Holds, so
// one to three conditions can be written the same way.
Region R(Bound a, Bound b = {}, Bound c = {}) { return Region{{a, b, c}}; }

// Ring_Passed_Now first wants the racer strictly inside the 40-unit slab, then picks a band by
// height, then tests the window on the other axis. Five stacked bands, widest in the middle,
// approximate a round opening. At z 2060, y 440 the first ring's third band applies, so x must lie
// between 82.94 and 133.55. Bands include their low edge and not their high one, so y 418.03 falls
// in the second.
const Ring STUNT_1_RINGS[3] = {
    {AXIS_Z, 2043, 2083, AXIS_X,
     {{414.19, 418.03, 93.98, 122.66},
      {418.03, 425.25, 86.75, 129.67},
      {425.25, 453.81, 82.94, 133.55},
      {453.81, 461.03, 86.92, 129.67},
      {461.03, 464.7, 94.05, 122.55}}},
    {AXIS_X, -3967, -3927, AXIS_Z,
     {{-721.98, -718.21, -1127.41, -1099.09},
      {-718.21, -711.25, -1134.6, -1092.01},
      {-711.25, -682.25, -1138.6, -1088.02},
      {-682.25, -675.29, -1134.6, -1092.01},
      {-675.29, -671.41, -1127.64, -1098.98}}},
    {AXIS_Z, -3265, -3225, AXIS_X,
     {{-1730.51, -1726.61, -8978.72, -8949.98},
      {-1726.61, -1719.63, -8985.82, -8943},
      {-1719.63, -1690.89, -8989.72, -8939.21},
      {-1690.89, -1683.79, -8985.82, -8943},
      {-1683.79, -1680.01, -8978.72, -8950.09}}},
};

// The slabs of the two rings on AXIS_Z must stay apart: a racer inside the slab of a ring not yet
// passed but outside its bands ends the search at once, and a later ring would not be tested.
const Ring STUNT_2_RINGS[3] = {
    {AXIS_X, 19845, 19885, AXIS_Z,
     {{5791, 5794, 7235, 7256},
      {5794, 5799, 7230, 7261},
      {5799, 5820, 7227, 7264},
      {5820, 5825, 7230, 7261},
      {5825, 5828, 7235, 7256}}},
    {AXIS_Z, 12051, 12091, AXIS_X,
     {{4629, 4632, 14719, 14740},
      {4632, 4637, 14714, 14746},
      {4637, 4658, 14711, 14748},
      {4658, 4663, 14714, 14746},
      {4663, 4667, 14719, 14740}}},
    {AXIS_Z, 12505, 12545, AXIS_X,
     {{3212, 3215, 10222, 10244},
      {3215, 3220, 10217, 10249},
      {3220, 3241, 10214, 10251},
      {3241, 3247, 10217, 10249},
      {3247, 3249, 10222, 10243}}},
};

// With negative coordinates the low limit is the one further from zero, as in -268.18 to -239.21;
// swapped limits would make a window that nothing can pass.
const Ring TUNNEL_1_RINGS[3] = {
    {AXIS_X, -16300.5, -16260.5, AXIS_Z,
     {{-3192.31, -3189.73, -263.27, -244.04},
      {-3189.73, -3184.81, -268.18, -239.21},
      {-3184.81, -3165.58, -270.76, -236.63},
      {-3165.58, -3160.75, -268.18, -239.21},
      {-3160.75, -3158.17, -263.27, -244.04}}},
    {AXIS_X, -29976.04, -29936.04, AXIS_Z,
     {{-6362.81, -6359.86, -401.35, -379.25},
      {-6359.86, -6354.43, -406.78, -373.72},
      {-6354.43, -6332.23, -409.83, -370.77},
      {-6332.23, -6326.7, -406.88, -373.72},
      {-6326.7, -6323.75, -401.35, -379.25}}},
    {AXIS_X, -36818.61, -36778.61, AXIS_Z,
     {{-7751.13, -7748.18, -402.02, -380.01},
      {-7748.18, -7742.65, -407.64, -374.49},
      {-7742.65, -7720.55, -410.59, -371.53},
      {-7720.55, -7715.02, -407.64, -374.49},
      {-7715.02, -7712.07, -402.11, -380.01}}},
};

std::vector<Event_Entry> Make_Events() {
    // The vector gets its full size first because references to its elements are held below;
    // growing it later could leave them dangling. Whatever an entry does not set keeps its
    // default, and a region without bounds never holds, so an event without a pit needs no special
    // case.
    std::vector<Event_Entry> events(5);

    Event_Entry& s1 = events[0];
    // Find_Event compares this number with Game_Mode, so it has to be unique among the entries.
    s1.mode = 1;
    s1.panorama = "stunt_1\\s166_3ds.tga";
    s1.panorama_dark = "stunt_1\\bgn_1.tga";
    s1.border_640 = "stunt_1\\sr1_brdr.tga";
    s1.border_512 = "stunt_1\\sr1brdr2.tga";
    s1.panorama_always = true;
    // The racer runs towards lower z here. Below -8100 the view opens to 2000, below -10343 the
    // finishing time is taken, and 300 units later the race ends with the placing.
    s1.final_stretch = R(lt(AXIS_Z, -8100));
    s1.finish_line = R(lt(AXIS_Z, -10343));
    s1.end_line = R(lt(AXIS_Z, -10643));
    s1.rings = STUNT_1_RINGS;
    s1.ring_bonus_by_speed = true;
    // With 30000 ms left, a bonus of 40000 gives 70000, which is carried over to 1 minute and
    // 10000 ms. Events without this flag keep the surplus in the milliseconds.
    s1.ring_bonus_carries = true;
    s1.stop_in_stretch_loses = true;
    s1.pit = R(gt(AXIS_Z, 4792), lt(AXIS_Z, 5519), lt(AXIS_Y, 547));
    // The index is the racer kind; in this event any kind other than 1 or 2 uses set 0. A throttle
    // of 0 leaves Throttle_Max as it was.
    s1.tuning[0] = {2.0, 3.0, 1.0, 1.2, 125, 1.0, 4.0, 4.0, 0};
    s1.tuning[1] = {4.75, 3.0, 1.0, 1.2, 125, 2.0, 2.0, 4.0, 0};
    s1.tuning[2] = {6.0, 6.0, 1.0, 1.9, 120, 2.0, 4.0, 2.0, 25.0};
    // Course_Rules applies every zone that holds, in order, so the last match wins and narrower
    // zones must follow wider ones. At x 0, z 3000 the value becomes 2.0, then 3.0, and ends at
    // 2.5.
    s1.gravity[0] = {{R(lt(AXIS_Z, 7221)), 2.0}, {R(lt(AXIS_Z, 5272)), 3.0}, {R(lt(AXIS_Z, 3285)), 2.5},
                     {R(lt(AXIS_Z, 753)), 2.0},  {R(lt(AXIS_X, -1500)), 3.5}, {R(lt(AXIS_X, -3000)), 2.0}};
    s1.gravity[1] = {{R(lt(AXIS_Z, 1000)), 3.75}, {R(lt(AXIS_X, -1000)), 3.5}, {R(lt(AXIS_X, -3000)), 2.0}};
    s1.gravity[2] = {{R(lt(AXIS_Z, 1000)), 6.0},
                     {R(lt(AXIS_X, -1000)), 7.0},
                     {R(lt(AXIS_X, -3000)), 4.0},
                     {R(lt(AXIS_X, -7000)), 10.0}};
    for (int r = 0; r < 3; ++r) {
        const int32_t bonus[3] = {40000, r == 2 ? 30000 : 35000, r == 2 ? 20000 : 25000};
        for (int s = 0; s < 3; ++s) s1.ring_bonus[r][s] = bonus[s];
    }

    Event_Entry& sp = events[1];
    sp.mode = 3;
    sp.panorama = "speed_1\\sp1_bg.tga";
    sp.panorama_dark = "stunt_1\\bgn_1.tga";
    sp.border_640 = "speed_1\\sp1_brdr.tga";
    sp.border_512 = "speed_1\\sp1brdr2.tga";
    sp.clocks_at_go = true;
    // Time_Left is filled at GO instead of in phase 1, and Run_Clocks does not end the race when
    // such a clock reaches zero.
    sp.time_left_at_go = true;
    sp.time_left = {0, 45000};
    sp.final_stretch = R(lt(AXIS_X, -13200));
    sp.finish_line = R(lt(AXIS_X, -14767));
    sp.end_line = R(lt(AXIS_X, -15067));
    sp.tuning[0] = sp.tuning[1] = {7.0, 7.0, 1.0, 1.2, 127, 2.0, 4.0, 4.0, 0};
    sp.tuning[2] = {14.0, 24.0, 1.1, 2.9, 120, 2.0, 4.0, 2.0, 33.0};
    // At y 100 both zones hold and the second leaves 12.0. Kind 2 has no zones, so it keeps the
    // 14.0 from its tuning set.
    sp.gravity[0] = sp.gravity[1] = {{R(lt(AXIS_Y, 3150)), 10.0}, {R(lt(AXIS_Y, 219)), 12.0}};

    Event_Entry& s2 = events[2];
    s2.mode = 4;
    s2.panorama = "stunt_2\\s166_3ds.tga";
    s2.panorama_dark = "stunt_1\\bgn_1.tga";
    s2.border_640 = "stunt_2\\sr2_brdr.tga";
    s2.border_512 = "stunt_2\\sr2brdr2.tga";
    s2.clocks_at_go = true;
    s2.time_left = {0, 50000};
    s2.par_set = true;
    s2.par = {2, 40824};
    s2.final_stretch = R(lt(AXIS_X, 12500), lt(AXIS_Z, 7200));
    s2.finish_line = R(lt(AXIS_Z, 4446));
    s2.end_line = R(lt(AXIS_Z, 4146));
    s2.rings = STUNT_2_RINGS;
    const int32_t s2_bonus[3] = {40000, 50000, 40000};
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) s2.ring_bonus[r][s] = s2_bonus[r];
    s2.stop_in_stretch_loses = true;
    s2.pit = R(gt(AXIS_X, 26604), lt(AXIS_X, 27700), lt(AXIS_Y, 7265));
    s2.tuning[0] = s2.tuning[1] = {2.0, 2.0, 1.0, 1.15, 125, 2.0, 4.0, 4.0, 0};
    s2.tuning[2] = {9.5, 9.5, 1.0, 2.0, 123, 2.0, 4.0, 2.0, 27.0};

    Event_Entry& sl = events[3];
    sl.mode = 5;
    sl.panorama = "slalom_1\\s166_3ds.tga";
    sl.panorama_dark = "stunt_1\\bgn_1.tga";
    sl.border_640 = "slalom_1\\sl1_brdr.tga";
    sl.border_512 = "slalom_1\\sl1brdr2.tga";
    sl.clocks_at_go = true;
    sl.time_left = {0, 40000};
    sl.par_set = true;
    sl.par = {2, 1658};
    sl.final_stretch = R(gt(AXIS_Z, 4000), gt(AXIS_X, 16700));
    // The z bound is needed: the crowd area near x 22000 with z below 4000 already lies beyond
    // both x limits, and x alone would finish the race there.
    sl.finish_line = R(gt(AXIS_X, 18735), gt(AXIS_Z, 4000));
    sl.end_line = R(gt(AXIS_X, 19035), gt(AXIS_Z, 4000));
    sl.tuning[0] = sl.tuning[1] = {2.0, 2.0, 1.0, 1.22, 122, 2.0, 4.0, 2.0, 0};
    sl.tuning[2] = {13.0, 13.0, 1.0, 2.3, 120, 2.0, 4.0, 2.0, 30.0};

    Event_Entry& tu = events[4];
    tu.mode = 6;
    tu.panorama = "tunnel_1\\s166_3ds.tga";
    tu.panorama_dark = "tunnel_1\\s166_3ds.tga";
    tu.border_640 = "tunnel_1\\tu1_brdr.tga";
    tu.border_512 = "tunnel_1\\tu1brdr2.tga";
    tu.clocks_at_go = true;
    tu.time_left = {0, 59000};
    tu.par_set = true;
    tu.par = {2, 55724};
    tu.final_stretch = R(lt(AXIS_X, -46493));
    tu.finish_line = R(lt(AXIS_X, -48314));
    tu.end_line = R(lt(AXIS_X, -48614));
    tu.rings = TUNNEL_1_RINGS;
    const int32_t tu_bonus[3] = {59000, 25000, 45000};
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) tu.ring_bonus[r][s] = tu_bonus[r];
    // The second ring hangs over this pit at about y -6340, well above the -7400 limit, so passing
    // through it does not lose the race.
    tu.pit = R(gt(AXIS_X, -30500), lt(AXIS_X, -29090), lt(AXIS_Y, -7400));
    tu.tuning[0] = tu.tuning[1] = {7.0, 8.2, 1.3, 1.2, 125, 2.0, 4.0, 2.0, 0};
    tu.tuning[2] = {13.0, 13.0, 1.0, 1.6, 125, 2.0, 4.0, 2.0, 30.0};
    // Where no zone holds, as at x above -21000, Gravity_Scale keeps its last value, at first the
    // one from the tuning set.
    tu.gravity[0] = tu.gravity[1] = {{R(lt(AXIS_X, -38600)), 8.2},
                                     {R(ge(AXIS_X, -38600), lt(AXIS_X, -31900)), 7.7},
                                     {R(ge(AXIS_X, -31900), lt(AXIS_X, -21000)), 6.0}};
    // The 14.5 rule holds only on the upper level just before -42800.
    tu.gravity[2] = {{R(lt(AXIS_X, -46000)), 12.0},
                     {R(gt(AXIS_X, -43100), lt(AXIS_X, -42800), gt(AXIS_Y, -9080)), 14.5},
                     {R(ge(AXIS_X, -42800), lt(AXIS_X, -42300)), 14.8},
                     {R(ge(AXIS_X, -42300), lt(AXIS_X, -38600)), 15.2},
                     {R(ge(AXIS_X, -38600), lt(AXIS_X, -31900)), 12.0},
                     {R(ge(AXIS_X, -31900), lt(AXIS_X, -21000)), 10.0}};
    return events;
}

const std::vector<Event_Entry>& Events() {
    // Built once, on the first call, and not changed afterwards, so the pointers Find_Event hands
    // out stay valid.
    static const std::vector<Event_Entry> events = Make_Events();
    return events;
}

}  // namespace

// Indexed by game speed 0 to 2, which the caller checks; the faster the game, the less time is
// given.
const Race_Clock STUNT_1_TIME_LEFT[3] = {{1, 10000}, {0, 50000}, {0, 45000}};
const Race_Clock STUNT_1_PAR[3] = {{2, 40159}, {2, 20725}, {2, 1482}};

bool Region::Holds(double x, double y, double z) const {
    const double v[3] = {x, y, z};
    // Stays false when there is no real bound, so an empty region holds nowhere instead of
    // everywhere.
    bool any = false;
    for (const Bound& b : bounds) {
        // The axis is read before the operator is looked at, so even an unused bound needs a valid
        // axis, numbered in the order x, y, z.
        const double c = v[b.axis];
        switch (b.op) {
            case Op::none: continue;
            case Op::less: if (!(c < b.value)) return false; break;
            case Op::greater: if (!(c > b.value)) return false; break;
            case Op::at_least: if (!(c >= b.value)) return false; break;
        }
        any = true;
    }
    return any;
}

const Event_Entry* Find_Event(int32_t mode) {
    for (const Event_Entry& e : Events())
        if (e.mode == mode) return &e;
    // EVENT_FRAME takes null to mean that the current mode is no event and does nothing that
    // frame.
    return nullptr;
}
