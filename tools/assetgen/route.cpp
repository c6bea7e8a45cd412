/*
 * Flattens way points into a dense polyline with rounded corners and a matching table of running
 * arc lengths, then answers queries against it. Lookups by distance search the table and
 * interpolate within a segment; lookups by position scan the points. Distances are horizontal
 * only, so ground height never lengthens the route.
 */
#include "route.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Route::Route(const std::vector<RoutePoint>& w, double corner) { build(w, std::vector<double>(w.size(), corner)); }

Route::Route(const std::vector<RoutePoint>& w, const std::vector<double>& corners) { build(w, corners); }

// Needs at least two way points, neighbours apart from each other, and one corner entry per way
// point.
void Route::build(const std::vector<RoutePoint>& w, const std::vector<double>& corners) {
    auto lerp = [](const RoutePoint& a, const RoutePoint& b, double t) {
        return RoutePoint{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, a.ground + (b.ground - a.ground) * t};
    };
    auto dist = [](const RoutePoint& a, const RoutePoint& b) { return std::hypot(b.x - a.x, b.z - a.z); };
    // corner cut points: each interior way point becomes a quadratic curve
    std::vector<RoutePoint> in(w.size()), out(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        in[i] = out[i] = w[i];
        if (i == 0 || i + 1 == w.size()) continue;
        double da = dist(w[i - 1], w[i]), db = dist(w[i], w[i + 1]);
        // The 0.45 cap stops the cuts at both ends of a leg from meeting. With corners of 300, a
        // leg of 1000 is cut by 300 at each end, but one of 400 by only 180, leaving 40 straight.
        double r = std::min({corners[i], 0.45 * da, 0.45 * db});
        in[i] = lerp(w[i], w[i - 1], r / da);
        out[i] = lerp(w[i], w[i + 1], r / db);
    }
    pts_.push_back(w[0]);
    for (size_t i = 1; i < w.size(); ++i) {
        // straight leg from out[i-1] to in[i]
        RoutePoint a = out[i - 1], b = in[i];
        // Steps are roughly 5 long: a leg of 23 gives 4 steps of 5.75. Counting from k = 1 avoids
        // repeating the point already stored.
        int n = std::max(1, static_cast<int>(dist(a, b) / 5));
        for (int k = 1; k <= n; ++k) pts_.push_back(lerp(a, b, double(k) / n));
        if (i + 1 < w.size()) {
            // rounded corner around w[i]
            for (int k = 1; k <= 24; ++k) {
                double t = k / 24.0;
                // Nested interpolation gives a quadratic curve that leaves and joins the legs
                // along their own directions; halfway it is a quarter in, half w and a quarter
                // out.
                RoutePoint p = lerp(lerp(in[i], w[i], t), lerp(w[i], out[i], t), t);
                pts_.push_back(p);
            }
        }
    }
    cum_.assign(pts_.size(), 0.0);
    for (size_t i = 1; i < pts_.size(); ++i) cum_[i] = cum_[i - 1] + dist(pts_[i - 1], pts_[i]);
}

RouteSample Route::at(double s) const {
    s = std::clamp(s, 0.0, length());
    size_t i = static_cast<size_t>(std::upper_bound(cum_.begin(), cum_.end(), s) - cum_.begin());
    // At s = length the search runs off the end, so the clamp picks the last segment.
    i = std::clamp<size_t>(i, 1, pts_.size() - 1);
    const RoutePoint &a = pts_[i - 1], &b = pts_[i];
    double seg = cum_[i] - cum_[i - 1];
    double t = seg > 0 ? (s - cum_[i - 1]) / seg : 0;
    RouteSample r{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, a.ground + (b.ground - a.ground) * t, 0, 0};
    // direction from a short window around s, so corners turn smoothly
    double s0 = std::max(0.0, s - 10), s1 = std::min(length(), s + 10);
    auto pos = [&](double q, double& x, double& z) {
        size_t k = static_cast<size_t>(std::upper_bound(cum_.begin(), cum_.end(), q) - cum_.begin());
        k = std::clamp<size_t>(k, 1, pts_.size() - 1);
        double sg = cum_[k] - cum_[k - 1];
        double u = sg > 0 ? (q - cum_[k - 1]) / sg : 0;
        x = pts_[k - 1].x + (pts_[k].x - pts_[k - 1].x) * u;
        z = pts_[k - 1].z + (pts_[k].z - pts_[k - 1].z) * u;
    };
    double x0, z0, x1, z1;
    pos(s0, x0, z0);
    pos(s1, x1, z1);
    double l = std::hypot(x1 - x0, z1 - z0);
    r.tx = l > 0 ? (x1 - x0) / l : 0;
    // With no measurable direction, travel defaults to +z so the vector stays unit length.
    r.tz = l > 0 ? (z1 - z0) / l : 1;
    return r;
}

// Compares stored points only, without interpolating between them; on a tie the earlier one wins.
double Route::nearest(double x, double z) const {
    double best = 1e300, at_s = 0;
    for (size_t i = 0; i < pts_.size(); ++i) {
        double d = std::hypot(pts_[i].x - x, pts_[i].z - z);
        if (d < best) {
            best = d;
            at_s = cum_[i];
        }
    }
    return at_s;
}

}  // namespace assetgen
