// kelvara-assets --check DIR: every file the game opens is present, readable in
// its format and inside the limits the game enforces.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "catalogue.h"
#include "course_check.h"
#include "generate.h"
#include "sounds.h"
#include "xfile_scan.h"

namespace assetgen {

namespace {
namespace fs = std::filesystem;

// The ground plane footprint of a course's GROUND faces, for "is there ground
// under this point" (the builder fails where there is none).
class GroundMap {
public:
    // Each triangle is nine floats, x, y and z of three corners, and y is ignored here. Its index
    // goes into each 250-unit cell that its bounding box touches, so covers() needs to look in
    // just one cell. A triangle with x from 240 to 510 is entered in columns 0, 1 and 2.
    explicit GroundMap(std::vector<std::array<float, 9>> tris) : tris_(std::move(tris)) {
        for (uint32_t i = 0; i < tris_.size(); ++i) {
            const auto& t = tris_[i];
            int x0 = cell(std::min({t[0], t[3], t[6]})), x1 = cell(std::max({t[0], t[3], t[6]}));
            int z0 = cell(std::min({t[2], t[5], t[8]})), z1 = cell(std::max({t[2], t[5], t[8]}));
            for (int x = x0; x <= x1; ++x)
                for (int z = z0; z <= z1; ++z) grid_[key(x, z)].push_back(i);
        }
    }
    // A point is outside when it lies on different sides of different edges; testing for mixed
    // signs makes the corner order irrelevant. For corners (0,0), (10,0), (0,10), the point (2,2)
    // gives 20, 60 and 20 and is covered, while (9,9) gives 90, -80 and 90 and is not. The small
    // tolerance counts points on a shared edge as covered.
    bool covers(double x, double z) const {
        auto it = grid_.find(key(cell(x), cell(z)));
        if (it == grid_.end()) return false;
        for (uint32_t i : it->second) {
            const auto& t = tris_[i];
            double d1 = side(x, z, t[0], t[2], t[3], t[5]), d2 = side(x, z, t[3], t[5], t[6], t[8]),
                   d3 = side(x, z, t[6], t[8], t[0], t[2]);
            bool neg = d1 < -1e-6 || d2 < -1e-6 || d3 < -1e-6, pos = d1 > 1e-6 || d2 > 1e-6 || d3 > 1e-6;
            if (!(neg && pos)) return true;
        }
        return false;
    }

private:
    // Rounds down, not towards zero, so -100 falls in cell -1 and cell 0 is not twice as wide as
    // the others.
    static int cell(double v) { return static_cast<int>(std::floor(v / 250.0)); }
    // z passes through an unsigned type so that a negative value cannot spill its sign into the
    // upper half, which holds x.
    static int64_t key(int x, int z) { return (int64_t(x) << 32) ^ uint32_t(z); }
    // Twice the signed area of the triangle made by the edge and the point: zero on the line, with
    // opposite signs on its two sides.
    static double side(double px, double pz, double ax, double az, double bx, double bz) {
        return (bx - ax) * (pz - az) - (bz - az) * (px - ax);
    }
    std::vector<std::array<float, 9>> tris_;
    std::unordered_map<int64_t, std::vector<uint32_t>> grid_;
};

// Reports problems and carries on, so one run lists as much as possible. The count only grows, and
// a file that cannot be loaded is reported once by load() and then left by its check. The texture
// sets gather names across the mesh calls, which is why the total is read after the last mesh.
class Checker {
public:
    explicit Checker(fs::path dir) : dir_(std::move(dir)) {}
    int problems() const { return problems_; }

    void problem(const std::string& file, const std::string& what) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
        ++problems_;
    }
    bool load(const std::string& file, Bytes& data) {
        // A path that exists but cannot be read, such as a folder, gets its own wording.
        if (!read_file(dir_ / file, data)) {
            problem(file, fs::exists(dir_ / file) ? "not a readable file" : "missing");
            return false;
        }
        return true;
    }
    bool exists(const std::string& file) const { return fs::is_regular_file(dir_ / file); }

    void palette(const std::string& f) {
        Bytes d;
        if (load(f, d) && d.size() != 776) problem(f, "race palette is " + std::to_string(d.size()) + " bytes, not 776");
    }

