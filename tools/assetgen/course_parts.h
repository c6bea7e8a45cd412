// The parts every full course is made of, written into the files the game
// opens: the run in ground sections, its side walls, the ramps (riding faces
// and their visible bodies), the valley and the mountains beyond, rocks,
// crowds, arches, trees and the computer racers' paths. A course describes its
// run (a Shape), its ramps and its special stretches; these write the rest.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "course_kit.h"
#include "model.h"
#include "output.h"
#include "rng.h"

namespace assetgen::parts {

using kit::Ramp;
using kit::Shape;
using kit::Span;

// The look of a valley: its snow on the run, on the banks and its rock.
struct Look {
    std::string track = "snow_1.bmp";
    std::string bank = "snow_2.bmp";
    std::string rock = "rock_1.bmp";
    Color packed{0.86f, 0.92f, 1.0f};  // the ramps' packed snow
};

// Whether the catalogue's route has the way points the course is laid out
// for (`corners`); says which course does not on standard error.
bool route_fits(const CourseInfo& c, size_t corners);

// Writes one mesh; an empty one gets a pebble far off the run (every file the
// course opens must hold something).
bool put(Output& out, const std::string& path, Mesh m, Vec3 far_away);

// Ground sections of the run (track and both banks) in `files`, part i of n
// each, neighbours overlapping by `overlap`.
bool write_ground(Output& out, const std::vector<std::string>& files, const Shape& sh, const kit::Sections& sections,
                  const Look& look, Vec3 far_away);

// Side walls at both edges of the ground in `files`, leaving out `skip`
// stretches; the stretches in `high` get walls of any height in `high_files`.
bool write_walls(Output& out, const std::vector<std::string>& files, const std::vector<std::string>& high_files,
                 const Shape& sh, const kit::Sections& sections, const std::vector<Span>& skip,
                 const std::vector<Span>& high, Vec3 far_away);

// The riding faces of every ramp (no texture: the ramp file is never drawn).
Mesh ramp_surfaces(const Shape& sh, const std::vector<Ramp>& ramps);
// A flag pole either side of a ramp's lip, the left flag and the right.
void add_ramp_flags(Mesh& m, const Shape& sh, const Ramp& r, int pole, int left, int right);
// Their visible bodies and a flag pole at both sides of every lip.
Mesh ramp_bodies(const Shape& sh, const std::vector<Ramp>& ramps, const Look& look);

// Valley sides near the run (`near`) and mountains beyond (`far`), part i of n.
bool write_valley(Output& out, const std::vector<std::string>& near, const std::vector<std::string>& far,
                  const Shape& sh, const Look& look, Vec3 far_away);

// A grandstand beside the run from s0 to s1 on `side` with spectators.
void add_stand(Mesh& m, const Shape& sh, double s0, double s1, int side, int wood, Rng& rng);
// An arch over the run at s: two posts and a banner board facing the racers.
void add_arch(Mesh& m, const Shape& sh, double s, const std::string& board_texture, double height);
// A rock beside the run.
void add_rock(Mesh& m, const Shape& sh, double s, double lateral, double size, int mat, Rng& rng);
// Rocks and huts scattered beside the run from s0 to s1 where `skip` allows.
Mesh rocks_and_huts(const Shape& sh, double s0, double s1, const Look& look, uint64_t seed,
                    const std::function<bool(double)>& skip);

// The four racer paths over every ramp, side by side, and the demo path when
// the course has one.
bool write_paths(Output& out, const CourseInfo& c, const Shape& sh, const std::vector<Ramp>& ramps, int count);

}  // namespace assetgen::parts
