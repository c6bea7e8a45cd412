// Fault injection: every planned failure comes back as the planned code, on
// the planned call, and the failed operation changes nothing.
#include <gtest/gtest.h>

#include <functional>

#include "scene_fixture.h"

namespace {

// Plans a failure for a chosen call of a library operation, then checks that the planned code
// comes back, that the state is kept and that the next call works again. Each table row pairs an
// operation's fault name with a lambda that calls it and a check of the state afterwards, and one
// parameterised test takes the row through a passing, a failing and a passing call. Two plain
// tests cover an operation made of several steps and the clearing of plans. A plan has to be set
// before the calls it counts.
constexpr scene::Result planned = scene::err::bad_alloc;

// The members are public because the table's lambdas are not part of the class and reach them
// through a FaultTest reference.
class FaultTest : public scene_test::SceneFixture {
public:
    scene::MeshBuilder* mesh = nullptr;
    scene::Frame* frame = nullptr;
    scene::AnimationSet* set = nullptr;
    scene::Light* lamp = nullptr;
    void SetUp() override {
        SceneFixture::SetUp();
        mesh = square(10, 1, 0xFFFFFFFF);
        ASSERT_EQ(root->create_frame(world, frame), scene::ok);
        ASSERT_EQ(root->create_animation_set(set), scene::ok);
        ASSERT_EQ(root->create_light_rgb(scene::LightType::point, 1, 1, 1, lamp), scene::ok);
    }
    void TearDown() override {
        // The four types share the base Object, so one loop can give up the fixture's references,
        // and it does so before the base fixture is torn down.
        for (scene::Object* o : std::vector<scene::Object*>{lamp, set, frame, mesh}) o->release();
        SceneFixture::TearDown();
    }
};

// One table row. The name is both the key given to inject_fault and the source of the test's name.
// Both lambdas take the fixture as an argument because the table is built before any fixture
// exists.
struct Operation {
    const char* name;
    std::function<scene::Result(FaultTest&)> call;
    // Looks for the state that the first, passing call left behind, such as x = 5 after
    // set_position. Rows without a state to compare return true.
    std::function<bool(FaultTest&)> unchanged;  // after the failed call
};

// Adds the row as a parameter here and not in FaultTest, so that the plain tests at the end can
// use FaultTest without one.
class FaultTable : public FaultTest, public ::testing::WithParamInterface<Operation> {};

TEST_P(FaultTable, TheSecondCallFailsAndChangesNothing) {
    const Operation& op = GetParam();
    // Deleting needs a visual to delete, so the mesh is hung on the frame before the first call.
    if (std::string(op.name) == "frame.delete_visual") frame->add_visual(mesh);
    scene::inject_fault(op.name, 2, planned);
    ASSERT_EQ(op.call(*this), scene::ok) << op.name;  // the first call passes
    // Undoes the first call so that the second has real work to refuse: for add_visual the frame
    // is empty again, and for delete_visual it holds the mesh again. The undoing call has a
    // different fault name and does not use up the plan.
    if (std::string(op.name) == "frame.add_visual") frame->delete_visual(mesh);
    if (std::string(op.name) == "frame.delete_visual") frame->add_visual(mesh);
    EXPECT_EQ(op.call(*this), planned) << op.name;
    EXPECT_TRUE(op.unchanged(*this)) << op.name;
    EXPECT_EQ(op.call(*this), scene::ok) << op.name;  // the plan is spent
}

// Hands the array back through keep, because the caller has to release it, and only after it has
// finished with the face.
scene::Face* first_face(FaultTest& t, scene::FaceArray*& keep) {
    scene::Face* f = nullptr;
    t.mesh->get_faces(keep);
    keep->get_element(0, f);
    return f;
}

// Names and calls need not match one to one: frame.move is reached through the world frame, and
// device.execute through set_table_fog, which executes once per call, so the second set_table_fog
// is the one that fails.
INSTANTIATE_TEST_SUITE_P(
    Operations, FaultTable,
    ::testing::Values(
        Operation{"frame.add_visual", [](FaultTest& t) { return t.frame->add_visual(t.mesh); },
                  [](FaultTest& t) { return t.frame->visuals().empty(); }},
        Operation{"frame.delete_visual", [](FaultTest& t) { return t.frame->delete_visual(t.mesh); },
                  [](FaultTest& t) { return t.frame->visuals().size() == 1; }},
        Operation{"frame.set_position", [](FaultTest& t) { return t.frame->set_position(t.world, 5, 0, 0); },
                  [](FaultTest& t) { return t.frame->transform().m[3][0] == 5; }},
        Operation{"frame.set_orientation",
                  [](FaultTest& t) { return t.frame->set_orientation(t.world, 1, 0, 0, 0, 1, 0); },
                  [](FaultTest& t) { return t.frame->transform().m[2][0] == 1; }},
        Operation{"frame.move", [](FaultTest& t) { return t.world->move(16); }, [](FaultTest&) { return true; }},
        Operation{"frame.add_light", [](FaultTest& t) { return t.frame->add_light(t.lamp); },
                  [](FaultTest& t) { return t.frame->lights().size() == 1; }},
        Operation{"frame.set_scene_fog_params",
                  [](FaultTest& t) { return t.world->set_scene_fog_params(1, 2, 0); },
                  [](FaultTest& t) { return t.world->scene_fog_end() == 2; }},
        Operation{"mesh_builder.set_quality",
                  [](FaultTest& t) { return t.mesh->set_quality(scene::quality::gouraud); },
                  [](FaultTest& t) { return t.mesh->quality() == scene::quality::gouraud; }},
        Operation{"mesh_builder.get_box", [](FaultTest& t) { scene::Box b; return t.mesh->get_box(b); },
                  [](FaultTest&) { return true; }},
        Operation{"mesh_builder.get_faces",
                  [](FaultTest& t) {
                      scene::FaceArray* a = nullptr;
                      scene::Result r = t.mesh->get_faces(a);
                      // A failed get_faces leaves the pointer null, so there is an array to
                      // release only after success. The row then expects a reference count of 1,
                      // the fixture's own, so the failed call may not keep a hold on the mesh.
                      if (a) a->release();
                      return r;
                  },
                  [](FaultTest& t) { return t.mesh->reference_count() == 1; }},
        Operation{"mesh_builder.load",
                  [](FaultTest& t) {
                      // Each load replaces the mesh's faces and does not add to them, so the count
                      // stays at 1, the triangle of the first load.
                      return t.mesh->load_text("xof 0302txt 0032\nMesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }",
                                               "m.x");
                  },
                  [](FaultTest& t) { return t.mesh->face_count() == 1; }},
        Operation{"face.get_vertex",
                  [](FaultTest& t) {
                      scene::FaceArray* a = nullptr;
                      scene::Vector p, n;
                      // The vertex is read before the array is released, since the face came from
                      // that array.
                      scene::Result r = first_face(t, a)->get_vertex(0, p, n);
                      a->release();
                      return r;
                  },
                  [](FaultTest&) { return true; }},
        Operation{"face_array.get_element",
                  [](FaultTest& t) {
                      scene::FaceArray* a = nullptr;
                      scene::Face* f = nullptr;
                      // Every call fetches and releases its own array, yet the second one still
                      // fails: the plan counts calls by operation name and not by object.
                      t.mesh->get_faces(a);
                      scene::Result r = a->get_element(0, f);
                      a->release();
                      return r;
                  },
                  [](FaultTest&) { return true; }},
        Operation{"animation_set.set_time", [](FaultTest& t) { return t.set->set_time(3); },
                  [](FaultTest&) { return true; }},
        Operation{"light.set_range", [](FaultTest& t) { return t.lamp->set_range(100); },
                  [](FaultTest& t) { return t.lamp->range() == 100; }},
        Operation{"object.set_app_data", [](FaultTest& t) { return t.mesh->set_app_data(11111); },
                  [](FaultTest& t) { return t.mesh->get_app_data() == 11111; }},
        Operation{"viewport.set_back", [](FaultTest& t) { return t.viewport->set_back(800); },
                  [](FaultTest& t) { return t.viewport->back() == 800; }},
        Operation{"viewport.render", [](FaultTest& t) { return t.viewport->render(t.world); },
                  [](FaultTest&) { return true; }},
        Operation{"viewport.clear", [](FaultTest& t) { return t.viewport->clear(); },
                  [](FaultTest&) { return true; }},
        Operation{"device.update", [](FaultTest& t) { return t.device->update(); }, [](FaultTest&) { return true; }},
        Operation{"device.execute", [](FaultTest& t) { return t.device->set_table_fog(10, 20); },
                  [](FaultTest& t) { return t.device->table_fog_end() == 20; }},
        Operation{"root.create_frame",
                  [](FaultTest& t) {
                      scene::Frame* f = nullptr;
                      // Made without a parent, so that releasing it leaves nothing behind in the
                      // world.
                      scene::Result r = t.root->create_frame(nullptr, f);
                      if (f) f->release();
                      return r;
                  },
                  [](FaultTest&) { return true; }}),
    [](const ::testing::TestParamInfo<Operation>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so
        // "frame.add_visual" becomes "frame_add_visual".
        std::string n = info.param.name;
        for (char& c : n)
            if (c == '.') c = '_';
        return n;
    });

// set_table_fog passes through all three steps, and a failure in any one has to come back as its
// result with the fog still off. Each plan is spent by the call it fails, so the next round gets
// past that step, and the last call, with no plan left, turns the fog on.
TEST_F(FaultTest, TableFogFailsAtEachOfItsSteps) {
    for (const char* step : {"device.create_execute_buffer", "device.lock_execute_buffer", "device.execute"}) {
        scene::inject_fault(step, 1, scene::err::execute_failed);
        EXPECT_EQ(device->set_table_fog(5, 50), scene::err::execute_failed) << step;
        EXPECT_FALSE(device->table_fog()) << step;
    }
    EXPECT_EQ(device->set_table_fog(5, 50), scene::ok);
    EXPECT_TRUE(device->table_fog());
}

TEST_F(FaultTest, ClearingFaultsForgetsThePlans) {
    // Planned for the very first call, so the add below could not succeed if the plan were still
    // in force.
    scene::inject_fault("frame.add_visual", 1, planned);
    scene::clear_faults();
    EXPECT_EQ(frame->add_visual(mesh), scene::ok);
}

}  // namespace
