// The ride along a racer path: the ground under each point, the profile CSV
// and the summary of steps and rings.
#include <cmath>

#include "dynamics/dynamics.h"
#include "flythrough.h"
#include "race/race_local.h"

// Arc is a running sum of horizontal distance, so climbs add nothing to it and it never decreases,
// which the search in place_at relies on. Points at (x, z) = (0, 0), (3, 4) and (3, 10) get arcs
// 0, 5 and 11.
std::vector<RidePoint> ride_path(const Path_Point* points, int32_t count) {
    std::vector<RidePoint> ride;
    // A negative count would turn into a huge size_t and make reserve throw; clamped to 0, it
    // gives an empty ride.
    ride.reserve(static_cast<size_t>(count > 0 ? count : 0));
    double arc = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const Path_Point& p = points[i];
        if (i > 0) arc += std::hypot(p.x - points[i - 1].x, p.z - points[i - 1].z);
        // Until a face is found, ground_y is only a filler 0.0, so readers must check has_ground
        // first.
        RidePoint r{i, arc, p.x, p.z, p.y, p.heading, false, 0.0};
        const Block_Face* face = nullptr;
        double height = 0.0;
        if (FINDFACE2(p.x, p.z, 0, face, height)) {
            r.has_ground = true;
            r.ground_y = height;
        }
        ride.push_back(r);
    }
    return ride;
}

// A missing ground or step leaves its field empty but still gets its comma, so each row keeps the
// seven columns of the header.
void write_profile(FILE* out, const std::vector<RidePoint>& ride) {
    std::fprintf(out, "index,arc,x,z,path_y,ground_y,step\n");
    for (size_t i = 0; i < ride.size(); ++i) {
        const RidePoint& r = ride[i];
        std::fprintf(out, "%d,%.2f,%.2f,%.2f,%.2f,", r.index, r.arc, r.x, r.z, r.path_y);
        if (r.has_ground) std::fprintf(out, "%.2f", r.ground_y);
        std::fputc(',', out);
        // A step needs ground under both neighbours; testing i > 0 first also keeps i - 1 from
        // wrapping around on the first row.
        if (i > 0 && r.has_ground && ride[i - 1].has_ground) {
            std::fprintf(out, "%.2f", r.ground_y - ride[i - 1].ground_y);
        }
        std::fputc('\n', out);
    }
}

namespace {

const char* axis_name(Axis a) { return a == AXIS_X ? "x" : a == AXIS_Y ? "y" : "z"; }

// Needs i >= 1 and ground under both points i - 1 and i; write_summary picks only such indices.
void write_step(FILE* out, const char* what, const std::vector<RidePoint>& ride, size_t i) {
    const RidePoint& r = ride[i];
    std::fprintf(out, "# largest step %s: %+.2f at point %d (arc %.1f, x %.1f, z %.1f), ground %.2f -> %.2f\n", what,
                 r.ground_y - ride[i - 1].ground_y, r.index, r.arc, r.x, r.z, ride[i - 1].ground_y, r.ground_y);
}

void write_ring(FILE* out, int k, const Ring& ring, const std::vector<RidePoint>& ride) {
    const Ring_Band& middle = ring.bands[2];
    std::fprintf(out, "# ring %d: slab %.2f < %s < %.2f, middle band %.2f <= eye < %.2f, window %.2f < %s < %.2f\n",
                 k + 1, ring.slab_low, axis_name(ring.slab_axis), ring.slab_high, middle.low, middle.high,
                 middle.window_low, axis_name(ring.window_axis), middle.window_high);
    // The path may cross the slab more than once (a full-width slab also
    // cuts other parts of the course); each run of consecutive points is one
    // crossing, and the ring is reached when one crossing passes whole.
    int crossings = 0, passing = 0, run_points = 0, run_good = 0, run_first = -1;
    // Closes the current run and counts it. With no open run it does nothing, so it can be called
    // before the first run and after a path that never entered the slab.
    auto end_run = [&](int last) {
        if (run_points == 0) return;
        ++crossings;
        const bool whole = run_good == run_points;
        if (whole) ++passing;
        std::fprintf(out, "#   crossing at points %d-%d: %d of %d points pass%s\n", run_first, last, run_good,
                     run_points, whole ? "" : " (MISS)");
        run_points = run_good = 0;
    };
    // Starting at -2 rather than -1 makes point 0 count as the start of a run, so run_first gets
    // set.
    int previous = -2;
    for (const RidePoint& r : ride) {
        const double at[3] = {r.x, 0.0, r.z};
        const double across = at[ring.slab_axis];
        // Skipped points leave `previous` alone, and the gap in the indices is what splits runs:
        // with points 4, 5 and 9 inside, 9 is not 5 + 1, so 4-5 is closed and a new run starts at
        // 9.
        if (!(ring.slab_low < across && across < ring.slab_high)) continue;
        if (r.index != previous + 1) {
            end_run(previous);
            run_first = r.index;
        }
        previous = r.index;
        ++run_points;
        const double w = at[ring.window_axis];
        // The point is already in run_points but never reaches run_good, so one point without
        // ground fails its whole crossing.
        if (!r.has_ground) {
            std::fprintf(out, "#   point %d (arc %.1f, %s %.2f): no ground -> MISS\n", r.index, r.arc,
                         axis_name(ring.window_axis), w);
            continue;
        }
        const double eye = r.ground_y + EYE_HEIGHT;
        // Used only to word the report; passing depends on the middle band and its window alone.
        int band = -1;
        for (int b = 0; b < 5; ++b) {
            if (ring.bands[b].low <= eye && eye < ring.bands[b].high) band = b;
        }
        const bool in_band = middle.low <= eye && eye < middle.high;
        const bool in_window = middle.window_low < w && w < middle.window_high;
        if (in_band && in_window) ++run_good;
        std::fprintf(out, "#   point %d (arc %.1f): eye %.2f %s, %s %.2f %s -> %s\n", r.index, r.arc, eye,
                     in_band ? "in the middle band" : band >= 0 ? "in an outer band" : "outside every band",
                     axis_name(ring.window_axis), w, in_window ? "inside the window" : "outside the window",
                     in_band && in_window ? "ok" : "MISS");
    }
    // No later gap closes the last run, so it is ended here, before the crossings are judged.
    end_run(previous);
    if (crossings == 0) {
        std::fprintf(out, "# ring %d: MISS, the path never enters the slab\n", k + 1);
    } else {
        std::fprintf(out, "# ring %d: %s, %d of %d crossings of the slab pass\n", k + 1, passing > 0 ? "ok" : "MISS",
                     passing, crossings);
    }
}

}  // namespace

