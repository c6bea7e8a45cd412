// The reader of text .X mesh files: what a file holds, as plain data.
//
// Meshes, frames with their transforms, materials with texture names and
// animation sets, read by the counts each standard template gives. Between
// values ',' and ';' are interchangeable and optional, which covers the
// separator habits of the exporters; comments (// and #) may stand anywhere;
// unknown objects are skipped whole. Binary and compressed files are refused.
// A malformed file is bad_file, with the file name and line in last_error().
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/math.h"
#include "scene/result.h"

namespace scene::xfile {

struct Material {
    std::string name;
    ColorValue face_color{1, 1, 1, 1};
    float power = 0;
    ColorValue specular{0, 0, 0, 1};
    ColorValue emissive{0, 0, 0, 1};
    std::string texture;  // empty when the material has no texture
};

struct Mesh {
    std::string name;
    std::vector<Vector> positions;
    // Face f uses face_indices[face_starts[f] .. face_starts[f + 1]).
    std::vector<uint32_t> face_starts{0};
    std::vector<uint32_t> face_indices;
    std::vector<Vector> normals;
    std::vector<uint32_t> normal_indices;  // parallel to face_indices, when normals exist
    std::vector<float> uvs;                // u, v per vertex, or empty
    std::vector<Color> vertex_colors;      // per vertex, or empty
    std::vector<uint8_t> has_vertex_color; // per vertex, or empty
    std::vector<uint32_t> face_materials;  // per face, or empty without a material list
    std::vector<Material> materials;

    size_t face_count() const { return face_starts.size() - 1; }
};

struct Frame {
    std::string name;
    Matrix transform;
    std::vector<size_t> meshes;  // into File::meshes
    std::vector<Frame> children;
};

enum KeyType : int32_t { rotation_key = 0, scale_key = 1, position_key = 2, matrix_key = 3 };

struct Key {
    float time = 0;
    float values[16] = {};
};

struct KeySet {
    int32_t type = rotation_key;  // 4 (a second matrix form) is read as 3
    std::vector<Key> keys;
};

struct Animation {
    std::string frame;  // the name of the animated frame
    std::vector<KeySet> key_sets;
    bool closed = false;  // AnimationOptions: a closed animation repeats
};

struct AnimationSet {
    std::string name;
    std::vector<Animation> animations;
};

struct File {
    std::vector<Mesh> meshes;             // every mesh, in file order
    std::vector<size_t> top_meshes;       // meshes outside any frame
    std::vector<Frame> frames;            // top-level frames
    std::vector<AnimationSet> animation_sets;
    std::vector<Animation> loose_animations;  // animations outside any set
};

// Reads a whole .X text held in memory; `name` is used in messages.
Result parse(std::string_view text, const std::string& name, File& out);

// Reads a .X file ('\' in the path is read as '/'); a missing file is
// file_not_found with a message.
Result read_file(const char* path, File& out);

// --- the tokenizer (exposed for its tests) -----------------------------------

enum class TokenKind : uint8_t { name, number, string, guid, open, close, semicolon, comma };

struct Token {
    TokenKind kind;
    uint32_t line;
    double number;          // numbers
    std::string_view text;  // names and strings (the string without its quotes)
};

// Splits the text after the 16-byte header into tokens. A string or GUID
// left open is bad_file with a message.
Result tokenize(std::string_view body, uint32_t first_line, const std::string& name,
                std::vector<Token>& out);

}  // namespace scene::xfile
