// The parser of .X text files: standard templates read by their counts.
#include <cmath>
#include <cstring>
#include <map>

#include "scene/local.h"
#include "scene/xfile.h"

namespace scene::xfile {
namespace {

// Compares without regard to ASCII case. The lengths are compared first because a string_view has
// no terminating zero, and the indexing below relies on both being n long.
bool same_name(std::string_view a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

const char* describe(const Token& t) {
    switch (t.kind) {
        case TokenKind::open: return "'{'";
        case TokenKind::close: return "'}'";
        case TokenKind::semicolon: return "';'";
        case TokenKind::comma: return "','";
        case TokenKind::string: return "a string";
        case TokenKind::guid: return "a GUID";
        case TokenKind::number: return "a number";
        case TokenKind::name: return "a name";
    }
    return "a token";
}

// Frames may nest; a file that nests deeper than this is refused rather than
// allowed to exhaust the stack.
constexpr int max_depth = 100;

// A recursive-descent reader with one cursor, pos_, into the token list. Object readers start with
// the cursor on the type name and leave it just past the closing brace. A reader that returns
// false has already recorded its message, so callers pass the false straight up and parsing ends
// at the first error. The tokens, name and file are held by reference and must outlive the parser.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const std::string& name, File& file)
        : t_(tokens), name_(name), file_(file) {}

    bool run() {
        for (;;) {
            skip_separators();
            if (at_end()) return true;
            const Token& tok = t_[pos_];
            if (tok.kind != TokenKind::name) return fail_here("expected a template or a data object");
            // This word must be in lower case, while the object types compared with same_name may
            // be in any case.
            if (tok.text == "template") {
                if (!skip_template()) return false;
                continue;
            }
            if (!top_level_object()) return false;
        }
    }

private:
    const std::vector<Token>& t_;
    const std::string& name_;
    File& file_;
    size_t pos_ = 0;
    int depth_ = 0;
    // Named top-level materials, kept by value so that a mesh's material list can copy them. A
    // later material of the same name replaces the earlier one.
    std::map<std::string, Material, std::less<>> materials_;
    // Holds positions in File::meshes instead of pointers, since that vector may move its elements
    // as it grows.
    std::map<std::string, size_t, std::less<>> meshes_;

    bool at_end() const { return pos_ >= t_.size(); }
    uint32_t line() const {
        // At the end of the input the last token's line stands in, and 1 when there are no tokens,
        // so a message has a line to name.
        if (t_.empty()) return 1;
        return at_end() ? t_.back().line : t_[pos_].line;
    }
    size_t remaining() const { return t_.size() - pos_; }

    // Returns false in every case, so a reader can record the message and give up in one return
    // statement.
    bool fail(uint32_t at_line, const std::string& what) {
        detail::set_errorf("%s:%u: %s", name_.c_str(), at_line, what.c_str());
        return false;
    }
    bool fail_here(const std::string& what) {
        if (at_end()) return fail(line(), what + ", found the end of the file");
        return fail(line(), what + ", found " + describe(t_[pos_]));
    }

    // Steps over any run of separators, so "1;2;;,3" reads the same as "1 2 3". Nothing checks
    // that a separator is present; the counts and the token kinds decide where a value belongs.
    void skip_separators() {
        while (!at_end() && (t_[pos_].kind == TokenKind::semicolon || t_[pos_].kind == TokenKind::comma))
            ++pos_;
    }

    bool number(double& v, const char* what) {
        skip_separators();
        if (at_end() || t_[pos_].kind != TokenKind::number)
            return fail_here(std::string("expected ") + what);
        // The cursor moves past the number here, which is why range errors found afterwards take
        // their line from t_[pos_ - 1].
        v = t_[pos_++].number;
        return true;
    }
    bool number(float& v, const char* what) {
        double d = 0;
        if (!number(d, what)) return false;
        v = static_cast<float>(d);
        // A number such as 1e39 fits a double but not a float, and is refused here instead of
        // going into the mesh as infinity.
        if (!std::isfinite(v)) return fail(t_[pos_ - 1].line, std::string(what) + " is beyond the range of a float");
        return true;
    }
    // A count or an index: a whole number from 0 up.
    bool count(uint32_t& v, const char* what) {
        double d = 0;
        if (!number(d, what)) return false;
        // The negated comparison also catches NaN. Both limits are tested before the cast, so the
        // conversion to uint64_t is defined; 2.5 is then refused because it comes back as 2.
        if (!(d >= 0) || d > 4294967295.0 || d != static_cast<double>(static_cast<uint64_t>(d)))
            return fail(t_[pos_ - 1].line, std::string(what) + " is not a whole number from 0 up");
        v = static_cast<uint32_t>(d);
        return true;
    }
    // A count of items that take at least `tokens_each` tokens: more than the
    // file still holds is a cut file, refused before anything is allocated.
    bool item_count(uint32_t& v, const char* what, size_t tokens_each) {
        if (!count(v, what)) return false;
        // Multiplied in 64 bits to avoid wrapping. A vertex count of 1000000 with 600 tokens left
        // fails, as 3000000 is more than 600. Separators count among the remaining tokens, so
        // passing does not prove the items are there, and each one is still checked as it is read.
        if (uint64_t(v) * tokens_each > remaining())
            return fail(t_[pos_ - 1].line, std::string(what) + " is larger than the rest of the file");
        return true;
    }
    bool string(std::string& s, const char* what) {
        skip_separators();
        if (at_end() || t_[pos_].kind != TokenKind::string)
            return fail_here(std::string("expected ") + what);
        std::string_view raw = t_[pos_++].text;
        s.clear();
        for (size_t i = 0; i < raw.size(); ++i) {
            s += raw[i];
            // A doubled backslash becomes one and a lone backslash is kept, so both ways of
            // writing a path give the same name.
            if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\\') ++i;
        }
        return true;
    }
    bool color(ColorValue& c, bool alpha, const char* what) {
        // The && chain fixes the reading order and stops at the first bad number. Without alpha,
        // c.a keeps the value the caller gave it, which is 1 for a material's specular and
        // emissive colours.
        return number(c.r, what) && number(c.g, what) && number(c.b, what) &&
               (!alpha || number(c.a, what));
    }

    bool skip_template() {
        // Whatever stands between the keyword and the first '{' is passed over unread; if no brace
        // follows, skip_braces reports it.
        ++pos_;  // "template"
        while (!at_end() && t_[pos_].kind != TokenKind::open) ++pos_;
        return skip_braces("template");
    }

    // At '{': skips to the matching '}'.
    bool skip_braces(const char* what) {
        // Remembered before the scan so that an unclosed block is reported at the line where it
        // opens, not at the end of the file.
        uint32_t start = line();
        if (at_end() || t_[pos_].kind != TokenKind::open) return fail_here("expected '{'");
        // Starts at 0 because the loop meets the opening brace itself; skip_body starts at 1, its
        // brace having been read already.
        int depth = 0;
        for (; !at_end(); ++pos_) {
            if (t_[pos_].kind == TokenKind::open) ++depth;
            if (t_[pos_].kind == TokenKind::close && --depth == 0) {
                ++pos_;
                return true;
            }
        }
        return fail(start, std::string(what) + " not closed before the end of the file");
    }

    // Reads "Type [name] {" and an optional GUID; `type` and `name` are set.
    bool object_head(std::string_view& type, std::string& name) {
        // Takes the current token as the type without a check, so callers must have seen a name
        // there. The returned type is a view of the token's text, not a copy.
        type = t_[pos_++].text;
        name.clear();
        // The name is optional and a number token is accepted in its place. Without one, name is
        // left empty, which callers take as "cannot be referred to".
        if (!at_end() && (t_[pos_].kind == TokenKind::name || t_[pos_].kind == TokenKind::number))
            name = std::string(t_[pos_++].text);
        if (at_end() || t_[pos_].kind != TokenKind::open)
            return fail_here("expected '{' after " + std::string(type));
        ++pos_;
        // A GUID after the brace is passed over and not kept.
        if (!at_end() && t_[pos_].kind == TokenKind::guid) ++pos_;
        return true;
    }

    // Skips the rest of an object whose '{' was read.
    bool skip_body(std::string_view type, uint32_t start) {
        int depth = 1;
        for (; !at_end(); ++pos_) {
            if (t_[pos_].kind == TokenKind::open) ++depth;
            if (t_[pos_].kind == TokenKind::close && --depth == 0) {
                ++pos_;
                return true;
            }
        }
        return fail(start, std::string(type) + " not closed before the end of the file");
    }

    // A reference "{ Name }", "{ <GUID> }" or "{ Name <GUID> }" at '{'.
    bool reference(std::string& name) {
        ++pos_;
        name.clear();
        for (;;) {
            if (at_end()) return fail_here("expected '}' to close a reference");
            const Token& tok = t_[pos_];
            if (tok.kind == TokenKind::close) {
                ++pos_;
                return true;
            }
            // Once a name is held, a second one falls through to the error below. GUIDs are
            // ignored, and "{ }" succeeds with an empty name.
            if ((tok.kind == TokenKind::name || tok.kind == TokenKind::number) && name.empty())
                name = std::string(tok.text);
            else if (tok.kind != TokenKind::guid)
                return fail_here("unexpected token in a reference");
            ++pos_;
        }
    }

    // The children part of an object, up to its '}'. `child` is called at a
    // child object's type name, `ref` with a reference's name.
    template <class Child, class Ref>
    bool children(std::string_view type, uint32_t start, Child&& child, Ref&& ref) {
        // Both callbacks must consume what they handle, since the loop goes on from wherever they
        // leave the cursor; a child that returned true without advancing would be called again
        // endlessly.
        for (;;) {
            skip_separators();
            if (at_end()) return fail(start, std::string(type) + " not closed before the end of the file");
            const Token& tok = t_[pos_];
            if (tok.kind == TokenKind::close) {
                ++pos_;
                return true;
            }
            if (tok.kind == TokenKind::open) {
                std::string name;
                // The reference is consumed whole before ref sees its name, so an error raised by
                // ref takes its line from the token after the closing brace.
                if (!reference(name) || !ref(name)) return false;
                continue;
            }
            // Surplus values end up here: one number more than a count announced is neither a name
            // nor a brace, so the object is refused.
            if (tok.kind != TokenKind::name)
                return fail_here("unexpected value in " + std::string(type));
            if (!child()) return false;
        }
    }

    bool ignore_reference(const std::string&) { return true; }

    // A child object this parser does not need: read its head, skip its body.
    bool skip_object() {
        // Nested objects inside the skipped one need no recursion, as skip_body just counts
        // braces.
        uint32_t start = line();
        std::string_view type;
        std::string name;
        if (!object_head(type, name)) return false;
        return skip_body(type, start);
    }

    bool top_level_object() {
        std::string_view type = t_[pos_].text;
        if (same_name(type, "Mesh")) {
            size_t index;
            if (!mesh(index)) return false;
            // The mesh has already put itself into File::meshes; this list adds that it stood
            // outside any frame.
            file_.top_meshes.push_back(index);
            return true;
        }
        if (same_name(type, "Frame")) {
            // The element is added first and filled in place. The reference stays good during the
            // recursion because nested frames go into their parent's children, not into this
            // vector.
            file_.frames.emplace_back();
            return frame(file_.frames.back());
        }
        if (same_name(type, "Material")) {
            Material m;
            if (!material(m)) return false;
            // A material without a name cannot be referred to, so it is checked and then dropped.
            if (!m.name.empty()) materials_[m.name] = m;
            return true;
        }
        if (same_name(type, "AnimationSet")) {
            file_.animation_sets.emplace_back();
            return animation_set(file_.animation_sets.back());
        }
        if (same_name(type, "Animation")) {
            file_.loose_animations.emplace_back();
            return animation(file_.loose_animations.back());
        }
        return skip_object();
    }

    // Reads the mesh into a local and moves it to the file once the whole object is good. On
    // success, index is its position there. Positions and faces come first because the optional
    // sections are checked against them.
    bool mesh(size_t& index) {
        uint32_t start = line();
        std::string_view type;
        std::string name;
        if (!object_head(type, name)) return false;
        Mesh m;
        m.name = name;
        uint32_t nv, nf;
        // Three tokens per vertex, one for each coordinate; the check comes before the resize so
        // that a false count cannot ask for a huge allocation.
        if (!item_count(nv, "the vertex count", 3)) return false;
        m.positions.resize(nv);
        for (Vector& p : m.positions)
            if (!number(p.x, "a vertex coordinate") || !number(p.y, "a vertex coordinate") ||
                !number(p.z, "a vertex coordinate"))
                return false;
        // Four tokens is the least a face can take: its own vertex count and three indices.
        if (!item_count(nf, "the face count", 4)) return false;
        m.face_starts.reserve(size_t(nf) + 1);
        for (uint32_t f = 0; f < nf; ++f) {
            uint32_t n;
            if (!item_count(n, "a face's vertex count", 1)) return false;
            if (n < 3) return fail(t_[pos_ - 1].line, "face " + std::to_string(f) + " has fewer than 3 vertices");
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t v;
                if (!count(v, "a face's vertex index")) return false;
                // Checked as it is read, so each index stored in the mesh is below the vertex
                // count.
                if (v >= nv)
                    return fail(t_[pos_ - 1].line, "face " + std::to_string(f) + " uses vertex " +
                                                       std::to_string(v) + " of " + std::to_string(nv));
                m.face_indices.push_back(v);
            }
            // Each entry is the end of one face and the start of the next, after the initial 0. A
            // quad followed by a triangle gives 0, 4, 7.
            m.face_starts.push_back(uint32_t(m.face_indices.size()));
        }
        bool ok_children = children(
            "Mesh", start,
            [&] {
                std::string_view t = t_[pos_].text;
                if (same_name(t, "MeshNormals")) return mesh_normals(m);
                if (same_name(t, "MeshTextureCoords")) return mesh_uvs(m);
                if (same_name(t, "MeshVertexColors")) return mesh_colors(m);
                if (same_name(t, "MeshMaterialList")) return material_list(m);
                return skip_object();
            },
            [&](const std::string& n) { return ignore_reference(n); });
        if (!ok_children) return false;
        // Taken before the push, so it is the position the mesh is about to get. The name is also
        // recorded first, because the move may empty m.name.
        index = file_.meshes.size();
        if (!m.name.empty()) meshes_[m.name] = index;
        file_.meshes.push_back(std::move(m));
        return true;
    }

