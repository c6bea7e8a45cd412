// The ground the course kit lays: cells and ground files that meet at a row
// share their normals there, so the lighting runs on across the seams, while
// a real crease keeps a normal for each side.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "course_kit.h"

using namespace assetgen;

namespace {

constexpr double kPi = 3.14159265358979;

// Positions and normals of the vertices of `m` on the row at `z` (within 0.01).
std::vector<std::pair<Vec3, Vec3>> row_normals(const Mesh& m, float z) {
    std::vector<std::pair<Vec3, Vec3>> out;
    for (size_t i = 0; i < m.vertices.size(); ++i)
        if (std::fabs(m.vertices[i].z - z) < 0.01f) out.push_back({m.vertices[i], m.normals[i]});
    return out;
}

}  // namespace

TEST(CourseKitGround, SectionsShareNormalsAtTheirSeamUnlessItIsACrease) {
    struct Case {
        const char* what;
        double slope_before, slope_after;  // degrees downhill, either side of the seam at s 100
        bool shared;
    } cases[] = {
        {"an even slope", 10, 10, true},
        {"a gentle change of slope", 10, 18, true},
        {"a ramp's lip", 5, 45, false},
    };
    for (const Case& c : cases) {
        // a straight run towards -z from the origin, its seam 100 along
        Route route({{0, 0, 0}, {0, -1000, 0}});
        kit::Profile profile;
        const double y_seam = -100 * std::tan(c.slope_before * kPi / 180);
        profile.add(0, 0);
        profile.add(100, y_seam);
        profile.add(200, y_seam - 100 * std::tan(c.slope_after * kPi / 180));
        kit::Shape shape(route, profile);
        const std::vector<double> laterals = {-60, 0, 60};
        Mesh before, after;
        kit::add_ground(before, shape, {50, 100}, laterals, 0, 40);
        kit::add_ground(after, shape, {100, 150}, laterals, 0, 40);
        const auto a = row_normals(before, -100), b = row_normals(after, -100);
        ASSERT_FALSE(a.empty()) << c.what;
        ASSERT_FALSE(b.empty()) << c.what;
        for (const auto& [pa, na] : a)
            for (const auto& [pb, nb] : b) {
                if (length(pa - pb) > 0.01f) continue;
                const float angle = std::acos(std::clamp(dot(na, nb), -1.0f, 1.0f)) * 180 / float(kPi);
                if (c.shared) EXPECT_LT(angle, 0.1f) << c.what << " at x " << pa.x;
                else EXPECT_NEAR(angle, c.slope_after - c.slope_before, 1.0) << c.what << " at x " << pa.x;
            }
        // each face's vertex 0, which the racers lean to, stays near the face's own slope
        for (const Mesh* m : {&before, &after})
            for (const auto& face : m->faces) {
                const Vec3 p0 = m->vertices[size_t(face[0])], p1 = m->vertices[size_t(face[1])],
                           p2 = m->vertices[size_t(face[2])];
                Vec3 plane = normalize(cross(p1 - p0, p2 - p0));
                if (plane.y < 0) plane = plane * -1;
                EXPECT_GT(dot(plane, m->normals[size_t(face[0])]), std::cos(7.5 * kPi / 180)) << c.what;
            }
    }
}
