// Recorded paths (".vue"): a header line of 4 tokens, then one line of 11
// tokens per point: a label, the first point (p, q, r), the second point
// (p2, q2, r2) and four more values the game does not use. r is vertical.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/data.h"

namespace {

constexpr int HEADER_TOKENS = 4;
constexpr int LINE_TOKENS = 11;
constexpr int DEMO_SKIPPED_LINES = 10;      // the demo run's first lines are its run-up
constexpr int DEMO_RAISED_LAST_LINE = 139;  // lines 10-139 lie 100 units too low in the file
constexpr double DEMO_RAISE = 100.0;        // world units
constexpr double EYE_DROP = 2.0;            // world units between the recorded point and the racer's y

enum class Token { ok, end, too_long };

// Reads white-space separated tokens the way fscanf's "%s" does. `hit_end`
// records that the end of the file was met, even when it ended a token.
struct Token_Reader {
    FILE* file;
    bool hit_end = false;

    Token next(char (&out)[PATH_TOKEN_MAX + 1]) {
        int c = std::getc(file);
        while (c != EOF && std::isspace(c)) c = std::getc(file);
        if (c == EOF) {
            hit_end = true;
            return Token::end;
        }
        int length = 0;
        while (c != EOF && !std::isspace(c)) {
            if (length == PATH_TOKEN_MAX) return Token::too_long;
            out[length++] = static_cast<char>(c);
            c = std::getc(file);
        }
        out[length] = '\0';
        if (c == EOF) {
            hit_end = true;
        } else {
            std::ungetc(c, file);
        }
        return Token::ok;
    }
};

int Read_Path(const char* name, int32_t& count, Path_Point* points, int32_t capacity,
              bool demo) {
    count = 0;
    const std::string path = Game_Path(name);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "kelvara: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return 0;
    }

    Token_Reader reader{file};
    char token[PATH_TOKEN_MAX + 1];
    for (int i = 0; i < HEADER_TOKENS; ++i) {
        if (reader.next(token) == Token::too_long) {
            std::fprintf(stderr, "kelvara: %s: header token longer than %d characters\n",
                         path.c_str(), PATH_TOKEN_MAX);
            std::fclose(file);
            return 0;
        }
    }

    for (int line = 0;; ++line) {
        double value[LINE_TOKENS] = {};
        bool complete = true;
        int tokens = 0;
        for (int i = 0; i < LINE_TOKENS && complete; ++i) {
            switch (reader.next(token)) {
                case Token::ok:
                    value[i] = std::atof(token);
                    ++tokens;
                    // The two points must be numbers a racer can stand on: a
                    // "nan" or a value past the double range has no heading.
                    if (i >= 1 && i <= 6 && !std::isfinite(value[i])) {
                        std::fprintf(stderr, "kelvara: %s: point line %d: '%s' is not a finite number\n",
                                     path.c_str(), line, token);
                        std::fclose(file);
                        return 0;
                    }
                    break;
                case Token::end: complete = false; break;
                case Token::too_long:
                    std::fprintf(stderr,
                                 "kelvara: %s: point line %d has a token longer than %d "
                                 "characters\n",
                                 path.c_str(), line, PATH_TOKEN_MAX);
                    std::fclose(file);
                    return 0;
            }
        }
        // A line that the end of the file cut, even only its line break, is not used.
        if (!complete || reader.hit_end) {
            if (tokens > 0) {
                std::fprintf(stderr, "kelvara: %s: point line %d is cut short by the end of the file; it is not used\n",
                             path.c_str(), line);
            }
            break;
        }
        if (demo && line < DEMO_SKIPPED_LINES) continue;
        if (count >= capacity) {
            std::fprintf(stderr, "kelvara: %s: more than %d points; the rest is ignored\n",
                         path.c_str(), capacity);
            break;
        }

        const double p = value[1], q = value[2], r = value[3];
        const double p2 = value[4], q2 = value[5], r2 = value[6];
        Path_Point& point = points[count];
        point.heading = Path_Heading(p, q, p2, q2);
        point.pitch = Path_Pitch(p, q, r, p2, q2, r2);
        const double raise = demo && line <= DEMO_RAISED_LAST_LINE ? DEMO_RAISE : 0.0;
        point.x = p;
        point.y = r + raise - EYE_DROP;
        point.z = q;
        count += 1;
    }
    std::fclose(file);
    return 1;
}

}  // namespace

int32_t Path_Heading(double p, double q, double p2, double q2) {
    const double dx = p2 - p;
    const double dz = q2 - q;
    double a = std::atan2(dx, dz);
    if (a < 0) a = FULL_TURN_RADIANS + a;
    int32_t h = static_cast<int32_t>(a * ANGLE_UNITS_PER_RADIAN + 0.5);
    if (h != 0) h = 4096 - h;
    // The recorded files measure from the second axis, the game from the first.
    h += 1024;
    if (h >= 4096) h -= 4096;
    return h;
}

int32_t Path_Pitch(double p, double q, double r, double p2, double q2, double r2) {
    const double dx = p2 - p;
    const double dz = q2 - q;
    const double dy = r2 - r;
    const double d = std::sqrt(dx * dx + dz * dz);
    double b = std::atan2(dy, d);
    if (b < 0) b = FULL_TURN_RADIANS + b;
    int32_t v = static_cast<int32_t>(b * ANGLE_UNITS_PER_RADIAN + 0.5);
    if (v != 0) v = 4096 - v;
    return v;
}

int Read_View_Path(const char* name, int32_t& count, Path_Point* points, int32_t capacity) {
    return Read_Path(name, count, points, capacity, false);
}

int Read_Demo_Path(const char* name, int32_t& count, Path_Point* points, int32_t capacity) {
    return Read_Path(name, count, points, capacity, true);
}
