// The stunt_1 course, built in full (the other courses are still plain runs).
#pragma once
#include "catalogue.h"
#include "output.h"

namespace assetgen {

bool make_stunt_1(Output& out, const CourseInfo& c);

}  // namespace assetgen
