/*
 * Holds the fixed table of the five courses and the file names that go with them. build() fills
 * one CourseInfo per course, with small helpers turning stems and number ranges into paths
 * relative to the data folder. courses() runs build() on its first call and keeps the result, and
 * course() searches that same list. The folder check walks this table to decide which files to
 * open, so a name or range changed here changes what must exist on disk.
 */
#include "catalogue.h"

#include <cstdio>

namespace assetgen {

// Both ends of the range are included, and a first number above the last gives an empty list. Stem
// t9sa2m with 1 to 20 in stunt_1 yields stunt_1/t9sa2m01.X to stunt_1/t9sa2m20.X.
std::vector<std::string> numbered(const std::string& folder, const std::string& stem, int first, int last, int width,
                                  const std::string& suffix) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) {
        char buf[16];
        // The width is a minimum: with width 2, number 7 becomes 07, while 100 would keep its
        // three digits.
        std::snprintf(buf, sizeof buf, "%0*d", width, i);
        out.push_back(folder + "/" + stem + buf + suffix + ".X");
    }
    return out;
}

namespace {
// Keeps the order of the parts and does not remove duplicates, so overlapping ranges would list a
// file twice.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
std::vector<std::string> files(const std::string& folder, std::initializer_list<const char*> stems) {
    std::vector<std::string> out;
    for (const char* s : stems) out.push_back(folder + "/" + s + ".X");
    return out;
}

// Each block starts from a fresh CourseInfo, so whatever it leaves unset keeps its default. An
// empty list or file name means the course has nothing of that kind, and the folder check skips
// it.
std::vector<CourseInfo> build() {
    std::vector<CourseInfo> c;
    {
        CourseInfo s;
        s.folder = "stunt_1";
        // The start equals the first route point, and the direction follows the route's first leg:
        // z falls from 11395.57 to 7765, hence dir_z is -1. The other courses pair these values in
        // the same way, so change them together.
        s.start_x = 988.9; s.start_z = 11395.57; s.dir_x = 0; s.dir_z = -1;
        s.start_slope = 9.0;
        s.dark = false;
        // Each triple is x, z and ground height. The heights fall at each point here, from 1500 at
        // the start to -3700 at the end of the run-out.
        s.route = {{988.9, 11395.57, 1500}, {955, 7765, 1040},     {880, 5560, 580},         {741, 4100, 524},
                   {125, 2700, 440},        {90, 1300, 250},       {540, 300, 170},          {640, -800, -110},
                   {-1500, -1095, -200},    {-5500, -1125, -954},  {-8900, -1400, -1600},    {-8955, -2600, -1640},
                   {-9060, -11500, -3230},  {-9300, -26000, -3700}};
        // This is also the most points the folder check accepts in a racer path, so a larger
        // number would be reported.
        s.path_points = 4000;
        s.ground = join({files("stunt_1", {"t9_cr1", "t9_cr2", "t9_cr3", "t9_cr4"}), numbered("stunt_1", "t9sa2m", 1, 20),
                         numbered("stunt_1", "xst1sb", 1, 10), numbered("stunt_1", "xst1sc", 1, 10)});
        // The number ranges of walls and ground are independent: xst1cc stops at 8 although xst1sc
        // goes up to 10.
        s.collision = join({numbered("stunt_1", "t9ca23", 1, 20), numbered("stunt_1", "xst1cb", 1, 10),
                            numbered("stunt_1", "xst1cc", 1, 8)});
        // The t9euah range is split because number 05 is not part of the set.
        s.gouraud = join({numbered("stunt_1", "t9eual", 1, 7), numbered("stunt_1", "t9euam", 1, 5),
                          numbered("stunt_1", "t9euah", 1, 4), numbered("stunt_1", "t9euah", 6, 10),
                          files("stunt_1", {"xst1gb01", "xst1gb02", "xst1gb04", "xst1gb07", "xst1gb09", "xst1gb10",
                                            "xst1gc01", "xst1gc02", "xst1gc07", "xst1gc09", "xst1gc10", "xst1eg02",
                                            "xst1eg03", "xst1gb03", "xst1gb06", "xst1eg2h"})});
        s.unlit = join({numbered("stunt_1", "t9ua6m", 1, 20), numbered("stunt_1", "xst1ub", 1, 10),
                        numbered("stunt_1", "xst1uc", 1, 10), files("stunt_1", {"xst1eu02", "xst1eu03", "xst1eu2h"})});
        s.jumps = files("stunt_1", {"t9_j"});
        // These numbers have no leading zero, so numbered() with its default width does not fit.
        // The two loops give wtr_0t.X to wtr_13t.X and then wtr_0u.X to wtr_13u.X, 28 files
        // together.
        for (int i = 0; i <= 13; ++i) s.water.push_back("stunt_1/wtr_" + std::to_string(i) + "t.X");
        for (int i = 0; i <= 13; ++i) s.water.push_back("stunt_1/wtr_" + std::to_string(i) + "u.X");
        s.skies = files("stunt_1", {"sst1800", "sst11100", "sst11300", "stn1800", "stn11100", "stn11300"});
        s.paths = {"stunt_1/vue/t9_01.vue", "stunt_1/vue/st1_o2.vue", "stunt_1/vue/st1_o3.vue", "stunt_1/vue/st1_o4.vue"};
        s.demo_path = "stunt_1/vue/demo.vue";
        s.pine_file = "stunt_1/t9_pines.spr";
        s.broadleaf_file = "stunt_1/t9_decid.spr";
        s.sky_look = 'd';
        c.push_back(s);
    }
    {
        CourseInfo s;
        s.folder = "stunt_2";
        s.start_x = 28776; s.start_z = 7221; s.dir_x = -1; s.dir_z = 0;
        s.start_slope = 20.0;
        s.dark = false;
        // The course runs towards lower x, turns to higher z at x 14729.5, crosses over to x
        // 10232.57 and comes back down to z 3300. Neither coordinate alone tells how far along a
        // point lies.
        s.route = {{28776, 7221, 7900},  {27760, 7222, 7548},  {26500, 7224, 7330},     {25100, 7227, 7080},
                   {21450, 7240, 6000},  {19865, 7245.5, 5802.5}, {16400, 7258, 5360}, {14729.5, 7262, 5250},
                   {14729.5, 16050, 3900}, {10232.57, 16110, 3300}, {10232.57, 3300, 800}};
        s.ground = numbered("stunt_2", "t2sa2m", 1, 40);
        s.collision = join({numbered("stunt_2", "t2ca23", 1, 23), files("stunt_2", {"t2cac_sm"})});
        s.unlit = join({numbered("stunt_2", "t2ua6m", 1, 35), numbered("stunt_2", "t2ua_h", 1, 10)});
        s.jumps = files("stunt_2", {"xs_t2_jc"});
        s.zones = files("stunt_2", {"t2_m_ig"});
        s.skies = files("stunt_2", {"sst2800", "sst21100", "sst21300"});
        s.paths = {"stunt_2/vue/st2_o1.vue", "stunt_2/vue/st2_o3.vue", "stunt_2/vue/st2_o2.vue", "stunt_2/vue/st2_o4.vue"};
        s.pine_file = "stunt_2/t4_pines.spr";
        s.sky_look = 'u';
        c.push_back(s);
    }
    {
        CourseInfo s;
        s.folder = "slalom_1";
        s.start_x = 23067; s.start_z = 711; s.dir_x = -1; s.dir_z = 0;
        s.start_slope = 10.4;
        s.dark = false;
        // x falls to 12500 and then rises again to 19900, so the second half passes the same x
        // values as the first.
        s.route = {{23067, 711, 0},      {18000, 725, -950},   {13300, 745, -1850},  {12500, 1800, -2100},
                   {12550, 3300, -2400}, {13200, 4200, -2600}, {16700, 5450, -3300}, {18735, 6180, -3700},
                   {19035, 6287, -3760}, {19900, 6596, -3930}};
        s.ground = numbered("slalom_1", "t8sa2m", 1, 30);
        s.collision = files("slalom_1", {"xs_t8_ca"});
        s.unlit = numbered("slalom_1", "t8ua6m", 1, 30);
        s.jumps = files("slalom_1", {"xs_t8_j"});
        // The folder check allows these blocks 10 faces each, against 1500 for the ground pieces.
        s.gate_blocks = numbered("slalom_1", "t8_m_", 1, 37);
        s.skies = files("slalom_1", {"ssl1800", "ssl11100", "ssl11300"});
        s.paths = {"slalom_1/vue/sl1_o1.vue", "slalom_1/vue/sl1_o3.vue", "slalom_1/vue/sl1_o2.vue",
                   "slalom_1/vue/sl1_o4.vue"};
        s.pine_file = "slalom_1/t8_pines.spr";
        s.gate_file = "slalom_1/t8_gates.spr";
        s.sky_look = 'o';
        c.push_back(s);
    }
    {
        CourseInfo s;
        s.folder = "tunnel_1";
        s.start_x = -674; s.start_z = -845; s.dir_x = -1; s.dir_z = 0;
        s.start_slope = 11.2;
        // No sky files are listed for this course, so the folder check looks for none in its
        // folder.
        s.dark = true;
        s.route = {{-674, -845, 0},       {-8000, -560, -1480},  {-16280.5, -253.695, -3182.2}, {-21000, -300, -4230},
                   {-29090, -388, -6174}, {-29956.04, -390.3, -6350.3}, {-30500, -391, -6461},
                   {-36798.61, -392, -7738.6}, {-42950, -395, -9000}, {-46493, -398, -9720},
                   {-48314, -400, -10090}, {-48614, -401, -10150}, {-49600, -404, -10350}};
        s.ground = numbered("tunnel_1", "t5sa2m", 1, 36);
        s.collision = files("tunnel_1", {"t5_ca_23"});
        s.gouraud = join({numbered("tunnel_1", "t5_gm_", 1, 30), numbered("tunnel_1", "t5_gh_", 1, 15)});
        s.unlit = numbered("tunnel_1", "t5ua23", 1, 33);
        s.jumps = files("tunnel_1", {"xs_t5_j"});
        s.paths = {"tunnel_1/vue/tn1_o1.vue", "tunnel_1/vue/tn1_o2.vue", "tunnel_1/vue/tn1_o3.vue",
                   "tunnel_1/vue/tn1_o4.vue"};
        s.pine_file = "tunnel_1/t5_pines.spr";
        s.sky_look = 'n';
        c.push_back(s);
    }
    {
        CourseInfo s;
        s.folder = "speed_1";
        s.start_x = 25643; s.start_z = -1619; s.dir_x = -1; s.dir_z = 0;
        s.start_slope = 12.9;
        s.dark = false;
        // A nearly straight run: z changes by about 1160 while the ground drops 13680, from 10600
        // to -3080.
        s.route = {{25643, -1619, 10600}, {24300, -1580, 10290}, {12900, -1200, 6397}, {3200, -800, 3143},
                   {-5300, -600, 212},    {-13200, -500, -2380}, {-13600, -495, -2522}, {-14767, -480, -2900},
                   {-15067, -476, -3000}, {-16100, -460, -3080}};
        s.ground = numbered("speed_1", "t3sa2m", 1, 45);
        s.collision = files("speed_1", {"xs_t3_ca", "xst3casm", "xst3cawx"});
        s.unlit = join({numbered("speed_1", "t3ua6m", 1, 32), numbered("speed_1", "t3ua_h", 1, 17)});
        s.jumps = files("speed_1", {"xs_t3_j"});
        s.zones = files("speed_1", {"t3_m_g", "t3_m_w"});
        s.skies = files("speed_1", {"ssp1800", "ssp11100", "ssp12000"});
        s.paths = {"speed_1/vue/sp1_o1.vue", "speed_1/vue/sp1_o2.vue", "speed_1/vue/sp1_o3.vue",
                   "speed_1/vue/sp1_o4.vue"};
        s.pine_file = "speed_1/pine_1.spr";
        s.sky_look = 'm';
        c.push_back(s);
    }
    return c;
}
}  // namespace