// `rings` may be null, which leaves out the ring report; otherwise it must point to at least three
// rings. Index 0 in `up` and `down` means none found, since a step always belongs to its later
// point.
void write_summary(FILE* out, const std::vector<RidePoint>& ride, const Ring* rings) {
    int without = 0;
    size_t up = 0, down = 0;
    double most_up = 0.0, most_down = 0.0;
    for (size_t i = 0; i < ride.size(); ++i) {
        if (!ride[i].has_ground) {
            // Only the first five are listed, but all are counted.
            if (without < 5) {
                std::fprintf(out, "# no ground under point %d (x %.1f, z %.1f)\n", ride[i].index, ride[i].x, ride[i].z);
            }
            ++without;
            continue;
        }
        if (i == 0 || !ride[i - 1].has_ground) continue;
        const double step = ride[i].ground_y - ride[i - 1].ground_y;
        // The strict comparison keeps the earliest of equal steps, and flat ground never counts as
        // a step.
        if (step > most_up) most_up = step, up = i;
        if (step < most_down) most_down = step, down = i;
    }
    const double length = ride.empty() ? 0.0 : ride.back().arc;
    std::fprintf(out, "# %zu points, %.1f units of arc, %d without ground\n", ride.size(), length, without);
    if (up > 0) {
        write_step(out, "up", ride, up);
    } else {
        std::fprintf(out, "# largest step up: none, the ground never rises from one point to the next\n");
    }
    if (down > 0) {
        write_step(out, "down", ride, down);
    } else {
        std::fprintf(out, "# largest step down: none, the ground never falls from one point to the next\n");
    }
    if (rings) {
        for (int k = 0; k < 3; ++k) write_ring(out, k, rings[k], ride);
    }
}

// An empty ride gives an all-zero place. The heading is taken from the point at or before `arc`,
// not blended with the next one.
PathPlace place_at(const std::vector<RidePoint>& ride, double arc) {
    PathPlace place{0, 0, 0, 0, 0};
    if (ride.empty()) return place;
    // The last point at or before `arc` (arc grows along the path).
    size_t lo = 0, hi = ride.size();
    // Point `hi`, if it exists, lies beyond `arc`. For arcs 0, 5, 11 and a wanted 7, mid 1 moves
    // lo to 1, mid 2 moves hi to 2, and the search stops at point 1.
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (ride[mid].arc <= arc) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const RidePoint& a = ride[lo];
    place.last_index = a.index;
    place.heading = a.heading;
    // The strict test keeps the divisor below from being zero. In the same example t = (7 - 5) /
    // (11 - 5), a third of the way; an `arc` before the first point gives a negative t and extends
    // the first segment backwards.
    if (lo + 1 < ride.size() && ride[lo + 1].arc > a.arc) {
        const RidePoint& b = ride[lo + 1];
        const double t = (arc - a.arc) / (b.arc - a.arc);
        place.x = a.x + t * (b.x - a.x);
        place.z = a.z + t * (b.z - a.z);
        place.path_y = a.path_y + t * (b.path_y - a.path_y);
        return place;
    }
    // Past the end: straight on along the last heading (0 = +x, 1024 = +z).
    const double angle = a.heading * (2.0 * M_PI / 4096.0);
    const double beyond = arc - a.arc;
    place.x = a.x + beyond * std::cos(angle);
    place.z = a.z + beyond * std::sin(angle);
    place.path_y = a.path_y;
    return place;
}
