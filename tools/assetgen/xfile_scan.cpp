/*
 * Reads the text in one forward pass, turning it into tokens and walking nested objects by
 * recursion, without building a tree. The header is checked first, then each top-level word starts
 * an object. The object handler takes the values it needs from the front of a body and leaves the
 * rest to a generic walk, which calls the handler again for nested children. Counts, names and
 * triangles collect in one shared result. The first failure stores its message there and unwinds
 * through false returns, so a failed scan still carries what was gathered before it.
 */
#include "xfile_scan.h"

#include <algorithm>
#include <cstdlib>

namespace assetgen {

namespace {
struct Token {
    enum Kind { open, close, word, string, end } kind;
    std::string text;
};

// Commas and semicolons count as blanks, so "1;2;3;;," yields just the words 1, 2 and 3, and
// callers go by counts, not separators. The text is held by reference and must outlive the lexer.
// Once it is used up, further calls keep returning the end token.
class Lexer {
public:
    explicit Lexer(const std::string& t) : s_(t) {}
    Token next() {
        for (;;) {
            while (pos_ < s_.size() && (std::isspace(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == ',' || s_[pos_] == ';'))
                ++pos_;
            if (pos_ >= s_.size()) return {Token::end, ""};
            // Comments are recognised only where a token could start, so "//" inside a quoted
            // string stays part of it.
            if (s_[pos_] == '#' || (s_[pos_] == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/')) {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
                continue;
            }
            break;
        }
        char c = s_[pos_];
        if (c == '{') { ++pos_; return {Token::open, "{"}; }
        if (c == '}') { ++pos_; return {Token::close, "}"}; }
        if (c == '"') {
            size_t e = s_.find('"', pos_ + 1);
            if (e == std::string::npos) e = s_.size();
            std::string v = s_.substr(pos_ + 1, e - pos_ - 1);
            // An unclosed string runs to the end of the text; the min then holds pos_ at the size
            // instead of one past it.
            pos_ = std::min(s_.size(), e + 1);
            return {Token::string, v};
        }
        size_t b = pos_;
        while (pos_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[pos_])) && s_[pos_] != ',' &&
               s_[pos_] != ';' && s_[pos_] != '{' && s_[pos_] != '}' && s_[pos_] != '"')
            ++pos_;
        return {Token::word, s_.substr(b, pos_ - b)};
    }
    Token peek() {
        size_t save = pos_;
        Token t = next();
        pos_ = save;
        return t;
    }

private:
    const std::string& s_;
    size_t pos_ = 0;
};

bool is_number(const std::string& w) {
    if (w.empty()) return false;
    char* end = nullptr;
    // The whole word must be consumed: "1.5" passes, while "2x" stops at the x and is refused.
    std::strtod(w.c_str(), &end);
    return end && *end == '\0';
}

class Scanner {
public:
    Scanner(const std::string& text, bool keep) : lex_(text), keep_(keep) {}
    XScan run() {
        Token head = lex_.next();
        if (head.kind != Token::word || head.text != "xof") return fail("not an .X file (no \"xof\" header)");
        Token fmt = lex_.next();
        // In "0302txt" the three characters from index 4 are "txt". The length test comes first
        // because substr throws when its start lies beyond the string.
        if (fmt.text.size() < 7 || fmt.text.substr(4, 3) != "txt") return fail("not a text .X file");
        lex_.next();  // float size
        for (;;) {
            Token t = lex_.next();
            if (t.kind == Token::end) break;
            if (t.kind != Token::word) return fail("unexpected \"" + t.text + "\" at the top level");
            if (!object(t.text)) return result_;
        }
        result_.ok = true;
        return result_;
    }

private:
    XScan fail(const std::string& why) {
        result_.ok = false;
        result_.error = why;
        return result_;
    }
    bool number(double& v) {
        Token t = lex_.next();
        if (t.kind != Token::word || !is_number(t.text)) {
            fail("expected a number, found \"" + t.text + "\"");
            return false;
        }
        v = std::strtod(t.text.c_str(), nullptr);
        return true;
    }
    // After the type word: optional name, then '{'.
    bool open_body() {
        Token t = lex_.next();
        if (t.kind == Token::word) t = lex_.next();
        if (t.kind != Token::open) {
            fail("expected \"{\"");
            return false;
        }
        return true;
    }
    bool object(const std::string& type) {
        if (type == "template") {
            // The declaration is dropped token by token up to its first closing brace, its name
            // and opening brace included.
            while (true) {
                Token t = lex_.next();
                if (t.kind == Token::end) return fail("unterminated template"), false;
                if (t.kind == Token::close) return true;
            }
        }
        if (!open_body()) return false;
        if (type == "Mesh") {
            double nv, nf;
            if (!number(nv)) return false;
            std::vector<float> pos;
            // Coordinates are stored flat, vertex i at i * 3, so 8 vertices take 24 numbers.
            for (long i = 0; i < long(nv) * 3; ++i) {
                double v;
                if (!number(v)) return false;
                if (keep_) pos.push_back(static_cast<float>(v));
            }
            if (!number(nf)) return false;
            for (long f = 0; f < long(nf); ++f) {
                double n, idx;
                if (!number(n)) return false;
                if (n < 3) return fail("a face with fewer than three corners"), false;
                result_.max_face_corners = std::max(result_.max_face_corners, size_t(n));
                std::array<float, 9> tri{};
                for (long k = 0; k < long(n); ++k) {
                    if (!number(idx)) return false;
                    // This bound also protects the lookup in pos below: with 8 vertices, index 7
                    // passes and 8 fails.
                    if (idx < 0 || idx >= nv) return fail("a face index outside the vertex list"), false;
                    // Corner k fills tri[k * 3] to tri[k * 3 + 2]. A four-cornered face fills all
                    // nine floats from its first three corners; the fourth is only checked.
                    if (keep_ && k < 3)
                        for (int c = 0; c < 3; ++c) tri[size_t(k * 3 + c)] = pos[size_t(idx) * 3 + size_t(c)];
                }
                if (keep_) result_.triangles.push_back(tri);
            }
            ++result_.meshes;
            result_.faces += size_t(nf);
        } else if (type == "TextureFilename" || type == "TextureFileName") {
            Token s = lex_.next();
            if (s.kind != Token::string) return fail("texture name is not a string"), false;
            if (std::find(result_.textures.begin(), result_.textures.end(), s.text) == result_.textures.end())
                result_.textures.push_back(s.text);
        } else if (type == "AnimationSet") {
            result_.animation_set = true;
        } else if (type == "AnimationKey") {
            ++result_.animation_keys;
        }
        // Every type except a template ends here, since this walk consumes the closing brace and
        // visits children such as a mesh's materials.
        return body();
    }
    // Children and values up to the closing brace.
    bool body() {
        for (;;) {
            Token t = lex_.next();
            switch (t.kind) {
                case Token::end: return fail("missing \"}\""), false;
                case Token::close: return true;
                case Token::open: {  // a reference { Name }
                    Token r;
                    // Stopping at the end token keeps this loop finite; the next round of the
                    // outer loop meets the end again and reports the missing brace.
                    do r = lex_.next();
                    while (r.kind != Token::close && r.kind != Token::end);
                    break;
                }
                case Token::string: break;
                case Token::word:
                    if (is_number(t.text)) break;
                    if (t.text[0] == '<') break;  // GUID
                    {
                        // Peeking leaves the name and brace for object() to read. In "Frame Body
                        // {" the word after Frame is enough to treat it as a child.
                        Token n = lex_.peek();
                        if (n.kind == Token::open || n.kind == Token::word) {
                            if (!object(t.text)) return false;
                        }
                    }
                    break;
            }
        }
    }

    Lexer lex_;
    bool keep_;
    XScan result_;
};
}  // namespace

XScan scan_xfile(const std::string& text, bool keep_triangles) { return Scanner(text, keep_triangles).run(); }

}  // namespace assetgen
