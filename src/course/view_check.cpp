// The data tools' test of the view culling against a course: along a path,
// the racer's in-scene searches must find what whole-course searches find.
#include <vector>

#include "course/course.h"
#include "course/course_workshop.h"
#include "dynamics/dynamics.h"

namespace {

// Overwrites in_scene in every entry with 1 or 0, a null rect giving 1 throughout, and returns the
// earlier flags in entry order for Put_Back.
template <class Entry>
std::vector<int32_t> Sweep_Flags(Entry* entries, int32_t count, const View_Rect* rect) {
    std::vector<int32_t> before(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        before[static_cast<size_t>(i)] = entries[i].in_scene;
        entries[i].in_scene = !rect || In_View(entries[i].box, *rect) ? 1 : 0;
    }
    return before;
}

// Needs the same table that gave the flags, since they are matched by index alone.
template <class Entry>
void Put_Back(Entry* entries, const std::vector<int32_t>& flags) {
    for (size_t i = 0; i < flags.size(); ++i) entries[i].in_scene = flags[i];
}

struct Found {
    int32_t ground_found, wall_found, tree_found;
    const Block_Face* ground;
    const Block_Face* wall;
};

// Runs the ground, wall and tree searches at `to`; `from` only supplies the start of the movement.
// The path is built before the wall and tree searches, which are handed Collision_Path.
Found Search(const Path_Point& from, const Path_Point& to, double eye_y, int32_t selector) {
    Found f{};
    double height = 0.0;
    int32_t block = 0;
    f.ground_found = FINDFACE2_NEAREST(Ground_Blocks, Ground_Block_Count, to.x, eye_y, to.z, selector, 0, f.ground,
                                       height, block);
    Build_Collision_Path(from.x, from.z, to.x, to.z);
    const Path_Box box = Collision_Path_Box(from.x, from.z, to.x, to.z);
    int32_t bounce = 0;
    Wall_Hit hit{};
    f.wall_found = FINDFACE2_WALL(Collision_Blocks, Collision_Block_Count, to.x, eye_y, to.z, selector, box,
                                  Collision_Path, Collision_Path_Total, bounce, 1, hit);
    // A miss leaves null here, so two misses compare as equal.
    f.wall = f.wall_found ? hit.face : nullptr;
    int32_t restart = 0;
    f.tree_found = FIND_TREE(Tree_Table, Tree_Count, eye_y, box, Collision_Path, Collision_Path_Total, restart);
    return f;
}

}  // namespace

View_Agreement Compare_View_Searches(const Path_Point& from, const Path_Point& to, double eye_y,
                                     double view_distance) {
    const View_Rect rect = View_Rectangle(to.x, to.z, to.heading, view_distance);
    const auto ground = Sweep_Flags(Ground_Blocks, Ground_Block_Count, &rect);
    const auto walls = Sweep_Flags(Collision_Blocks, Collision_Block_Count, &rect);
    const auto trees = Sweep_Flags(Tree_Table, Tree_Count, &rect);
    const Found in_view = Search(from, to, eye_y, 1);
    // FIND_TREE takes no selector, so its flags must be widened before the second search. The
    // returned flags are dropped because `trees` already holds the original ones.
    Sweep_Flags(Tree_Table, Tree_Count, nullptr);  // every tree, as the whole course has them
    const Found whole = Search(from, to, eye_y, 0);
    Put_Back(Ground_Blocks, ground);
    Put_Back(Collision_Blocks, walls);
    Put_Back(Tree_Table, trees);
    View_Agreement a;
    // Two misses agree, but finding different faces does not, even with equal results. Trees are
    // compared by result alone.
    a.ground = in_view.ground_found == whole.ground_found && in_view.ground == whole.ground;
    a.walls = in_view.wall_found == whole.wall_found && in_view.wall == whole.wall;
    a.trees = in_view.tree_found == whole.tree_found;
    return a;
}
