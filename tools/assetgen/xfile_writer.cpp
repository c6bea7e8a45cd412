// Text .X files: frames, meshes with normals, texture coordinates and
// materials, and animation sets keyed by animation time.
#include <cstdio>
#include <string>

#include "model.h"

namespace assetgen {

namespace {
// Shortest fixed-point text of a value with up to six decimals ("-0" becomes "0").
std::string num(float v) {
    // The widest finite float needs a sign, 39 digits, a point and six decimals: 47 characters, 48
    // with the terminator.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The point stops the zero trimming, so 100 goes from "100.000000" to "100." and then "100",
    // keeping its own zeros. A tiny negative such as -0.0000001 ends as "-0", which the next line
    // turns into "0".
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

// The values carry no labels, so their order is the format: colour with alpha, power, specular,
// emissive. The doubled semicolon closes the last number and then the colour it belongs to.
void write_material(std::string& o, const Material& m, const std::string& ind) {
    o += ind + "Material {\n";
    o += ind + "  " + num(m.color.r) + ";" + num(m.color.g) + ";" + num(m.color.b) + ";" + num(m.alpha) + ";;\n";
    o += ind + "  " + num(m.power) + ";\n";
    o += ind + "  " + num(m.specular.r) + ";" + num(m.specular.g) + ";" + num(m.specular.b) + ";;\n";
    o += ind + "  " + num(m.emissive.r) + ";" + num(m.emissive.g) + ";" + num(m.emissive.b) + ";;\n";
    // The texture block is left out when there is no name, so an untextured material has no child
    // object.
    if (!m.texture.empty()) o += ind + "  TextureFilename {\n" + ind + "    \"" + m.texture + "\";\n" + ind + "  }\n";
    o += ind + "}\n";
}

void write_mesh(std::string& o, const Mesh& m, const std::string& ind) {
    o += ind + "Mesh " + (m.name.empty() ? std::string() : m.name + " ") + "{\n";
    o += ind + "  " + std::to_string(m.vertices.size()) + ";\n";
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vec3& v = m.vertices[i];
        // Each vector ends in its own semicolon, then a comma if another follows or a second
        // semicolon after the last: "0;0;0;," and finally "1;0;0;;".
        o += ind + "  " + num(v.x) + ";" + num(v.y) + ";" + num(v.z) + ";" + (i + 1 < m.vertices.size() ? ",\n" : ";\n");
    }
    // Used for both the positions and the normals, so normals must be stored in the same order as
    // the vertices: one index picks both. A triangle comes out as "3;0,1,2;" plus the list
    // separator.
    auto face_list = [&](const std::string& in) {
        o += in + std::to_string(m.faces.size()) + ";\n";
        for (size_t f = 0; f < m.faces.size(); ++f) {
            o += in + std::to_string(m.faces[f].size()) + ";";
            for (size_t k = 0; k < m.faces[f].size(); ++k)
                o += std::to_string(m.faces[f][k]) + (k + 1 < m.faces[f].size() ? "," : ";");
            o += f + 1 < m.faces.size() ? ",\n" : ";\n";
        }
    };
    face_list(ind + "  ");
    if (!m.normals.empty()) {
        o += ind + "  MeshNormals {\n";
        o += ind + "    " + std::to_string(m.normals.size()) + ";\n";
        for (size_t i = 0; i < m.normals.size(); ++i) {
            const Vec3& n = m.normals[i];
            o += ind + "    " + num(n.x) + ";" + num(n.y) + ";" + num(n.z) + ";" +
                 (i + 1 < m.normals.size() ? ",\n" : ";\n");
        }
        face_list(ind + "    ");
        o += ind + "  }\n";
    }
    bool textured = false;
    for (const Material& mat : m.materials) textured |= !mat.texture.empty();
    // Coordinates are written only when some material has a texture and there is exactly one pair
    // per vertex; otherwise the block is silently left out.
    if (textured && m.uvs.size() == m.vertices.size()) {
        o += ind + "  MeshTextureCoords {\n";
        o += ind + "    " + std::to_string(m.uvs.size()) + ";\n";
        for (size_t i = 0; i < m.uvs.size(); ++i)
            o += ind + "    " + num(m.uvs[i][0]) + ";" + num(m.uvs[i][1]) + ";" + (i + 1 < m.uvs.size() ? ",\n" : ";\n");
        o += ind + "  }\n";
    }
    if (!m.materials.empty()) {
        o += ind + "  MeshMaterialList {\n";
        o += ind + "    " + std::to_string(m.materials.size()) + ";\n";
        o += ind + "    " + std::to_string(m.face_material.size()) + ";\n";
        // Each entry is an index into the materials in the order they are written below, so
        // reordering one list without the other changes which material a face gets.
        for (size_t f = 0; f < m.face_material.size(); ++f)
            o += ind + "    " + std::to_string(m.face_material[f]) + (f + 1 < m.face_material.size() ? ",\n" : ";\n");
        for (const Material& mat : m.materials) write_material(o, mat, ind + "    ");
        o += ind + "  }\n";
    }
    o += ind + "}\n";
}

void write_frame(std::string& o, const Frame& f, const std::string& ind) {
    o += ind + "Frame " + f.name + " {\n";
    o += ind + "  FrameTransformMatrix {\n" + ind + "    ";
    // The sixteen values go out in array order with no transposing; the last gets ";;" to close
    // both the array and the matrix.
    for (int i = 0; i < 16; ++i) o += num(f.transform.m[size_t(i)]) + (i < 15 ? "," : ";;\n");
    o += ind + "  }\n";
    for (const Mesh& m : f.meshes) write_mesh(o, m, ind + "  ");
    // Children are nested inside the parent's braces, two spaces deeper, which is what records the
    // hierarchy.
    for (const Frame& c : f.children) write_frame(o, c, ind + "  ");
    o += ind + "}\n";
}
}  // namespace

std::string encode_xfile(const Model& model) {
    // The scanner in this tool accepts this header: "xof" first, then "txt" from the fifth
    // character of the second word.
    std::string o = "xof 0302txt 0032\n\n";
    for (const Mesh& m : model.meshes) write_mesh(o, m, "");
    for (const Frame& f : model.frames) write_frame(o, f, "");
    // The set's name decides whether animation is written at all: with an empty name the model's
    // animations are skipped.
    if (!model.animation_set.empty()) {
        o += "AnimationSet " + model.animation_set + " {\n";
        for (const Animation& a : model.animations) {
            // The braces hold a reference to a frame by name, so it must match the name given to
            // that frame above.
            o += "  Animation {\n    { " + a.frame + " }\n";
            if (!a.rotations.empty()) {
                o += "    AnimationKey {\n      0;\n      " + std::to_string(a.rotations.size()) + ";\n";
                for (size_t i = 0; i < a.rotations.size(); ++i) {
                    const Quat& q = a.rotations[i].q;
                    // Rotation keys have type 0 and four values with w first, so an unturned key
                    // at time 10 reads "10;4;1,0,0,0;;". Position keys below have type 2 and three
                    // values.
                    o += "      " + std::to_string(a.rotations[i].time) + ";4;" + num(q.w) + "," + num(q.x) + "," +
                         num(q.y) + "," + num(q.z) + ";;" + (i + 1 < a.rotations.size() ? ",\n" : ";\n");
                }
                o += "    }\n";
            }
            if (!a.positions.empty()) {
                o += "    AnimationKey {\n      2;\n      " + std::to_string(a.positions.size()) + ";\n";
                for (size_t i = 0; i < a.positions.size(); ++i) {
                    const Vec3& p = a.positions[i].p;
                    o += "      " + std::to_string(a.positions[i].time) + ";3;" + num(p.x) + "," + num(p.y) + "," +
                         num(p.z) + ";;" + (i + 1 < a.positions.size() ? ",\n" : ";\n");
                }
                o += "    }\n";
            }
            o += "  }\n";
        }
        o += "}\n";
    }
    return o;
}

}  // namespace assetgen
