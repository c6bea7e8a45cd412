// The tunnel_1 course, built in full.
#pragma once
#include "catalogue.h"
#include "output.h"

namespace assetgen {

bool make_tunnel_1(Output& out, const CourseInfo& c);

}  // namespace assetgen