    // Must run after the faces are read, because the normals are laid out by the mesh's own
    // face_starts.
    bool mesh_normals(Mesh& m) {
        uint32_t start = line();
        std::string_view type;
        std::string name;
        if (!object_head(type, name)) return false;
        uint32_t nn, nf;
        if (!item_count(nn, "the normal count", 3)) return false;
        m.normals.resize(nn);
        for (Vector& v : m.normals)
            if (!number(v.x, "a normal") || !number(v.y, "a normal") || !number(v.z, "a normal"))
                return false;
        if (!item_count(nf, "the face normal count", 4)) return false;
        if (nf != m.face_count())
            return fail(t_[pos_ - 1].line, "the normals give " + std::to_string(nf) + " faces, the mesh has " +
                                               std::to_string(m.face_count()));
        // The same length as face_indices, so one offset finds both the vertex and the normal of a
        // corner.
        m.normal_indices.resize(m.face_indices.size());
        for (uint32_t f = 0; f < nf; ++f) {
            uint32_t n;
            if (!count(n, "a face's normal count")) return false;
            // A plain count suffices for n, since it must equal the face's corner count and
            // nothing is allocated from it. This equality also keeps the writes below inside
            // normal_indices.
            if (n != m.face_starts[f + 1] - m.face_starts[f])
                return fail(t_[pos_ - 1].line, "face " + std::to_string(f) + " has " +
                                                   std::to_string(m.face_starts[f + 1] - m.face_starts[f]) +
                                                   " vertices but " + std::to_string(n) + " normals");
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t v;
                if (!count(v, "a normal index")) return false;
                if (v >= nn) return fail(t_[pos_ - 1].line, "normal index " + std::to_string(v) + " out of range");
                // With face starts 0, 4, 7, corner 2 of face 1 goes to entry 4 + 2 = 6.
                m.normal_indices[m.face_starts[f] + k] = v;
            }
        }
        return children("MeshNormals", start, [&] { return skip_object(); },
                        [&](const std::string& n) { return ignore_reference(n); });
    }

