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

struct Path_Point;

// What the racer's searches find along a path when only the blocks and trees
// in view hang in the scene, against what they find on the whole course: the
// ground under the racer, the walls and the trees along its step from `from`
// to `to` with the eye at `eye_y`, facing along the path with `view_distance`.
// The in-scene flags are put back as they were.
struct View_Agreement {
    bool ground = true;  // the in-scene ground search finds the same face
    bool walls = true;   // the in-scene wall search hits the same face (or none)
    bool trees = true;   // the trees in view stop the racer where all trees would
};
View_Agreement Compare_View_Searches(const Path_Point& from, const Path_Point& to, double eye_y,
                                     double view_distance);