    void wav(const std::string& f) {
        Bytes d;
        if (!load(f, d)) return;
        if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4)) {
            problem(f, "not a WAV file with a 44-byte header");
            return;
        }
        // Fields are read at fixed offsets, so just the plain 44-byte header layout passes. An
        // extra chunk before or after the samples makes the length test below fail. One second of
        // 16-bit mono at 22050 Hz has block size 2, data length 44100 and a file size of 44144.
        unsigned channels = read_u16(d, 22), block = read_u16(d, 32), bits = read_u16(d, 34);
        uint32_t rate = read_u32(d, 24), length = read_u32(d, 40);
        if (read_u16(d, 20) != 1) problem(f, "not PCM");
        if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || block != channels * bits / 8)
            problem(f, "unusable sample format");
        if (rate < 4000 || rate > 48000) problem(f, "sample rate " + std::to_string(rate));
        if (length == 0 || 44 + size_t(length) != d.size()) problem(f, "data length does not match the file");
    }

    void menu_bitmap(const std::string& f) {
        Bytes d;
        if (!load(f, d)) return;
        // The size is 14 + 40 header bytes, 1024 for the colour table and 640 x 480 pixels.
        // Testing it first also makes the fixed-offset reads below stay inside the data.
        if (d.size() != 308278 || d[0] != 'B' || d[1] != 'M') {
            problem(f, "not a 640x480 8-bit bitmap of 308278 bytes");
            return;
        }
        if (read_u32(d, 18) != 640 || read_u32(d, 22) != 480 || read_u16(d, 28) != 8)
            problem(f, "bitmap header is not 640 x 480 (top row first), 8 bits");
    }

    // Layout: a 768-byte palette block, a 16-bit image count, then the images. Each image is a
    // zero byte, 16-bit width and height, and run codes that must cover width times height pixels
    // exactly. The byte limit applies to everything after the palette block, including the count.
    void sprite_bank(const std::string& f, size_t min_images, size_t max_bytes) {
        Bytes d;
        if (!load(f, d)) return;
        if (d.size() < 770) {
            problem(f, "sprite bank shorter than its palette block");
            return;
        }
        if (d.size() - 768 > max_bytes)
            problem(f, std::to_string(d.size() - 768) + " bytes after the palette block, more than " +
                           std::to_string(max_bytes));
        size_t n = read_u16(d, 768), p = 770;
        if (n < min_images) problem(f, std::to_string(n) + " images, fewer than " + std::to_string(min_images));
        for (size_t i = 0; i < n; ++i) {
            // Without a separator at the expected place the position can no longer be relied on,
            // so the rest of the bank is not examined.
            if (p + 5 > d.size() || d[p] != 0) {
                problem(f, "image " + std::to_string(i) + " does not start with a separator");
                return;
            }
            size_t w = read_u16(d, p + 1), h = read_u16(d, p + 3), need = w * h, got = 0;
            p += 5;
            while (got < need) {
                if (p >= d.size()) {
                    problem(f, "image " + std::to_string(i) + " runs past the end of the file");
                    return;
                }
                uint8_t b = d[p];
                size_t count, size;
                // Zero is the separator between images and never a run code, so meeting it here
                // means that the pixels ran out early.
                if (b == 0) {
                    problem(f, "image " + std::to_string(i) + " ends before its pixels are covered");
                    return;
                }
                // Three kinds of code: 1 is a long run with a 16-bit count, four bytes in total; 2
                // to 205 is a run of that many pixels in two bytes; 206 to 255 is followed by 1 to
                // 50 single pixels. An image of 100 pixels could be code 60 with its value, then
                // 245 with 40 pixels, using 43 bytes.
                if (b == 1) {
                    if (p + 4 > d.size()) break;
                    count = d[p + 1] | (d[p + 2] << 8);
                    size = 4;
                } else if (b <= 205) {
                    count = b;
                    size = 2;
                } else {
                    count = b - 205u;
                    size = 1 + count;
                }
                // A long run with count 0 adds no pixels, but the position still moves on, so the
                // loop cannot hang.
                got += count;
                p += size;
            }
            if (got != need) problem(f, "image " + std::to_string(i) + " covers more pixels than its size");
        }
    }

    void targa(const std::string& f, int w, int h) {
        Bytes d;
        if (!load(f, d)) return;
        // An 18-byte header and two bytes a pixel, so 640 x 480 needs exactly 614418 bytes. A
        // trailing footer is refused as well.
        size_t want = 18 + size_t(w) * h * 2;
        if (d.size() != want) {
            problem(f, "targa is " + std::to_string(d.size()) + " bytes, not " + std::to_string(want));
            return;
        }
        // No id field, no colour map and type 2, which is uncompressed true colour. Any id or map
        // would shift the pixels away from offset 18.
        if (d[0] != 0 || d[1] != 0 || d[2] != 2 || read_u16(d, 12) != unsigned(w) || read_u16(d, 14) != unsigned(h) ||
            d[16] != 16)
            problem(f, "targa header is not " + std::to_string(w) + " x " + std::to_string(h) + " 16-bit uncompressed");
    }

    void texture(const std::string& f) {
        Bytes d;
        if (!load(f, d)) return;
        if (f.size() > 4 && f.substr(f.size() - 4) == ".ppm") {
            // The text header fits in the first 64 bytes, so the pixels are not copied. A comment
            // in the header would make the number reads fail and the file be reported.
            std::istringstream in(std::string(d.begin(), d.begin() + std::min<size_t>(d.size(), 64)));
            std::string magic;
            int w = 0, h = 0, max = 0;
            in >> magic >> w >> h >> max;
            if (magic != "P6" || w <= 0 || h <= 0 || max != 255 || d.size() < size_t(w) * h * 3)
                problem(f, "not a binary 8-bit PPM");
            return;
        }
        if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') {
            problem(f, "not a bitmap");
            return;
        }
        // The height is signed because a negative value marks a bitmap stored top row first. Both
        // signs are accepted and just zero is refused.
        int w = static_cast<int32_t>(read_u32(d, 18)), h = static_cast<int32_t>(read_u32(d, 22));
        unsigned bits = read_u16(d, 28);
        if (w <= 0 || h == 0 || (bits != 8 && bits != 24) || read_u32(d, 30) != 0) {
            problem(f, "texture bitmap is not uncompressed 8- or 24-bit");
            return;
        }
        // Rows are rounded up to 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored in 16.
        // The file may be longer than header and rows together, but not shorter.
        size_t stride = (size_t(w) * bits / 8 + 3) & ~size_t(3);
        if (read_u32(d, 10) + stride * size_t(std::abs(h)) > d.size()) problem(f, "texture bitmap is truncated");
    }

    // A mesh file and the rules of the group that loads it. Ground and jump
    // faces must have an area on the ground plane; wall faces must not lie flat.
    enum class Group { other, ground, jumps, walls };
    // The defaults describe a plain textured mesh without a face limit; callers name just the
    // fields that differ.
    struct Rules {
        size_t limit = 0;  // faces at most (0: no limit)
        bool textures = true;
        bool sky = false;
        bool animated = false;
        Group group = Group::other;
    };
    // With a triangle vector given, the faces are appended to it, so several ground files can
    // build up one footprint. An unreadable file adds nothing.
    void mesh(const std::string& f, const Rules& r, std::vector<std::array<float, 9>>* triangles = nullptr) {
        Bytes d;
        if (!load(f, d)) return;
        // Corner positions are asked for only when a group rule or the caller needs them.
        bool geometry = r.group != Group::other || triangles;
        XScan s = scan_xfile(std::string(d.begin(), d.end()), geometry);
        if (!s.ok) {
            problem(f, "unreadable .X: " + s.error);
            return;
        }
        if (s.faces == 0) problem(f, "no faces");
        if (r.limit && s.faces > r.limit)
            problem(f, std::to_string(s.faces) + " faces, more than the " + std::to_string(r.limit) + " allowed");
        if (r.animated && (!s.animation_set || s.animation_keys == 0)) problem(f, "no animation set");
        if (!r.textures && !s.textures.empty()) problem(f, "names textures, but is loaded without a texture callback");
        size_t flat = 0, level = 0;
        for (const auto& t : s.triangles) {
            // Twice the area of the face seen from above, using just x and z. A vertical face
            // projects to a line and gives 0 whatever its height.
            double area = (t[3] - t[0]) * (t[8] - t[2]) - (t[6] - t[0]) * (t[5] - t[2]);
            if ((r.group == Group::ground || r.group == Group::jumps) && std::fabs(area) < 1e-4) ++flat;
            // Heights are compared exactly, so a wall face that is merely close to level still
            // passes.
            if (r.group == Group::walls && t[1] == t[4] && t[4] == t[7]) ++level;
        }
        if (flat) problem(f, std::to_string(flat) + " faces with no area on the ground plane (vertical or degenerate)");
        if (level) problem(f, std::to_string(level) + " wall faces lying level (all three corners at one height)");
        if (triangles) triangles->insert(triangles->end(), s.triangles.begin(), s.triangles.end());
        for (const std::string& t : s.textures) {
            // The name is cut at its first dot and given the ending its loader uses: pine_1.ppm in
            // an ordinary mesh is looked up as pine_1.bmp, and sky meshes look for .ppm. Courses
            // share the one texture folder in stunt_1.
            std::string stem = t.substr(0, t.find('.'));
            std::string path = "stunt_1/textures/" + stem + (r.sky ? ".ppm" : ".bmp");
            texture_names_.insert(stem);
            // A missing texture is reported for each mesh that names it, while an existing one has
            // its contents checked once.
            if (!exists(path)) problem(f, "names the texture " + t + " but " + path + " is missing");
            else if (!checked_.count(path)) {
                checked_.insert(path);
                texture(path);
            }
        }
    }

    // Path file: the (x, z) of every point line.
    std::vector<std::pair<double, double>> path(const std::string& f, size_t capacity) {
        std::vector<std::pair<double, double>> points;
        Bytes d;
        if (!load(f, d)) return points;
        std::string text(d.begin(), d.end());
        // An empty path file fails here too, unlike an empty placement file, which is accepted.
        if (text.empty() || text.back() != '\n') problem(f, "does not end with a line break");
        std::istringstream in(text);
        std::string line;
        size_t lines = 0;
        bool first = true;
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            std::vector<std::string> tok;
            for (std::string t; ls >> t;) {
                if (t.size() > 49) problem(f, "a token longer than 49 characters");
                tok.push_back(t);
            }
            if (tok.empty()) continue;
            // The first line that is not blank is a header and not a point, so it is left out of
            // both the result and the count.
            if (first) {
                if (tok.size() != 4) problem(f, "first line does not have 4 tokens");
                first = false;
                continue;
            }
            // Reading stops at a malformed line, and the caller gets the points before it. The two
            // count checks at the end are then skipped.
            if (tok.size() != 11) {
                problem(f, "point line " + std::to_string(lines) + " does not have 11 tokens");
                return points;
            }
            // The second and third tokens are x and z. atof turns text that is not a number into 0
            // without an error, so such a point shows up at most as one without ground.
            points.emplace_back(std::atof(tok[1].c_str()), std::atof(tok[2].c_str()));
            ++lines;
        }
        if (lines == 0) problem(f, "no points");
        if (lines > capacity) problem(f, std::to_string(lines) + " points, more than " + std::to_string(capacity));
        return points;
    }

    // Placement file: the (x, z) of every entry.
    std::vector<std::pair<double, double>> placement(const std::string& f, size_t tokens_per_entry) {
        std::vector<std::pair<double, double>> entries;
        Bytes d;
        if (!load(f, d)) return entries;
        std::string text(d.begin(), d.end());
        if (!text.empty() && text.back() != '\n') problem(f, "the last entry has no line break after it");
        std::istringstream in(text);
        std::vector<std::string> tok;
        // Entries are split by token count and not by line. With four tokens an entry, nine tokens
        // give two entries and one report of an incomplete one.
        for (std::string t; in >> t;) {
            if (t.size() > 11) problem(f, "a token longer than 11 characters");
            tok.push_back(t);
        }
        if (tok.size() % tokens_per_entry) problem(f, "an incomplete entry");
        // x is the first token of an entry and z the third. atoi drops any fraction, so positions
        // are tested as whole numbers.
        for (size_t i = 0; i + tokens_per_entry <= tok.size(); i += tokens_per_entry)
            entries.emplace_back(std::atoi(tok[i].c_str()), std::atoi(tok[i + 2].c_str()));
        return entries;
    }

    size_t distinct_textures() const { return texture_names_.size(); }

