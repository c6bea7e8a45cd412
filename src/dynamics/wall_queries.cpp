// Wall, gate and tree queries along one motion step.
//
// The racer's body is swept from its previous position to its new one as a
// row of 8 x 8 squares (Collision_Path); a wall face is hit when one square
// meets the face's footprint on the ground and, where the body's height
// counts, the face's outline in the vertical plane along the wall.
#include <cmath>
#include <cstdint>
#include <utility>

#include "dynamics/dynamics.h"
#include "shell/failure.h"
#include "shell/shell.h"

Collision_Sample Collision_Path[COLLISION_PATH_CAPACITY];
int32_t Collision_Path_Total;

namespace {

constexpr double SAMPLE_SPACING = 2.0;
constexpr double SAMPLE_HALF_SIZE = 4.0;
constexpr int32_t MOST_SAMPLES = 99;  // samples between the two positions, the new one not counted

}  // namespace

void Build_Collision_Path(double prev_x, double prev_z, double new_x, double new_z) {
    const double dx = new_x - prev_x;
    const double dz = new_z - prev_z;
    const bool x_leads = std::fabs(dx) >= std::fabs(dz);
    const double lead = x_leads ? dx : dz;
    const double other = x_leads ? dz : dx;
    const double lead_length = std::fabs(lead);
    // A step longer than any racer makes (a damaged course far out, or not a
    // number) counts as the most the warning can say, never past an int.
    const double samples = std::trunc(lead_length / SAMPLE_SPACING + 1.0);
    auto n = samples < 2147483647.0 ? static_cast<int32_t>(samples) : INT32_MAX;
    if (n > MOST_SAMPLES) {
        Show_Diagnostic_Line(x_leads ? 460 : 0, "WARNING Collision_Path_Total = %d", n);
        n = MOST_SAMPLES;
    }
    Collision_Path[0] = {prev_x, 0.0, prev_z};
    const double lead_step = lead < 0 ? -SAMPLE_SPACING : SAMPLE_SPACING;
    for (int32_t i = 1; i < n; ++i) {
        // The other axis advances by its share of the lead axis's distance per
        // unit, not per 2-unit sample: the samples lean towards the lead axis.
        const double lead_value = (x_leads ? prev_x : prev_z) + i * lead_step;
        const double other_value = (x_leads ? prev_z : prev_x) + i * (other / lead_length);
        Collision_Path[i] = x_leads ? Collision_Sample{lead_value, 0.0, other_value}
                                    : Collision_Sample{other_value, 0.0, lead_value};
    }
    Collision_Path[n] = {new_x, 0.0, new_z};
    Collision_Path_Total = n + 1;
}

Path_Box Collision_Path_Box(double prev_x, double prev_z, double new_x, double new_z) {
    return {std::fmin(prev_x, new_x), std::fmax(prev_x, new_x), std::fmin(prev_z, new_z),
            std::fmax(prev_z, new_z)};
}

