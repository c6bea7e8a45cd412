// The tree and gate placement reader: the input placed as trees and as gates
// on a wide flat ground, with small models of every size.
#include <memory>
#include <string>

#include "course/course.h"
#include "course/course_workshop.h"
#include "fuzz_support.h"
#include "menu/menu.h"
#include "shell/failure.h"
#include "shell/shell.h"

namespace {

// A one-triangle model, `width` wide and `height` high.
std::string Model_Text(double width, double height) {
    // Half the width goes to each side of x 0, and the tip stands at the full height: width 6
    // gives corners at -3 and 3. The minus sign is put on as text, so the width must not be
    // negative.
    const std::string w = std::to_string(width / 2), h = std::to_string(height);
    return "xof 0302txt 0032\nMesh Tree {\n3;\n-" + w + ";0;0;,\n" + w + ";0;0;,\n0;" + h + ";0;;\n1;\n3;0,1,2;;\n}\n";
}

// Flat ground at height 10 over x, z from -5000 to 5000 in two triangles.
void Lay_Ground() {
    // The two triangles share the diagonal from (5000, -5000) to (-5000, 5000), so together they
    // cover the square without a gap.
    const Block_Vertex up{0, 1, 0};
    const Block_Vertex low[3] = {{-5000, 10, -5000}, {5000, 10, -5000}, {-5000, 10, 5000}};
    const Block_Vertex high[3] = {{5000, 10, -5000}, {5000, 10, 5000}, {-5000, 10, 5000}};
    Face_Block& block = Ground_Blocks[0];
    Set_Block_Face(block, 0, low, up, 0);
    Set_Block_Face(block, 1, high, up, 0);
    block.face_count = 2;
    // Lowest corner, then highest. Both heights are 10, as the ground is flat.
    block.box = {-5000, 10, -5000, 5000, 10, 5000};
    block.in_scene = 1;
    block.query_set = 0;
    Ground_Block_Count = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Enter_Fuzz_Folder("placement");
    static std::unique_ptr<Course_Workshop> workshop = [] {
        auto w = std::make_unique<Course_Workshop>();
        if (!w->Ready()) __builtin_trap();
        return w;
    }();
    static Tree_Model_Set trees{};
    static const Gate_Model_Set gates{{"gl.x", "gr.x"}, {6.0, 4.0}, {10.0, 12.0}};
    // The tree set keeps pointers into these strings, so they must live as long as it does and not
    // change once set.
    static std::string names[9];
    // Runs on the first input only, since the folder and its model files last for the whole
    // process.
    static bool models_written = [] {
        for (int k = 0; k < 9; ++k) {
            // k = 0 makes m1.x, 1 wide and 10 high; k = 8 makes m9.x, 9 wide and 90 high.
            names[k] = "m" + std::to_string(k + 1) + ".x";
            trees.model[k] = names[k].c_str();
            trees.width[k] = k + 1;
            trees.height[k] = 10.0 * (k + 1);
            const std::string text = Model_Text(trees.width[k], trees.height[k]);
            Write_Fuzz_File(names[k].c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
        }
        const std::string gate = Model_Text(6, 10);
        Write_Fuzz_File("gl.x", reinterpret_cast<const uint8_t*>(gate.data()), gate.size());
        Write_Fuzz_File("gr.x", reinterpret_cast<const uint8_t*>(gate.data()), gate.size());
        return true;
    }();
    (void)models_written;

    Write_Fuzz_File("places.spr", data, size);
    Reset_Failure_Record();
    Game_Options.detail_level = 2;
    // Trees in the first pass, gates in the second. Each gets a fresh frame and fresh ground, so
    // the gates are not placed among the trees.
    for (int gates_too = 0; gates_too < 2; ++gates_too) {
        Release_Course();
        scene::Frame* course = nullptr;
        if (workshop->Root()->create_frame(workshop->Scene_Root(), course) != scene::ok) __builtin_trap();
        Course_Frame = course;
        Lay_Ground();
        int32_t count = 0;
        if (gates_too) PLACE_GATES("places.spr", gates, count);
        else PLACE_TREES("places.spr", trees, count);
        // The course is released while its frame still exists. Then the frame is taken off the
        // scene root and the reference from create_frame is given up, so frames don't pile up from
        // input to input.
        Release_Course();
        workshop->Scene_Root()->delete_child(course);
        course->release();
    }
    return 0;
}
