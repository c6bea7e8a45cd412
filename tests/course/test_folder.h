// A throw-away data folder for course tests, and small .X meshes written
// into it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "course/course.h"
#include "course/course_fixture.h"

class Test_Folder {
public:
    Test_Folder() {
        static int serial = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("kelvara_course_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~Test_Folder() { std::filesystem::remove_all(root_); }
    Test_Folder(const Test_Folder&) = delete;
    Test_Folder& operator=(const Test_Folder&) = delete;

    const std::filesystem::path& path() const { return root_; }

    // Writes `text` to the file `name` ("stunt_1/a.X"), making its folders. A
    // link of that name is replaced; a file inside a linked folder is never
    // written (it would change the generated data folder).
    void write(const std::string& name, const std::string& text) const {
        const std::filesystem::path file = root_ / name;
        for (auto p = file.parent_path(); p != root_ && p.has_relative_path(); p = p.parent_path()) {
            if (std::filesystem::is_symlink(p)) {
                ADD_FAILURE() << "test writes into a linked folder: " << name;
                return;
            }
        }
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::remove(file);
        std::ofstream out(file, std::ios::binary);
        out << text;
    }

    // Links `name` (a file or folder of the generated data folder) into this one.
    void link(const std::string& name) const {
        const std::filesystem::path target = root_ / name;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::create_symlink(Generated_Data() / name, target);
    }

    // Links every file of the generated folder `folder` into this one, except `left_out`.
    void mirror(const std::string& folder, const std::vector<std::string>& left_out = {}) const {
        std::filesystem::create_directories(root_ / folder);
        for (const auto& entry : std::filesystem::directory_iterator(Generated_Data() / folder)) {
            const std::string name = entry.path().filename().string();
            bool skip = false;
            for (const std::string& out : left_out) skip = skip || out == name;
            if (!skip) link(folder + "/" + name);
        }
    }

private:
    std::filesystem::path root_;
};

using Triangle = std::array<Block_Vertex, 3>;

// A text .X mesh of `faces` (3 or more vertices each), all wearing `texture`
// when one is named; `normal0` is given as the normal of every face's first
// vertex when set.
inline std::string Mesh_Text(const std::vector<std::vector<Block_Vertex>>& faces,
                             const char* texture = nullptr, const Block_Vertex* normal0 = nullptr) {
    std::string text = "xof 0302txt 0032\nMesh Test {\n";
    size_t vertex_count = 0;
    for (const auto& f : faces) vertex_count += f.size();
    text += std::to_string(vertex_count) + ";\n";
    char line[128];
    size_t written = 0;
    for (const auto& f : faces) {
        for (const Block_Vertex& v : f) {
            std::snprintf(line, sizeof line, "%.6f;%.6f;%.6f;%s\n", v.x, v.y, v.z,
                          ++written == vertex_count ? ";" : ",");
            text += line;
        }
    }
    text += std::to_string(faces.size()) + ";\n";
    size_t next = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        text += std::to_string(faces[i].size()) + ";";
        for (size_t k = 0; k < faces[i].size(); ++k) {
            text += std::to_string(next++) + (k + 1 == faces[i].size() ? ";" : ",");
        }
        text += i + 1 == faces.size() ? ";\n" : ",\n";
    }
    if (normal0) {
        // One normal for every corner.
        text += "MeshNormals {\n1;\n";
        std::snprintf(line, sizeof line, "%.6f;%.6f;%.6f;;\n", normal0->x, normal0->y, normal0->z);
        text += line;
        text += std::to_string(faces.size()) + ";\n";
        for (size_t i = 0; i < faces.size(); ++i) {
            text += std::to_string(faces[i].size()) + ";";
            for (size_t k = 0; k < faces[i].size(); ++k) text += k + 1 == faces[i].size() ? "0;" : "0,";
            text += i + 1 == faces.size() ? ";\n" : ",\n";
        }
        text += "}\n";
    }
    if (texture) {
        text += "MeshMaterialList {\n1;\n1;\n0;;\nMaterial {\n1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n"
                "0.0;0.0;0.0;;\nTextureFilename {\n\"";
        text += texture;
        text += "\";\n}\n}\n}\n";
    }
    text += "}\n";
    return text;
}

// `count` small triangles in a row along x, at height y.
inline std::string Row_Of_Triangles(int count, float y = 0.0f, const char* texture = nullptr) {
    std::vector<std::vector<Block_Vertex>> faces;
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(i);
        faces.push_back({{x, y, 0}, {x + 1, y, 0}, {x, y, 1}});
    }
    return Mesh_Text(faces, texture);
}
