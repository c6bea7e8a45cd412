// The stunt_2 course, built in full.
#pragma once
#include "catalogue.h"
#include "output.h"

namespace assetgen {

bool make_stunt_2(Output& out, const CourseInfo& c);

}  // namespace assetgen
