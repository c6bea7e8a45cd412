// The slalom_1 course, built in full.
#pragma once
#include "catalogue.h"
#include "output.h"

namespace assetgen {

bool make_slalom_1(Output& out, const CourseInfo& c);

}  // namespace assetgen
