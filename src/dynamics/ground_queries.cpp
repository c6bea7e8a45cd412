// Ground queries: which course triangle lies under a point, and how high.
//
// Every block keeps a flat rectangle per face, so a query touches a triangle
// only when the point lies inside the block's box and the face's rectangle.
// Vertex data are floats; every comparison and every step of arithmetic is
// done in doubles.
#include <cmath>
#include <utility>

#include "dynamics/dynamics.h"
#include "platform/clock.h"
#include "shell/failure.h"
#include "shell/shell.h"

namespace {

struct Point {
    double x, y, z;
};

Point To_Point(const Block_Vertex& v) { return {v.x, v.y, v.z}; }

// One crossing of the line z = const with the edge from S to E. `query_x`
// stands in for the crossing when the edge runs along the line itself.
void Cross_Edge(const Point& S, const Point& E, double x, double z, double& cross_x,
                double& cross_y) {
    if (E.x - S.x == 0) {
        cross_x = E.x;
    } else if (E.z - S.z == 0) {
        cross_x = x;
    } else {
        cross_x = S.x + (z - S.z) * (E.x - S.x) / (E.z - S.z);
    }
    if (E.y - S.y == 0 || E.z - S.z == 0) {
        cross_y = E.y;
    } else {
        cross_y = S.y + (z - S.z) * (E.y - S.y) / (E.z - S.z);
    }
}

int Find_Height(double x, double z, const Point& A, const Point& B, const Point& C,
                double& height) {
    double x1, y1, x2, y2;
    if (B.z < z) {
        Cross_Edge(B, C, x, z, x1, y1);
    } else {
        Cross_Edge(A, B, x, z, x1, y1);
    }
    if (C.z < z) {
        Cross_Edge(C, B, x, z, x2, y2);
    } else {
        Cross_Edge(A, C, x, z, x2, y2);
    }
    if (y1 == y2) {
        height = y1;
        return 1;
    }
    if (x1 == x2) {
        Show_Diagnostic_Message("A error occured that should never happen in FIND_Y.\n");
        return 0;
    }
    height = y1 + (x1 - x) * (y2 - y1) / (x1 - x2);
    return 1;
}

enum class Cover { inside, outside, fault };

// Whether the triangle of `face` covers (x, z), and its height there. The
// vertices are ordered so that, below the middle vertex, edge A-B bounds the
// triangle on the right and edge A-C on the left. Edges count as inside.
Cover Face_Height(const Block_Face& face, double x, double z, double& height) {
    Point v[3] = {To_Point(face.vertex[0]), To_Point(face.vertex[1]), To_Point(face.vertex[2])};
    // By z, lowest first; on equal z the face's earlier vertex first.
    if (v[1].z < v[0].z) std::swap(v[0], v[1]);
    if (v[2].z < v[1].z) {
        std::swap(v[1], v[2]);
        if (v[1].z < v[0].z) std::swap(v[0], v[1]);
    }
    Point A = v[0], B = v[1], C = v[2];
    if (A.z == B.z && A.x > B.x) std::swap(A, B);
    if (C.z - A.z == 0) {
        // A triangle seen edge-on from above: the course data is broken.
        Show_Diagnostic_Message("WARNING - an error occured that should never happen in FINDFACE2.\n");
        platform::sleep_ms(10000);
        return Cover::fault;
    }
    const double xAC = C.x == A.x ? A.x : A.x + (B.z - A.z) * (C.x - A.x) / (C.z - A.z);
    if (B.x < xAC) std::swap(B, C);

    // Right boundary.
    if (B.z < z) {
        if (B.x != C.x && x > B.x + (z - B.z) * (C.x - B.x) / (C.z - B.z)) return Cover::outside;
    } else if (A.z == B.z) {
        if (B.x > x) return Cover::outside;
    } else if (A.x != B.x) {
        if (x > A.x + (z - A.z) * (B.x - A.x) / (B.z - A.z)) return Cover::outside;
    }
    // Left boundary.
    if (C.z < z) {
        if (B.x != C.x && x < C.x + (z - C.z) * (B.x - C.x) / (B.z - C.z)) return Cover::outside;
    } else if (A.x != C.x) {
        if (x < A.x + (z - A.z) * (C.x - A.x) / (C.z - A.z)) return Cover::outside;
    }

    if (!Find_Height(x, z, A, B, C, height)) {
        Show_Diagnostic_Message("A failure occured in FINDFACE2.\n");
        return Cover::fault;
    }
    return Cover::inside;
}

inline bool Box_Holds(const Block_Box& box, double x, double z) {
    return box.min_x <= x && x <= box.max_x && box.min_z <= z && z <= box.max_z;
}

inline bool Rect_Holds(const Face_Rect& rect, double x, double z) {
    return rect.min_x <= x && x <= rect.max_x && rect.min_z <= z && z <= rect.max_z;
}

}  // namespace

