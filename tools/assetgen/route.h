// A course route as a smooth centre line: straight legs between the
// catalogue's way points with rounded corners, ground height along it.
#pragma once
#include <vector>

#include "catalogue.h"

namespace assetgen {

struct RouteSample {
    double x, z, ground;
    double tx, tz;  // unit direction of travel
    double left_x() const { return -tz; }  // unit vector to the racer's left
    double left_z() const { return tx; }
};

class Route {
public:
    explicit Route(const std::vector<RoutePoint>& way_points, double corner = 300);
    // Each interior way point rounded with its own corner size (entries for the
    // first and last points are ignored).
    Route(const std::vector<RoutePoint>& way_points, const std::vector<double>& corners);
    double length() const { return cum_.back(); }
    RouteSample at(double s) const;  // s clamped to 0..length
    // Arc length of the point nearest to (x, z) (coarse search; for placing gates and trees).
    double nearest(double x, double z) const;

private:
    void build(const std::vector<RoutePoint>& way_points, const std::vector<double>& corners);
    std::vector<RoutePoint> pts_;
    std::vector<double> cum_;
};

}  // namespace assetgen
