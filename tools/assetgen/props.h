// Models other than the racers: the menu arrow, start banners, trees, slalom
// gate markers, sky domes and the spinning tunnel of stunt_2.
#pragma once
#include "catalogue.h"
#include "model.h"

namespace assetgen {

Model arrow_model();
// Banner `which` (0 STR, 1 RDY, 2 SET, 3 GO) in world coordinates ahead of the course's start:
// `kBannerDistance` ahead, its board seen from the start's eye between `kBannerLowDegrees` and
// `kBannerHighDegrees` above the view's centre line (the race view reaches 22 degrees up).
constexpr double kBannerDistance = 60;
constexpr double kBannerLowDegrees = 4;
constexpr double kBannerHighDegrees = 16;
Model banner_model(const CourseInfo& c, int which);
Model pine_model(double width, double height);
Model broadleaf_model();
Model gate_model(bool left);
// Dome of `radius`, no higher than radius / 1.2, inside faces, texture `texture`.
Model sky_model(float radius, const std::string& texture);
Model tunnel_tube_model();

}  // namespace assetgen
