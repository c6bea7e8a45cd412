// The tokenizer of .X text files.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene/local.h"
#include "scene/xfile.h"

namespace scene::xfile {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
// '>', '#' and '/' are left out: '>' counts only as the end of a GUID, and the word loop in
// tokenize tests the other two itself, because each may belong to a word.
bool is_delimiter(char c) {
    return is_space(c) || c == '{' || c == '}' || c == ';' || c == ',' || c == '"' || c == '<';
}
bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "1." or "-1." so far, and "#IND", "#QNAN", "#INF" or "#SNAN" next: the way
// some exporters print a number that is not one.
bool special_number_at(std::string_view s, size_t run_start, size_t hash) {
    // For "-1.#IND00" the run starts at 0 and the hash is at 3: the sign is skipped, the digit
    // loop stops at the dot at 2, and 2 + 1 equals the hash. The next four characters, "IND0",
    // then match on their first three.
    size_t i = run_start;
    if (i < hash && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = i;
    while (i < hash && is_digit(s[i])) ++i;
    // At least one digit is needed, and the dot must stand directly before the hash, so "1.5#INF"
    // does not match.
    if (i == digits || i + 1 != hash || s[i] != '.') return false;
    std::string_view rest = s.substr(hash + 1, 4);
    return rest.substr(0, 3) == "IND" || rest == "QNAN" || rest.substr(0, 3) == "INF" || rest == "SNAN";
}

// Decides whether a whole word is a number. The value counts only when this returns true: "12abc"
// is refused, yet leaves 12 behind.
bool parse_number(std::string_view text, double& value) {
    // tokenize lets a '#' into a word only after special_number_at has accepted it, so finding one
    // is proof enough here.
    if (text.find('#') != std::string_view::npos) {
        value = 0;  // -1.#IND00 and its kin read as 0
        return true;
    }
    std::string_view t = text;
    // from_chars takes no leading plus.
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    // Without this test from_chars would read names such as "inf" and "nan" as numbers.
    if (t.empty() || !(is_digit(t[0]) || t[0] == '-' || t[0] == '.')) return false;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars reports 1e400 and 1e-400 alike and leaves the value unset, so strtod tells them
    // apart. It needs a terminated string, hence the copy.
    if (ec == std::errc::result_out_of_range) {
        // Too small to tell from 0 reads as 0; too large is not a number at all.
        if (end != t.data() + t.size() || std::isinf(std::strtod(std::string(t).c_str(), nullptr))) return false;
        value = 0;
        return true;
    }
    return ec == std::errc() && end == t.data() + t.size();
}

}  // namespace

Result tokenize(std::string_view s, uint32_t first_line, const std::string& name,
                std::vector<Token>& out) {
    out.clear();
    uint32_t line = first_line;
    size_t i = 0, n = s.size();
    while (i < n) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (is_space(c)) {
            ++i;
            continue;
        }
        // Stops on the newline without consuming it, so that the branch above counts the line.
        if (c == '#' || (c == '/' && i + 1 < n && s[i + 1] == '/')) {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        Token t{TokenKind::name, line, 0, {}};
        switch (c) {
            case '{': t.kind = TokenKind::open; ++i; out.push_back(t); continue;
            case '}': t.kind = TokenKind::close; ++i; out.push_back(t); continue;
            case ';': t.kind = TokenKind::semicolon; ++i; out.push_back(t); continue;
            case ',': t.kind = TokenKind::comma; ++i; out.push_back(t); continue;
            default: break;
        }
        if (c == '"' || c == '<') {
            char close = c == '"' ? '"' : '>';
            size_t end = s.find(close, i + 1);
            if (end == std::string_view::npos) {
                detail::set_errorf("%s:%u: %s not closed", name.c_str(), line,
                                   c == '"' ? "string" : "GUID");
                return err::bad_file;
            }
            t.kind = c == '"' ? TokenKind::string : TokenKind::guid;
            t.text = s.substr(i + 1, end - i - 1);
            // The jump past the closing character skips these newlines, so they are counted here
            // to keep later line numbers right. The token keeps the line it began on.
            for (char k : t.text)
                if (k == '\n') ++line;
            out.push_back(t);
            i = end + 1;
            continue;
        }
        size_t start = i;
        // The first character is no delimiter and starts no comment, so each word takes at least
        // one character and the outer loop moves on.
        while (i < n && !is_delimiter(s[i])) {
            if (s[i] == '/' && i + 1 < n && s[i + 1] == '/') break;
            if (s[i] == '#') {
                // A hash that is not part of a special number ends the word, and the outer loop
                // then skips the rest of the line as a comment.
                if (!special_number_at(s, start, i)) break;
                ++i;
                while (i < n && (is_alpha(s[i]) || is_digit(s[i]))) ++i;
                continue;
            }
            ++i;
        }
        t.text = s.substr(start, i - start);
        if (parse_number(t.text, t.number)) t.kind = TokenKind::number;
        out.push_back(t);
    }
    return ok;
}

}  // namespace scene::xfile