private:
    fs::path dir_;
    int problems_ = 0;
    std::set<std::string> texture_names_, checked_;
};
}  // namespace

// Returns the number of problems, 0 when nothing was found, and a single problem when the folder
// itself is missing. Single files come first, then each course with its ground, then the limits
// that span courses, and last the courses as built.
int check_folder(const fs::path& dir) {
    if (!fs::is_directory(dir)) {
        std::fprintf(stderr, "%s: not a folder\n", dir.c_str());
        return 1;
    }
    Checker c(dir);
    // start-up
    c.palette("stunt_1/xs_sr1.col");
    for (const SoundFile& s : sound_files()) c.wav(s.path);
    for (const char* font : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"})
        if (!c.exists(font)) c.problem(font, "missing");
    // menu
    for (const char* f : {"menu/menu_1.bmp", "menu/help.bmp", "menu/so.bmp"}) c.menu_bitmap(f);
    c.sprite_bank("menu/menu_1.dpx", 180, 400000);
    c.sprite_bank("menu/so.dpx", 32, 200000);
    for (const char* f : {"menu/sc.tga", "menu/sv.tga"}) c.targa(f, 640, 480);
    for (const char* f : {"menu/sc_512.tga", "menu/sv_512.tga"}) c.targa(f, 512, 384);
    using Rules = Checker::Rules;
    using Group = Checker::Group;
    c.mesh("menu/arrow.X", Rules{.animated = true});
    static const struct {
        const char* stem;
        int w, h;
    } racer_pictures[3] = {{"sk2_", 192, 154}, {"sb2_", 180, 160}, {"sm2_", 190, 170}};
    for (const auto& r : racer_pictures)
        for (int i = 0; i < 16; ++i) {
            char name[64];
            // Sixteen pictures per kind, numbered with four digits: sk2_0000.tga to sk2_0015.tga
            // for the first.
            std::snprintf(name, sizeof name, "stunt_1/textures/%s%04d.tga", r.stem, i);
            c.targa(name, r.w, r.h);
        }
    // loading, border, panorama and after-race pictures
    for (const char* f : {"stunt_1/st1.tga", "tunnel_1/tn1.tga", "speed_1/sp1.tga", "slalom_1/gt1.tga", "stunt_2/st2.tga",
                          "stunt_1/sr1_brdr.tga", "speed_1/sp1_brdr.tga", "stunt_2/sr2_brdr.tga", "slalom_1/sl1_brdr.tga",
                          "tunnel_1/tu1_brdr.tga", "stunt_1/govr_i87.tga", "stunt_1/3dga_3b.tga", "stunt_1/1st.tga",
                          "stunt_1/2nd.tga", "stunt_1/3rd.tga", "stunt_1/4th.tga", "stunt_1/5th.tga"})
        c.targa(f, 640, 480);
    for (const char* f : {"stunt_1/st1_512.tga", "stunt_1/sr1brdr2.tga", "speed_1/sp1brdr2.tga", "stunt_2/sr2brdr2.tga",
                          "slalom_1/sl1brdr2.tga", "tunnel_1/tu1brdr2.tga", "stunt_1/govr_512.tga",
                          "stunt_1/3dga_3c.tga", "stunt_1/1st_512.tga", "stunt_1/2nd_512.tga"})
        c.targa(f, 512, 384);
    for (const char* f : {"stunt_1/s166_3ds.tga", "stunt_1/bgn_1.tga", "stunt_2/s166_3ds.tga", "slalom_1/s166_3ds.tga",
                          "tunnel_1/s166_3ds.tga", "speed_1/sp1_bg.tga"})
        c.targa(f, 2560, 350);
    // courses
    for (const CourseInfo& k : courses()) {
        std::vector<std::array<float, 9>> ground;
        // Only these meshes feed the footprint, so a jump or wall does not count as ground under a
        // point.
        for (const std::string& f : k.ground) c.mesh(f, Rules{.limit = 1500, .group = Group::ground}, &ground);
        for (const std::string& f : k.collision) c.mesh(f, Rules{.limit = 1500, .group = Group::walls});
        for (const auto* group : {&k.gouraud, &k.unlit, &k.water})
            for (const std::string& f : *group) c.mesh(f, Rules{.limit = 1500});
        for (const std::string& f : k.jumps) c.mesh(f, Rules{.limit = 1500, .textures = false, .group = Group::jumps});
        for (const std::string& f : k.zones) c.mesh(f, Rules{.limit = 1500, .textures = false});
        for (const std::string& f : k.gate_blocks) c.mesh(f, Rules{.limit = 10});
        for (const std::string& f : k.skies) c.mesh(f, Rules{.sky = true});
        for (const std::string& f : racer_files(k.folder)) c.mesh(f, Rules{.animated = true});
        for (const std::string& f : banner_files(k.folder)) c.mesh(f, Rules{});
        for (const TreeModel& t : pine_set()) c.mesh(k.folder + "/" + t.file, Rules{});
        // ground must lie under the start, every path point, every tree and every gate
        GroundMap map(std::move(ground));
        // Gives one message per file with the number of uncovered points, so a shifted course does
        // not print thousands of lines.
        auto under = [&](const std::string& f, const std::vector<std::pair<double, double>>& pts) {
            size_t missing = 0;
            for (const auto& [x, z] : pts) missing += !map.covers(x, z);
            if (missing) c.problem(f, std::to_string(missing) + " points with no ground under them");
        };
        under(k.folder + " start", {{k.start_x, k.start_z}});
        for (const std::string& f : k.paths) under(f, c.path(f, 4000));
        // The demo path is checked for its format and its own smaller limit of 1010 points, but
        // not for ground beneath it.
        if (!k.demo_path.empty()) c.path(k.demo_path, 1010);
        std::vector<std::pair<double, double>> trees = c.placement(k.pine_file, 4);
        under(k.pine_file, trees);
        if (!k.broadleaf_file.empty()) {
            std::vector<std::pair<double, double>> broad = c.placement(k.broadleaf_file, 4);
            under(k.broadleaf_file, broad);
            // Both kinds of tree share one table, so they are counted together: 400 pines and 200
            // broadleaf trees would be one too many, though each file alone would fit.
            trees.insert(trees.end(), broad.begin(), broad.end());
        }
        if (trees.size() > 599) c.problem(k.pine_file, std::to_string(trees.size()) + " trees, more than the 599 the table takes");
        if (!k.gate_file.empty()) {
            std::vector<std::pair<double, double>> gates = c.placement(k.gate_file, 5);
            under(k.gate_file, gates);
            if (gates.size() > 199) c.problem(k.gate_file, "more than the 199 gates the table takes");
        }
    }
    c.mesh("stunt_1/deci_100.x", Rules{});
    c.mesh("slalom_1/Gate_L.x", Rules{.limit = 10});
    c.mesh("slalom_1/Gate_R.x", Rules{.limit = 10});
    c.mesh("stunt_2/tun_spin.x", Rules{});
    // These textures are checked by fixed name, whether or not a mesh mentions them, and they do
    // not add to the count of distinct names.
    for (const char* t : {"gate_in", "gate_out", "brnbrick", "sandwave", "sandwavb", "brnbrck2", "treebrk6", "rings",
                          "ishingl3", "pine_1", "decid_1", "opocean2", "opocean3"})
        c.texture(std::string("stunt_1/textures/") + t + ".bmp");
    if (c.distinct_textures() > 400)
        c.problem(dir.string(), std::to_string(c.distinct_textures()) + " texture names, more than the cache's 400");
    // Each course as the game builds it and the racers ride it.
    int problems = c.problems();
    // Runs even when problems were found above, and adds its own count to theirs.
    for (const CourseInfo& k : courses()) problems += check_course(dir, k.folder);
    return problems;
}

}  // namespace assetgen