namespace {

struct Point {
    double l, s, y;  // along the wall's longer ground axis, across it, up
};

inline bool Overlaps(double min_a, double max_a, double min_b, double max_b) {
    return min_a <= max_b && min_b <= max_a;
}

// The body band: what of the racer can touch a wall, from its eye height y.
struct Band {
    double low, high;
};

// Whether the square [l0, l1] x [s0, s1] around a sample meets the face's
// footprint, the face seen from above; r is the racer's own coordinate on L.
bool Footprint_Meets(Point A, Point B, Point C, double r, double l0, double l1, double s0,
                     double s1) {
    // By L, then by S.
    auto before = [](const Point& p, const Point& q) { return p.l < q.l || (p.l == q.l && p.s < q.s); };
    if (before(B, A)) std::swap(A, B);
    if (before(C, B)) {
        std::swap(B, C);
        if (before(B, A)) std::swap(A, B);
    }
    if (A.s == B.s && B.s == C.s) return true;  // the face stands on one line across L
    if (B.l < r) {
        if (B.s != C.s && B.s + (l0 - B.l) * (C.s - B.s) / (C.l - B.l) < s0) return false;
    } else if (A.l != B.l && A.s != B.s) {
        if (A.s + (l1 - A.l) * (B.s - A.s) / (B.l - A.l) < s0) return false;
    }
    if (r <= C.l) {
        if (A.s != C.s && A.s + (l1 - A.l) * (C.s - A.s) / (C.l - A.l) > s1) return false;
    } else if (B.s != C.s) {
        if (C.s + (l0 - C.l) * (B.s - C.s) / (B.l - C.l) > s1) return false;
    }
    return true;
}

// Whether the body band at eye height y meets the face in the vertical plane
// along L (u = the coordinate on L; [u0, u1] the sample square's span on L).
bool Elevation_Meets(Point A, Point B, Point C, double y, const Band& band, double r, double u0,
                     double u1) {
    // By height, lowest first.
    if (B.y < A.y) std::swap(A, B);
    if (C.y < B.y) {
        std::swap(B, C);
        if (B.y < A.y) std::swap(A, B);
    }
    if (A.y == B.y && B.l < A.l) std::swap(A, B);
    const double uAC = C.l == A.l ? A.l : A.l + (B.y - A.y) * (C.l - A.l) / (C.y - A.y);
    if (B.l < uAC) std::swap(B, C);

    if (B.y < y) {
        if (B.l != C.l && B.l + (band.low - B.y) * (C.l - B.l) / (C.y - B.y) < u0) return false;
    } else if (A.y == B.y) {
        if (B.l < r) return false;
    } else if (A.l != B.l) {
        if (A.l + (band.high - A.y) * (B.l - A.l) / (B.y - A.y) < u0) return false;
    }
    if (C.y < y) {
        return B.l == C.l || C.l + (band.low - C.y) * (B.l - C.l) / (B.y - C.y) <= u1;
    }
    if (A.y == C.y) return C.l <= r;
    return A.l == C.l || A.l + (band.high - A.y) * (C.l - A.l) / (C.y - A.y) <= u1;
}

enum class Face_Hit { none, hit };

// The wall test of one face against every sample of the path.
template <int32_t Room>
Face_Hit Test_Face(const Face_Block_Of<Room>& block, int32_t index, double x, double y, double z,
                   const Band& band, const Collision_Sample* path, int32_t path_count,
                   int32_t& bounce, int32_t check_band) {
    const Face_Rect& rect = block.face_rects[index];
    const Block_Face& face = block.face_data[index];
    // L: the face's longer ground axis.
    const bool along_z = rect.max_x - rect.min_x <= rect.max_z - rect.min_z;
    Point v[3];
    for (int k = 0; k < 3; ++k) {
        const Block_Vertex& p = face.vertex[k];
        v[k] = along_z ? Point{p.z, p.x, p.y} : Point{p.x, p.z, p.y};
    }
    const double r = along_z ? z : x;
    const double face_low = std::fmin(v[0].y, std::fmin(v[1].y, v[2].y));
    const double face_high = std::fmax(v[0].y, std::fmax(v[1].y, v[2].y));
    for (int32_t i = 0; i < path_count; ++i) {
        const double sx = path[i].x, sz = path[i].z;
        if (!Overlaps(sx - SAMPLE_HALF_SIZE, sx + SAMPLE_HALF_SIZE, rect.min_x, rect.max_x) ||
            !Overlaps(sz - SAMPLE_HALF_SIZE, sz + SAMPLE_HALF_SIZE, rect.min_z, rect.max_z)) {
            continue;
        }
        // A full-height wall ignores the body's height until the final stretch.
        const bool band_applies =
            check_band == 1 && !(face.tag == SURFACE_FULL_HEIGHT && Final_Stretch == 0);
        if (face.tag == SURFACE_STOPPING_WALL) bounce = 0;
        if (band_applies && !Overlaps(face_low, face_high, band.low, band.high)) continue;
        const double sl = along_z ? sz : sx;
        const double ss = along_z ? sx : sz;
        const double l0 = sl - SAMPLE_HALF_SIZE, l1 = sl + SAMPLE_HALF_SIZE;
        if (!Footprint_Meets(v[0], v[1], v[2], r, l0, l1, ss - SAMPLE_HALF_SIZE,
                             ss + SAMPLE_HALF_SIZE)) {
            continue;
        }
        if (!band_applies || Elevation_Meets(v[0], v[1], v[2], y, band, r, l0, l1)) {
            return Face_Hit::hit;
        }
    }
    return Face_Hit::none;
}

inline bool Box_Meets_Path(const Block_Box& box, const Path_Box& path_box) {
    return Overlaps(box.min_x, box.max_x, path_box.min_x, path_box.max_x) &&
           Overlaps(box.min_z, box.max_z, path_box.min_z, path_box.max_z);
}

inline bool Rect_Meets_Path(const Face_Rect& rect, const Path_Box& path_box) {
    return Overlaps(rect.min_x, rect.max_x, path_box.min_x, path_box.max_x) &&
           Overlaps(rect.min_z, rect.max_z, path_box.min_z, path_box.max_z);
}

// gate_priority: keep looking past hits on faces that are not gate entries,
// and answer the last of them only when no entry face is hit.
template <int32_t Room>
int Search_Walls(const Face_Block_Of<Room>* list, int32_t count, double x, double y, double z,
                 int32_t selector, const Band& band, const Path_Box& path_box,
                 const Collision_Sample* path, int32_t path_count, int32_t& bounce,
                 int32_t check_band, bool gate_priority, Wall_Hit& hit) {
    bool remembered = false;
    Wall_Hit kept{};
    for (int32_t b = 0; b < count; ++b) {
        const Face_Block_Of<Room>& block = list[b];
        if (selector == 1 && block.in_scene != 1) continue;
        if (!Box_Meets_Path(block.box, path_box)) continue;
        for (int32_t i = 0; i < block.face_count; ++i) {
            if (!Rect_Meets_Path(block.face_rects[i], path_box)) continue;
            if (Test_Face(block, i, x, y, z, band, path, path_count, bounce, check_band) ==
                Face_Hit::none) {
                continue;
            }
            const Block_Face& face = block.face_data[i];
            const Wall_Hit found{&face, b, face.tag, 0};
            if (gate_priority && face.tag != SURFACE_GATE_ENTRY) {
                kept = found;
                remembered = true;
                continue;
            }
            hit = found;
            return 1;
        }
    }
    if (!remembered) return 0;
    hit = kept;
    return 1;
}

}  // namespace

