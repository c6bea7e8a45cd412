#include "course/course.h"
#include "menu/menu.h"

// The view culling and the water come with the view work; for now the whole
// course stays in the scene and only the fog follows the racer.
int UPDATE_VIEW() {
    if (Game_Options.fog_level == 3) return VARY_FOG();
    return 1;
}
int FACE_TREES() { return 1; }
int FACE_GATES() { return 1; }