// The list is built once, on the first call, and lives until the program ends, so references and
// pointers into it stay valid.
const std::vector<CourseInfo>& courses() {
    static const std::vector<CourseInfo> c = build();
    return c;
}

// The name must match exactly, including case. An unknown folder gives a null pointer; a found
// course still belongs to the shared list.
const CourseInfo* course(const std::string& folder) {
    for (const CourseInfo& c : courses())
        if (c.folder == folder) return &c;
    return nullptr;
}

const std::vector<TreeModel>& pine_set() {
    // The order is fixed by the rule that model k serves size 110 - 10k, so the first entry is
    // size 100. Height is 0.7 of the size throughout. Width is 0.08 of it down to size 60 and 0.32
    // from size 50 on, which is why pine_50 is wider than pine_100.
    static const std::vector<TreeModel> set = {
        {"pine_100.x", 8.0, 70}, {"pine_90.x", 7.2, 63}, {"pine_80.x", 6.4, 56}, {"pine_70.x", 5.6, 49},
        {"pine_60.x", 4.8, 42},  {"pine_50.x", 16.0, 35}, {"pine_40.x", 12.8, 28}, {"pine_30.x", 9.6, 21},
        {"pine_20.x", 6.4, 14},
    };
    return set;
}

// The index is kind times 4 plus racer minus 1: racer 3 of the second kind is entry 6, sb3_o.X.
// Reordering the loops would hand models to the wrong racers.
std::vector<std::string> racer_files(const std::string& folder) {
    std::vector<std::string> out;
    for (int k = 1; k <= 4; ++k) out.push_back(folder + "/skier_" + std::to_string(k) + "o.X");
    for (int k = 1; k <= 4; ++k) out.push_back(folder + "/sb" + std::to_string(k) + "_o.X");
    for (int k = 1; k <= 4; ++k) out.push_back(folder + "/sm" + std::to_string(k) + "_o.X");
    return out;
}

std::vector<std::string> banner_files(const std::string& folder) {
    return {folder + "/STRT_STR.X", folder + "/STRT_RDY.X", folder + "/STRT_SET.X", folder + "/STRT_GO.X"};
}

}  // namespace assetgen
