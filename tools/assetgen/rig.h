// Articulated models: a tree of joints, each with a mesh in its own
// coordinates, posed by joint rotations keyed by animation time. Written as a
// frame hierarchy plus an animation set; also posed directly for the racer
// page pictures.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "model.h"

namespace assetgen {

struct Joint {
    std::string name;
    int parent = -1;  // index of the parent joint, -1 for the root
    Vec3 offset;      // rest position relative to the parent (the root: relative to the model's frame)
    Mesh mesh;        // in the joint's own coordinates
};

struct JointPose {
    Quat rotation;
    Vec3 shift;  // added to the joint's offset
};
using Pose = std::vector<JointPose>;

struct Rig {
    std::vector<Joint> joints;
    int add(const std::string& name, int parent, Vec3 offset) {
        joints.push_back({name, parent, offset, {}});
        return static_cast<int>(joints.size()) - 1;
    }
    int find(const std::string& name) const;
};

// Row-vector transform of a joint: p' = p * m.
Matrix joint_matrix(const Quat& q, Vec3 t);
Matrix multiply(const Matrix& a, const Matrix& b);  // a then b
Vec3 transform_point(const Matrix& m, Vec3 p);
Vec3 transform_normal(const Matrix& m, Vec3 n);

// World matrices of all joints for a pose (relative to the model's frame).
std::vector<Matrix> pose_matrices(const Rig& rig, const Pose& pose);

// The model file: nested frames (rest pose = `rest`) and an animation set with
// rotation and position keys for every joint at each of `times`.
Model rig_model(const Rig& rig, const std::string& set_name, const std::vector<int>& times,
                const std::function<Pose(int)>& pose_at, const Pose& rest);

// One mesh of the whole rig in a pose (for rendering pictures).
Mesh posed_mesh(const Rig& rig, const Pose& pose);

}  // namespace assetgen
