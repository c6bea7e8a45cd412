// Local to src/race: the per-event table (pictures, clocks, lines, rings,
// course rules, tuning sets), the event's pictures and the back-buffer helpers.
#pragma once
#include <cstdint>
#include <vector>

#include "race/race.h"

// --- regions of the course, tested on the player's eye position -------------------------
enum class Op : uint8_t { none, less, greater, at_least };
enum Axis : uint8_t { AXIS_X = 0, AXIS_Y = 1, AXIS_Z = 2 };

struct Bound {
    Op op = Op::none;
    Axis axis = AXIS_X;
    double value = 0.0;
};

// Up to three bounds that must all hold; a region without bounds never holds.
struct Region {
    Bound bounds[3];
    bool Holds(double x, double y, double z) const;
};

// A value written while the racer is in a region (the last matching rule wins).
struct Zone_Rule {
    Region where;
    double value;
};

// A time-bonus ring: a slab across the course, and inside it a stepped disc:
// the height selects a band, the band an open window on the third axis.
struct Ring_Band {
    double low, high;          // [low, high) of the eye height
    double window_low, window_high;  // open window on the window axis
};
struct Ring {
    Axis slab_axis;
    double slab_low, slab_high;  // open
    Axis window_axis;
    Ring_Band bands[5];
};

// The tuning set the countdown writes for one racer kind.
struct Tuning_Set {
    double gravity_scale, ai_gravity_scale, speed_factor, ai_pace_base, ai_pace_floor, ai_pace_rate,
        ai_steer_gain, ai_steer_damping;
    double throttle_max;  // 0: unchanged
};

struct Event_Entry {
    int32_t mode;
    const char* panorama;       // day sky
    const char* panorama_dark;  // with Dark_Course
    const char* border_640;
    const char* border_512;
    bool panorama_always;       // stunt_1 loads and paints its sky from the first frame
    bool clocks_at_go;          // the race clock starts from 0 at GO (all but stunt_1)
    bool time_left_at_go;       // speed_1 sets its time only at GO and never times out
    Race_Clock time_left;       // phase 1 (or at GO)
    bool par_set;
    Race_Clock par;
    Region final_stretch, finish_line, end_line;
    const Ring* rings;          // 3 rings, or null
    int32_t ring_bonus[3][3];   // ms by ring, then by game_speed 0..2 (the same for all speeds when fixed)
    bool ring_bonus_by_speed;   // stunt_1: other game speeds add nothing
    bool ring_bonus_carries;    // the bonus carries into minutes
    bool stop_in_stretch_loses; // stopping past the final-stretch line loses
    Region pit;                 // falling in here loses
    Tuning_Set tuning[3];       // by Racer_Kind
    std::vector<Zone_Rule> gravity[3];  // take-off gravity zones by Racer_Kind
};

// The entry of an event mode (1, 3, 4, 5, 6), or null.
const Event_Entry* Find_Event(int32_t mode);

// stunt_1's clocks by game_speed 0..2: time left and par.
extern const Race_Clock STUNT_1_TIME_LEFT[3];
extern const Race_Clock STUNT_1_PAR[3];

// --- the event's pictures (per race) --------------------------------------------------
extern std::vector<uint8_t> Border_Picture;    // 640x480 or 512x384, 16-bit
extern std::vector<uint8_t> Panorama_Picture;  // 2560x350, 16-bit, or empty
// Reads a sky panorama into a fresh Panorama_Picture: 1, or 0 (the reader says why).
int Load_Panorama(const char* name);

// --- back buffer helpers ---------------------------------------------------------------
// Whether the sky panorama is painted: in the dark, or when neither the fog
// background nor the sky dome stands in for it.
bool Panorama_Condition();

// Locks the back buffer (tries again a bounded number of times); false when
// it cannot be had this frame.
bool Lock_Back_Buffer(void*& bits, int32_t& pitch);
void Unlock_Back_Buffer();

// The panorama into a locked back buffer at the player's heading.
void Paint_Panorama_Locked(void* bits, int32_t pitch);
// The whole border (stunt_1 also paints its sky into the same lock).
void Repaint_Border(bool with_panorama);
// The panorama alone, when its condition holds.
void Paint_Panorama();

// The ring the racer at (x, y, z) passes this frame among three rings tested
// in order (rings already passed do not count), or -1. Inside a ring's slab
// but above or below all its bands, no later ring is tested.
int Ring_Passed_Now(const Ring* rings, const int32_t* passed, double x, double y, double z);

// Phase 8: the race frame. 1 go on, 0 end.
int Race_Frame(const Event_Entry& event);