int FINDFACE2_WALL(const Face_Block* list, int32_t count, double x, double y, double z,
                   int32_t selector, const Path_Box& path_box, const Collision_Sample* path,
                   int32_t path_count, int32_t& bounce, int32_t check_band, Wall_Hit& hit) {
    const double crouch = Player_Racer.crouch;
    // In the tunnel the body band sits lower: the racer fits under its roofs.
    const Band band = Game_Mode == MODE_TUNNEL_1 ? Band{y - 5.0 + crouch, y}
                                                 : Band{y - 7.0 + crouch, y + 2.0};
    return Search_Walls(list, count, x, y, z, selector, band, path_box, path, path_count, bounce,
                        check_band, false, hit);
}

int FINDFACE2_GATE(const Small_Face_Block* list, int32_t count, double x, double y, double z,
                   int32_t selector, const Path_Box& path_box, const Collision_Sample* path,
                   int32_t path_count, int32_t& bounce, int32_t check_band, Wall_Hit& hit) {
    const Band band{y - 7.0 + Player_Racer.crouch, y + 2.0};
    return Search_Walls(list, count, x, y, z, selector, band, path_box, path, path_count, bounce,
                        check_band, Game_Mode == MODE_SLALOM_1, hit);
}

int FIND_TREE(const Sprite* trees, int32_t count, double y, const Path_Box& path_box,
              const Collision_Sample* path, int32_t path_count, int32_t& restart_index) {
    const double low = y - 7.0 + Player_Racer.crouch;
    const double high = y + 2.0;
    for (int32_t t = 0; t < count; ++t) {
        const Sprite& tree = trees[t];
        if (tree.in_scene == 0) continue;
        if (!Box_Meets_Path(tree.box, path_box)) continue;
        if (!(tree.box.min_y <= high && tree.box.max_y >= low)) continue;
        for (int32_t i = 0; i < path_count; ++i) {
            const double sx = path[i].x, sz = path[i].z;
            if (Overlaps(sx - SAMPLE_HALF_SIZE, sx + SAMPLE_HALF_SIZE, tree.box.min_x,
                         tree.box.max_x) &&
                Overlaps(sz - SAMPLE_HALF_SIZE, sz + SAMPLE_HALF_SIZE, tree.box.min_z,
                         tree.box.max_z)) {
                restart_index = 0;
                return 1;
            }
        }
    }
    return 0;
}
