// Text files of the courses: racer paths (".vue") and tree and gate placements (".spr").
#include <cmath>
#include <cstdio>

#include "formats.h"

namespace assetgen {

namespace {
std::string number(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}
}  // namespace

// Each line holds a point's index, the point and the following point, both as x, z and height 2
// above the ground, then four zeros. An empty path gives just the header with count 0.
std::string encode_path(const std::vector<PathSample>& pts) {
    std::string out = "KVUE 1 " + std::to_string(pts.size()) + " 0\n";
    for (size_t i = 0; i < pts.size(); ++i) {
        const PathSample& a = pts[i];
        PathSample b;
        if (i + 1 < pts.size()) b = pts[i + 1];
        else if (i > 0) {
            // extend the last segment so the last point keeps the course's direction
            const PathSample& p = pts[i - 1];
            // With z going from 89 to 100 at the end, the added point lies at 111.
            b = {2 * a.x - p.x, 2 * a.z - p.z, 2 * a.ground - p.ground};
        } else {
            // A lone point has no direction, so it looks 1 unit along z to avoid a segment of no
            // length.
            b = {a.x, a.z + 1, a.ground};
        }
        out += std::to_string(i) + " " + number(a.x) + " " + number(a.z) + " " + number(a.ground + 2.0) + " " +
               number(b.x) + " " + number(b.z) + " " + number(b.ground + 2.0) + " 0 0 0 0\n";
    }
    return out;
}

// No header or count is written, so an empty list gives an empty text.
std::string encode_tree_placement(const std::vector<TreeEntry>& entries) {
    std::string out;
    for (const TreeEntry& e : entries)
        out += std::to_string(e.x) + " " + std::to_string(e.y) + " " + std::to_string(e.z) + " " +
               std::to_string(e.size) + "\n";
    return out;
}

// Entries keep the caller's order, one per line, with kind and angle last.
std::string encode_gate_placement(const std::vector<GateEntry>& entries) {
    std::string out;
    for (const GateEntry& e : entries)
        out += std::to_string(e.x) + " " + std::to_string(e.y) + " " + std::to_string(e.z) + " " +
               std::to_string(e.kind) + " " + std::to_string(e.angle) + "\n";
    return out;
}

}  // namespace assetgen
