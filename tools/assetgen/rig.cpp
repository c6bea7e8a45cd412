/*
 * Turns a joint tree and its poses into either a hierarchical model or a single flat mesh. Both
 * start from the same local matrix, a rotation plus the rest offset and shift. The model keeps
 * those local transforms nested and stores keys per joint, while the flat mesh multiplies them up
 * the parent chain and bakes the result into the vertices.
 */
#include "rig.h"

namespace assetgen {

// The first joint of that name wins; -1 means there is none.
int Rig::find(const std::string& name) const {
    for (size_t i = 0; i < joints.size(); ++i)
        if (joints[i].name == name) return static_cast<int>(i);
    return -1;
}

Matrix joint_matrix(const Quat& q, Vec3 t) {
    // rows are the images of the unit axes
    Vec3 ex = rotate(q, {1, 0, 0}), ey = rotate(q, {0, 1, 0}), ez = rotate(q, {0, 0, 1});
    Matrix m;
    // Translation sits in the last row because points multiply from the left.
    m.m = {ex.x, ex.y, ex.z, 0, ey.x, ey.y, ey.z, 0, ez.x, ez.y, ez.z, 0, t.x, t.y, t.z, 1};
    return m;
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[size_t(i * 4 + k)] * b.m[size_t(k * 4 + j)];
            r.m[size_t(i * 4 + j)] = s;
        }
    return r;
}

Vec3 transform_point(const Matrix& m, Vec3 p) {
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

// Translation is left out, since a normal is only a direction. Using the same matrix as for points
// is right because joint matrices hold no scaling.
Vec3 transform_normal(const Matrix& m, Vec3 n) {
    return normalize({n.x * m.m[0] + n.y * m.m[4] + n.z * m.m[8], n.x * m.m[1] + n.y * m.m[5] + n.z * m.m[9],
                      n.x * m.m[2] + n.y * m.m[6] + n.z * m.m[10]});
}

// Parents must come before their children in the joint list, because a child reads its parent's
// finished matrix. The pose needs an entry for every joint.
std::vector<Matrix> pose_matrices(const Rig& rig, const Pose& pose) {
    std::vector<Matrix> world(rig.joints.size());
    for (size_t i = 0; i < rig.joints.size(); ++i) {
        const Joint& j = rig.joints[i];
        Matrix local = joint_matrix(pose[i].rotation, j.offset + pose[i].shift);
        // Local first, then parent: a child offset 1 up under an unrotated root at height 5 ends
        // at height 6.
        world[i] = j.parent < 0 ? local : multiply(local, world[size_t(j.parent)]);
    }
    return world;
}

namespace {
// Recurses by scanning the list for joints naming this one as parent. Transforms stay local, as
// nesting supplies the parent's part.
Frame build_frame(const Rig& rig, size_t index, const Pose& rest) {
    const Joint& j = rig.joints[index];
    Frame f;
    f.name = j.name;
    f.transform = joint_matrix(rest[index].rotation, j.offset + rest[index].shift);
    if (!j.mesh.faces.empty()) {
        f.meshes.push_back(j.mesh);
        f.meshes.back().name = j.name + "_mesh";
    }
    for (size_t c = 0; c < rig.joints.size(); ++c)
        if (rig.joints[c].parent == static_cast<int>(index)) f.children.push_back(build_frame(rig, c, rest));
    return f;
}
}  // namespace

Model rig_model(const Rig& rig, const std::string& set_name, const std::vector<int>& times,
                const std::function<Pose(int)>& pose_at, const Pose& rest) {
    Model m;
    for (size_t i = 0; i < rig.joints.size(); ++i)
        if (rig.joints[i].parent < 0) m.frames.push_back(build_frame(rig, i, rest));
    m.animation_set = set_name;
    m.animations.resize(rig.joints.size());
    // Animations are tied to frames by joint name, so names need to be unique.
    for (size_t i = 0; i < rig.joints.size(); ++i) m.animations[i].frame = rig.joints[i].name;
    Quat previous[64];
    for (int t : times) {
        Pose p = pose_at(t);
        for (size_t i = 0; i < rig.joints.size(); ++i) {
            Quat q = p[i].rotation;
            // keep neighbouring keys in the same hemisphere so interpolation takes the short way
            if (!m.animations[i].rotations.empty() && i < 64) {
                const Quat& prev = previous[i];
                // q and -q are the same rotation, so flipping changes no pose. After a key with w
                // = 1, one with w = -1 gives a dot product of -1 and is stored as w = 1.
                if (prev.w * q.w + prev.x * q.x + prev.y * q.y + prev.z * q.z < 0) q = {-q.w, -q.x, -q.y, -q.z};
            }
            // Remembers the key after any flip, so each is compared with what was really stored.
            // Joints from index 64 on keep their rotations as given.
            if (i < 64) previous[i] = q;
            m.animations[i].rotations.push_back({t, q});
            m.animations[i].positions.push_back({t, rig.joints[i].offset + p[i].shift});
        }
    }
    return m;
}

Mesh posed_mesh(const Rig& rig, const Pose& pose) {
    std::vector<Matrix> world = pose_matrices(rig, pose);
    Mesh out;
    for (size_t i = 0; i < rig.joints.size(); ++i) {
        // Works on a copy, leaving the rig reusable for other poses.
        Mesh m = rig.joints[i].mesh;
        for (Vec3& v : m.vertices) v = transform_point(world[i], v);
        for (Vec3& n : m.normals) n = transform_normal(world[i], n);
        out.append(m);
    }
    return out;
}

}  // namespace assetgen
