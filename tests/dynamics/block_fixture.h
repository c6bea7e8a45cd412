// Small hand-made course blocks for the ground and wall query tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "course/course.h"
#include "dynamics/dynamics.h"
#include "platform/clock.h"
#include "shell/failure.h"
#include "shell/shell.h"

// One triangle of a fixture block: three vertices (x, y, z) and a surface tag.
struct Tri {
    Block_Vertex v[3];
    uint32_t tag = 0;
};

// Sets the block's box around its faces (left as it is when it has none).
template <int32_t Room>
void Fit_Box(Face_Block_Of<Room>& block) {
    if (block.face_count == 0) return;
    const Block_Vertex& o = block.face_data[0].vertex[0];
    block.box = {o.x, o.y, o.z, o.x, o.y, o.z};
    for (int32_t f = 0; f < block.face_count; ++f) {
        for (const Block_Vertex& p : block.face_data[f].vertex) {
            block.box.min_x = std::min(block.box.min_x, p.x);
            block.box.min_y = std::min(block.box.min_y, p.y);
            block.box.min_z = std::min(block.box.min_z, p.z);
            block.box.max_x = std::max(block.box.max_x, p.x);
            block.box.max_y = std::max(block.box.max_y, p.y);
            block.box.max_z = std::max(block.box.max_z, p.z);
        }
    }
}

template <int32_t Room>
void Fill_Block(Face_Block_Of<Room>& block, std::initializer_list<Tri> faces, int32_t in_scene = 1,
                int32_t query_set = 0) {
    block.mesh = nullptr;
    block.faces = nullptr;
    block.face_count = 0;
    block.in_scene = in_scene;
    block.query_set = query_set;
    for (const Tri& t : faces) {
        Set_Block_Face(block, block.face_count, t.v, Block_Vertex{0, 1, 0}, t.tag);
        ++block.face_count;
    }
    Fit_Box(block);
}

// The two triangles of a flat square [x0, x1] x [z0, z1] at height y.
inline Tri Square_Low(float x0, float x1, float z0, float z1, float y, uint32_t tag = 0) {
    return {{{x0, y, z0}, {x1, y, z0}, {x0, y, z1}}, tag};
}
inline Tri Square_High(float x0, float x1, float z0, float z1, float y, uint32_t tag = 0) {
    return {{{x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, tag};
}

// Every query test starts from empty tables, the player upright, the stunt_1
// event and a fixed clock (the diagnostic pauses then cost no real time).
class Query_Test : public ::testing::Test {
protected:
    void SetUp() override {
        Reset_Course_Tables();
        Reset_Racer_State();
        Game_Mode = MODE_STUNT_1;
        platform::set_fixed_clock(20, 1000);
    }
    void TearDown() override {
        platform::set_fixed_clock(0);
        Reset_Course_Tables();
        Reset_Racer_State();
        Game_Mode = MODE_MENU;
    }
    // Adds a ground block made of `faces`.
    Face_Block& Add_Ground(std::initializer_list<Tri> faces, int32_t query_set = 0) {
        Face_Block& block = Ground_Blocks[Ground_Block_Count++];
        Fill_Block(block, faces, 0, query_set);
        return block;
    }
    static uint32_t Clock() { return platform::time_get_time(); }
};