    bool mesh_uvs(Mesh& m) {
        uint32_t start = line();
        std::string_view type;
        std::string name;
        if (!object_head(type, name)) return false;
        uint32_t n;
        if (!item_count(n, "the texture coordinate count", 2)) return false;
        if (n != m.positions.size())
            return fail(t_[pos_ - 1].line, std::to_string(n) + " texture coordinates for " +
                                               std::to_string(m.positions.size()) + " vertices");
        // Two floats per vertex: the pair of vertex 3 is at entries 6 and 7. The count was matched
        // to the vertices above, so each vertex has a pair.
        m.uvs.resize(size_t(n) * 2);
        for (float& v : m.uvs)
            if (!number(v, "a texture coordinate")) return false;
        return children("MeshTextureCoords", start, [&] { return skip_object(); },
                        [&](const std::string& r) { return ignore_reference(r); });
    }

    bool mesh_colors(Mesh& m) {
        uint32_t start = line();
        std::string_view type;
        std::string name;
        if (!object_head(type, name)) return false;
        uint32_t n;
        // Five tokens each: the vertex index, then red, green, blue and alpha.
        if (!item_count(n, "the vertex colour count", 5)) return false;
        m.vertex_colors.assign(m.positions.size(), 0);
        // The list may leave vertices out. The flag tells a vertex that was given colour 0 from
        // one that was given none; when a vertex is listed twice, the later colour stays.
        m.has_vertex_color.assign(m.positions.size(), 0);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t v;
            ColorValue c;
            if (!count(v, "a vertex colour's index") || !color(c, true, "a vertex colour")) return false;
            if (v >= m.positions.size())
                return fail(t_[pos_ - 1].line, "vertex colour for vertex " + std::to_string(v) + " out of range");
            m.vertex_colors[v] = create_color_rgba(c.r, c.g, c.b, c.a);
            m.has_vertex_color[v] = 1;
        }
        return children("MeshVertexColors", start, [&] { return skip_object(); },
                        [&](const std::string& r) { return ignore_reference(r); });
    }

    bool material_list(Mesh& m) {
        uint32_t start = line();
        std::string_view type;
        std::string name;
        if (!object_head(type, name)) return false;
        uint32_t nm, ni;
        // The material count gets no size check, as nothing is allocated from it; it limits the
        // indices below and is compared with the materials found once the children are read.
        if (!count(nm, "the material count") || !item_count(ni, "the face index count", 1)) return false;
        std::vector<uint32_t> indexes(ni);
        for (uint32_t& v : indexes) {
            if (!count(v, "a face's material index")) return false;
            // When the list announces 0 materials, any index fails here, so just an empty index
            // list passes.
            if (v >= nm) return fail(t_[pos_ - 1].line, "material index " + std::to_string(v) + " out of range");
        }
        // One index may stand for every face; a short list repeats its last index.
        size_t nf = m.face_count();
        // With 6 faces and the indices 0, 2, the faces get 0, 2, 2, 2, 2, 2. Indices beyond the
        // face count are checked but not stored.
        m.face_materials.assign(nf, indexes.empty() ? 0 : indexes.back());
        for (size_t f = 0; f < nf && f < indexes.size(); ++f) m.face_materials[f] = indexes[f];
        bool ok_children = children(
            "MeshMaterialList", start,
            [&] {
                if (!same_name(t_[pos_].text, "Material")) return skip_object();
                Material mat;
                if (!material(mat)) return false;
                // Inline materials and references are appended in file order, which is the order
                // the face indices count in.
                m.materials.push_back(std::move(mat));
                return true;
            },
            [&](const std::string& r) {
                // Only materials read earlier in the file are found. An unknown name is an error,
                // because leaving it out would shift the materials after it.
                auto it = materials_.find(r);
                if (it == materials_.end()) return fail(line(), "reference to unknown material '" + r + "'");
                m.materials.push_back(it->second);
                return true;
            });
        if (!ok_children) return false;
        // More materials than announced are accepted, but fewer would leave valid face indices
        // pointing past the end of the list.
        if (m.materials.size() < nm)
            return fail(start, "the material list names " + std::to_string(nm) + " materials but gives " +
                                   std::to_string(m.materials.size()));
        // The fill above gave each face index 0 even for an empty list; with no materials
        // announced that index has no meaning, so the faces go back to having none.
        if (nf > 0 && nm == 0) m.face_materials.clear();
        return true;
    }

    bool material(Material& mat) {
        uint32_t start = line();
        std::string_view type;
        if (!object_head(type, mat.name)) return false;
        // Eleven numbers in fixed order: face colour with alpha, power, then specular and emissive
        // colours without alpha.
        if (!color(mat.face_color, true, "the material's face colour") ||
            !number(mat.power, "the material's power") ||
            !color(mat.specular, false, "the material's specular colour") ||
            !color(mat.emissive, false, "the material's emissive colour"))
            return false;
        return children(
            "Material", start,
            [&] {
                std::string_view t = t_[pos_].text;
                if (!same_name(t, "TextureFilename")) return skip_object();
                uint32_t tstart = line();
                std::string_view tt;
                std::string tn;
                // The file name is a string inside its own nested object, which has to be closed
                // separately below. A second TextureFilename replaces the first.
                if (!object_head(tt, tn) || !string(mat.texture, "a texture file name")) return false;
                return children("TextureFilename", tstart, [&] { return skip_object(); },
                                [&](const std::string& r) { return ignore_reference(r); });
            },
            [&](const std::string& r) { return ignore_reference(r); });
    }

    bool frame(Frame& fr) {
        // One hundred levels pass and the next is refused. The failure returns leave depth_
        // raised, which has no effect because a failure ends the whole parse.
        if (++depth_ > max_depth) return fail_here("frames nested too deeply");
        uint32_t start = line();
        std::string_view type;
        if (!object_head(type, fr.name)) return false;
        bool result = children(
            "Frame", start,
            [&] {
                std::string_view t = t_[pos_].text;
                if (same_name(t, "FrameTransformMatrix")) return frame_matrix(fr.transform);
                if (same_name(t, "Mesh")) {
                    size_t index;
                    if (!mesh(index)) return false;
                    fr.meshes.push_back(index);
                    return true;
                }
                if (same_name(t, "Frame")) {
                    fr.children.emplace_back();
                    // The new child fills its own vectors while it is read, so fr.children does
                    // not grow and the reference holds until the call returns.
                    return frame(fr.children.back());
                }
                return skip_object();
            },
            [&](const std::string& r) {
                // A mesh read earlier can hang under several frames by sharing its index, and it
                // keeps its place in top_meshes if it had one. Unlike an unknown material, an
                // unknown name is passed over.
                auto it = meshes_.find(r);
                if (it != meshes_.end()) fr.meshes.push_back(it->second);
                return true;
            });
        --depth_;
        return result;
    }

    bool frame_matrix(Matrix& m) {
        uint32_t start = line();
        std::string_view type;
        std::string name;
        if (!object_head(type, name)) return false;
        // Elements are stored row by row in the order they stand. A frame without this object
        // keeps the transform it was constructed with.
        for (auto& row : m.m)
            for (float& v : row)
                if (!number(v, "a matrix element")) return false;
        return children("FrameTransformMatrix", start, [&] { return skip_object(); },
                        [&](const std::string& r) { return ignore_reference(r); });
    }

    bool animation_set(AnimationSet& set) {
        uint32_t start = line();
        std::string_view type;
        if (!object_head(type, set.name)) return false;
        return children(
            "AnimationSet", start,
            [&] {
                if (!same_name(t_[pos_].text, "Animation")) return skip_object();
                set.animations.emplace_back();
                // Keys and options go directly into the set's new element, which stays put because
                // reading one animation adds nothing to the set.
                return animation(set.animations.back());
            },
            [&](const std::string& r) { return ignore_reference(r); });
    }

    bool animation(Animation& a) {
        uint32_t start = line();
        std::string_view type;
        std::string name;
        if (!object_head(type, name)) return false;
        return children(
            "Animation", start,
            [&] {
                std::string_view t = t_[pos_].text;
                if (same_name(t, "AnimationKey")) {
                    a.key_sets.emplace_back();
                    return animation_key(a.key_sets.back());
                }
                if (same_name(t, "AnimationOptions")) return animation_options(a);
                return skip_object();
            },
            [&](const std::string& r) {
                // The first reference with a name decides the animated frame and later ones are
                // ignored. The name is not looked up here, so the frame may stand later in the
                // file or be absent.
                if (a.frame.empty()) a.frame = r;
                return true;
            });
    }

    bool animation_key(KeySet& ks) {
        uint32_t start = line();
        std::string_view type;
        std::string name;
        if (!object_head(type, name)) return false;
        uint32_t kt, nk;
        if (!count(kt, "the key type")) return false;
        if (kt > 4) return fail(t_[pos_ - 1].line, "unknown key type " + std::to_string(kt));
        // Both matrix forms are stored as type 3, while kt keeps the number from the file for the
        // error message below.
        ks.type = kt == 4 ? matrix_key : int32_t(kt);
        // Four values for a rotation, three for a scale or position, sixteen for a matrix. Each
        // key also has a time and a value count, hence the 2 added below: a position key takes at
        // least 5 tokens.
        uint32_t expected = kt == 0 ? 4 : (kt <= 2 ? 3 : 16);
        if (!item_count(nk, "the key count", 2 + expected)) return false;
        ks.keys.resize(nk);
        for (Key& k : ks.keys) {
            uint32_t n;
            if (!number(k.time, "a key time") || !count(n, "a key's value count")) return false;
            // Must come before the values are read: expected is at most 16, the size of
            // Key::values, so the loop below stays inside the array.
            if (n != expected)
                return fail(t_[pos_ - 1].line, "a key of type " + std::to_string(kt) + " has " +
                                                   std::to_string(n) + " values, not " + std::to_string(expected));
            for (uint32_t i = 0; i < n; ++i)
                if (!number(k.values[i], "a key value")) return false;
        }
        return children("AnimationKey", start, [&] { return skip_object(); },
                        [&](const std::string& r) { return ignore_reference(r); });
    }

    bool animation_options(Animation& a) {
        uint32_t start = line();
        std::string_view type;
        std::string name;
        if (!object_head(type, name)) return false;
        uint32_t open_closed, quality;
        if (!count(open_closed, "the open/closed option") || !count(quality, "the position quality"))
            return false;
        // Zero means closed and any other number open. The position quality is read to move the
        // cursor past it and is not kept.
        a.closed = open_closed == 0;
        return children("AnimationOptions", start, [&] { return skip_object(); },
                        [&](const std::string& r) { return ignore_reference(r); });
    }
};

}  // namespace

