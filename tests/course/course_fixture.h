// A scene to build courses into: a root for the loaders, a scene root frame
// and a camera, with the generated data folder (or a test folder) as the
// working directory.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "course/course.h"
#include "course/course_workshop.h"
#include "dynamics/dynamics.h"
#include "images/images.h"
#include "menu/menu.h"
#include "shell/display_setup.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

inline const std::filesystem::path& Generated_Data() {
    static const std::filesystem::path folder = std::filesystem::path(KELVARA_BINARY_DIR) / "data";
    return folder;
}

class Course_Scene : public ::testing::Test {
protected:
    // Runs in `folder` (the generated data folder unless a test says otherwise).
    void Enter(const std::filesystem::path& folder) { ASSERT_EQ(chdir(folder.c_str()), 0) << folder; }

    void SetUp() override {
        previous_folder = std::filesystem::current_path();
        Enter(Generated_Data());
        workshop = std::make_unique<Course_Workshop>();
        ASSERT_TRUE(workshop->Ready()) << scene::last_error();
        root = workshop->Root();
        scene_root = workshop->Scene_Root();
        camera = workshop->Camera();
        Reset_Course_Tables();
        Reset_Racer_State();
        Reset_Failure_Record();
        Reset_Menu_State();
        Game_Options.detail_level = 2;
        Game_Options.racer_count = 1;
        Game_Options.view_distance = 2;
        Game_Options.software_3d = 0;
        Game_Options.fog_level = 0;
        Racer_Kind = 0;
        Dark_Course = 0;
        Sky_Model_Active = 0;
        Alpha_Blend = 1;
        Game_Mode = MODE_MENU;
    }

    void TearDown() override {
        workshop.reset();
        std::filesystem::current_path(previous_folder);
    }

    std::unique_ptr<Course_Workshop> workshop;
    scene::Root* root = nullptr;
    scene::Frame* scene_root = nullptr;
    scene::Frame* camera = nullptr;
    std::filesystem::path previous_folder;
};
