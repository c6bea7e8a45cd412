// A scene to build courses into outside a race, for the data tools and the
// tests: a root for the texture loaders, the scene root frame and a camera
// under it, and the fixed clock, so the builder's on-screen pauses cost no
// time. The data folder must be the working folder while a course is built.
// Everything is given back when the workshop goes: the course, the texture
// cache, injected scene faults, the frames and the root.
#pragma once
#include "scene/scene.h"

class Course_Workshop {
public:
    Course_Workshop();
    ~Course_Workshop();
    Course_Workshop(const Course_Workshop&) = delete;
    Course_Workshop& operator=(const Course_Workshop&) = delete;

    // Whether the scene could be made (scene::last_error() says why not).
    bool Ready() const { return ready; }
    scene::Root* Root() const { return root; }
    scene::Frame* Scene_Root() const { return scene_root; }
    scene::Frame* Camera() const { return camera; }

private:
    bool ready = false;
    scene::Root* root = nullptr;
    scene::Frame* scene_root = nullptr;
    scene::Frame* camera = nullptr;
};
