/*
 * Makes a bare scene and lends its root and frames to the course code through shared globals, so
 * only one workshop should live at a time.
 */
#include "course/course_workshop.h"

#include "course/course.h"
#include "images/images.h"
#include "platform/clock.h"
#include "shell/platform_objects.h"

Course_Workshop::Course_Workshop() {
    platform::set_fixed_clock(20, 1000);
    if (scene::create_root(root) != scene::ok || scene::Frame::create(nullptr, scene_root) != scene::ok ||
        scene::Frame::create(scene_root, camera) != scene::ok) {
        return;
    }
    // Reached only when all three creations succeeded; the globals borrow the pointers without
    // taking references.
    Texture_Root = root;
    Scene_Root_Frame = scene_root;
    Camera_Frame = camera;
    ready = true;
}

Course_Workshop::~Course_Workshop() {
    Release_Course();
    Release_Texture_Cache();
    scene::clear_faults();
    // Cleared before the releases below, so no global outlives its object.
    Scene_Root_Frame = Camera_Frame = nullptr;
    Texture_Root = nullptr;
    if (camera) camera->release();
    if (scene_root) scene_root->release();
    if (root) root->release();
    platform::set_fixed_clock(0);
}