Result parse(std::string_view text, const std::string& name, File& out) {
    // Cleared before the first check, so a failed parse leaves an empty file and not the results
    // of an earlier one.
    out = File{};
    // The length test also protects the substr calls below, which throw when they start past the
    // end. Bytes 4 to 7 are the version and 8 to 11 the format; the last four of the 16 are not
    // examined.
    if (text.size() < 16 || text.substr(0, 4) != "xof ") {
        detail::set_errorf("%s:1: not a .X file (no 'xof ' header)", name.c_str());
        return err::bad_file;
    }
    std::string_view version = text.substr(4, 4), format = text.substr(8, 4);
    for (char c : version)
        if (c < '0' || c > '9') {
            detail::set_errorf("%s:1: malformed .X header version", name.c_str());
            return err::bad_file;
        }
    // Only the major part matters, so 0302 and 0303 both pass.
    if (version.substr(0, 2) != "03") {
        detail::set_errorf("%s:1: .X version %.*s is not read (only 03xx)", name.c_str(), 4, version.data());
        return err::bad_file;
    }
    if (format == "bin ") {
        detail::set_errorf("%s:1: binary .X files are not read; save the mesh as text (txt)", name.c_str());
        return err::bad_file;
    }
    if (format == "tzip" || format == "bzip") {
        detail::set_errorf("%s:1: compressed .X files are not read; save the mesh as text (txt)",
                           name.c_str());
        return err::bad_file;
    }
    if (format != "txt ") {
        detail::set_errorf("%s:1: unknown .X format '%.*s'", name.c_str(), 4, format.data());
        return err::bad_file;
    }
    std::vector<Token> tokens;
    // The tokens hold views into text, which must therefore stay alive until the parser is done.
    // The body begins on the header's line, so numbering starts at 1.
    if (Result r = tokenize(text.substr(16), 1, name, tokens); r != ok) return r;
    Parser parser(tokens, name, out);
    if (!parser.run()) {
        // Throws away whatever was read before the error, so a caller does not see half a file.
        out = File{};
        return err::bad_file;
    }
    return ok;
}

// Messages name the converted path, the one that was opened, because the same string goes on to
// parse().
Result read_file(const char* path, File& out) {
    std::string file = detail::native_path(path);
    std::vector<uint8_t> bytes;
    Result r = detail::read_whole_file(file, bytes);
    if (r == err::file_not_found) {
        detail::set_errorf("mesh file '%s' not found", file.c_str());
        return r;
    }
    if (r != ok) return r;  // the reader said why
    // The view copies nothing; bytes outlives the call, and the strings in File are copies of
    // their own. An empty file is refused by the header length test.
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file, out);
}

}  // namespace scene::xfile