int FIND_Y(double x, double z, const Block_Vertex& A, const Block_Vertex& B,
           const Block_Vertex& C, double& height) {
    return Find_Height(x, z, To_Point(A), To_Point(B), To_Point(C), height);
}

int FINDFACE2(double x, double z, int32_t selector, const Block_Face*& face, double& height) {
    const int32_t wanted_set = selector == 1 ? 1 : 0;
    const Block_Face* choice = nullptr;
    double choice_height = 0.0;
    for (int32_t b = 0; b < Ground_Block_Count; ++b) {
        const Face_Block& block = Ground_Blocks[b];
        if (block.query_set != wanted_set || !Box_Holds(block.box, x, z)) continue;
        for (int32_t i = 0; i < block.face_count; ++i) {
            if (!Rect_Holds(block.face_rects[i], x, z)) continue;
            double h;
            const Cover cover = Face_Height(block.face_data[i], x, z, h);
            if (cover == Cover::fault) return 0;
            if (cover == Cover::outside) continue;
            if (!choice || h > choice_height) {
                choice = &block.face_data[i];
                choice_height = h;
            }
        }
    }
    if (!choice) return 0;
    face = choice;
    height = choice_height;
    return 1;
}

int FINDFACE2_NEAREST(const Face_Block* list, int32_t count, double x, double y, double z,
                      int32_t selector, int32_t window, const Block_Face*& face, double& height,
                      int32_t& block_index) {
    // Outside the two events with roofs over the track, the face nearest the
    // racer's height wins; there, beyond 2 units, a face at or below the racer
    // beats one above it (the floor, not the tunnel ceiling).
    const bool floor_first = Game_Mode == MODE_STUNT_2 || Game_Mode == MODE_TUNNEL_1;
    const double window_low = y - 7.0 + Player_Racer.crouch;
    const Block_Face* choice = nullptr;
    double choice_height = 0.0;
    double choice_distance = 100000.0;
    int32_t choice_block = 0;
    for (int32_t b = 0; b < count; ++b) {
        const Face_Block& block = list[b];
        if (selector == 1 && block.in_scene != 1) continue;
        if (!Box_Holds(block.box, x, z)) continue;
        for (int32_t i = 0; i < block.face_count; ++i) {
            if (!Rect_Holds(block.face_rects[i], x, z)) continue;
            const Block_Face& candidate = block.face_data[i];
            if (window == 1) {
                const double y0 = candidate.vertex[0].y, y1 = candidate.vertex[1].y,
                             y2 = candidate.vertex[2].y;
                const double lowest = std::fmin(y0, std::fmin(y1, y2));
                const double highest = std::fmax(y0, std::fmax(y1, y2));
                if (!(lowest <= y && highest >= window_low)) continue;
            }
            double h;
            const Cover cover = Face_Height(candidate, x, z, h);
            if (cover == Cover::fault) return 0;
            if (cover == Cover::outside) continue;
            const double d = std::fabs(y - h);
            bool take;
            if (!choice) {
                take = true;
            } else if (floor_first && d > 2.0) {
                const bool choice_above = choice_height > y;
                const bool new_above = h > y;
                if (choice_above && !new_above) {
                    take = true;
                } else if (new_above && !choice_above) {
                    take = false;
                } else {
                    take = d < choice_distance;
                }
            } else {
                take = d < choice_distance;
            }
            if (take) {
                choice = &candidate;
                choice_height = h;
                choice_distance = d;
                choice_block = b;
            }
        }
    }
    if (!choice) return 0;
    face = choice;
    height = choice_height;
    block_index = choice_block;
    On_Slow_Surface = choice->tag == SURFACE_SLOW ? 1 : 0;
    return 1;
}
