#include "course/course.h"

int UPDATE_VIEW() { return 1; }
int FACE_TREES() { return 1; }
int FACE_GATES() { return 1; }
