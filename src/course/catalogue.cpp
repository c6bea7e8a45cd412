// The course catalogue: for each course folder, its start, its lights and
// the rows of its group table in loading order. A course is its list of files;
// these tables are the whole of it.
#include <cstdio>
#include <cstring>

#include "course/course_local.h"
#include "shell/shell.h"

namespace {

using G = Course_Group;
using W = Course_When;

// Describes the five courses as constant data and turns that data into file names. Each entry
// gives the start, the lighting, the ordered rows that Build runs, the skies, the racer paths with
// their skills, and the optional extras. Course_Catalogue finds an entry and Row_Files expands a
// row's patterns into paths for the loaders. Row order is load order, so ground comes before
// attach and trees. The dark light stands 25 units above the start in each entry. On stunt_1,
// detail 2 fills Scenery_Blocks to exactly 80, so one more scenery file would fail the build.
const Course_Entry STUNT_1{
    "stunt_1",
    {988.9, 635.0, 11395.57},
    {0, 0, -1},
    3072,
    {988.9f, 660.0f, 11395.57f},
    false,  // the point light has no range set on this course
    {
        {G::jumps, W::always, {{"t9_j"}}},
        {G::water, W::always, {{"wtr_%dt", 0, 13}, {"wtr_%du", 0, 13}}},
        {G::ground, W::always,
         {{"t9_cr%d", 1, 4}, {"t9sa2m%02d", 1, 20}, {"xst1sb%02d", 1, 10}, {"xst1sc%02d", 1, 10}}},
        {G::collision, W::always, {{"t9ca23%02d", 1, 20}, {"xst1cb%02d", 1, 10}, {"xst1cc%02d", 1, 8}}},
        {G::gouraud, W::detail_0, {{"t9eual%02d", 1, 7}}},
        {G::gouraud, W::detail_1, {{"t9eual%02d", 1, 7}, {"t9euam%02d", 3, 5}}},
        {G::gouraud, W::detail_2,
         {{"t9eual%02d", 1, 7}, {"t9euam%02d", 1, 5}, {"t9euah%02d", 1, 4}, {"t9euah%02d", 6, 10}}},
        {G::gouraud, W::always,
         {{"xst1gb01"}, {"xst1gb02"}, {"xst1gb04"}, {"xst1gb07"}, {"xst1gb09"}, {"xst1gb10"},
          {"xst1gc01"}, {"xst1gc02"}, {"xst1gc07"}, {"xst1gc09"}, {"xst1gc10"}, {"xst1eg02"},
          {"xst1eg03"}}},
        {G::gouraud, W::detail_2, {{"xst1gb03"}, {"xst1gb06"}, {"xst1eg2h"}}},
        {G::unlit, W::always,
         {{"t9ua6m%02d", 1, 20}, {"xst1ub%02d", 1, 10}, {"xst1uc%02d", 1, 10}, {"xst1eu02"}, {"xst1eu03"}}},
        {G::unlit, W::detail_2, {{"xst1eu2h"}}},
        {G::attach, W::always, {}},
        {G::trees, W::detail_1_or_2, {}, "stunt_1\\t9_pines.spr", "stunt_1\\t9_decid.spr"},
        {G::sky, W::sky_model, {}},
    },
    {"stunt_1\\sst1800.X", "stunt_1\\sst11100.X", "stunt_1\\sst11300.X"},
    {"stunt_1\\stn1800.X", "stunt_1\\stn11100.X", "stunt_1\\stn11300.X"},
    {"stunt_1\\vue\\t9_01.vue", "stunt_1\\vue\\st1_o2.vue", "stunt_1\\vue\\st1_o3.vue",
     "stunt_1\\vue\\st1_o4.vue"},
    {"stunt_1\\vue\\t9_01.vue", "stunt_1\\vue\\st1_o2.vue", "stunt_1\\vue\\st1_o3.vue",
     "stunt_1\\vue\\st1_o4.vue"},
    {1.0, 1.05, 1.0, 1.0},
    {1.0, 1.05, 1.0, 1.0},
    "stunt_1\\vue\\demo.vue",
    false,
};

// Jumps and zones come after the attach row, which is fine because those blocks are never hung in
// the scene. The trees need the ground rows above them. Paths and skills pair up by index: the
// second racer follows st2_o3 with skill 1.0. Day and night use the same three skies, and this is
// the entry that asks for the spinning tunnel.
const Course_Entry STUNT_2{
    "stunt_2",
    {28776, 0, 7221},
    {-1, 0, 0},
    2048,
    {28776.0f, 25.0f, 7221.0f},
    true,
    {
        {G::ground, W::always, {{"t2sa2m%02d", 1, 40}}},
        {G::collision, W::always, {{"t2ca23%02d", 1, 23}}},
        {G::collision, W::racer_kind_0, {{"t2cac_sm"}}},
        {G::unlit, W::always, {{"t2ua6m%02d", 1, 35}, {"t2ua_h%02d", 1, 10}}},
        {G::attach, W::always, {}},
        {G::trees, W::detail_2, {}, "stunt_2\\t4_pines.spr"},
        {G::jumps, W::always, {{"xs_t2_jc"}}},
        {G::zone, W::always, {{"t2_m_ig"}}},
        {G::sky, W::sky_model, {}},
    },
    {"stunt_2\\sst2800.X", "stunt_2\\sst21100.X", "stunt_2\\sst21300.X"},
    {"stunt_2\\sst2800.X", "stunt_2\\sst21100.X", "stunt_2\\sst21300.X"},
    {"stunt_2\\vue\\st2_o1.vue", "stunt_2\\vue\\st2_o3.vue", "stunt_2\\vue\\st2_o2.vue",
     "stunt_2\\vue\\st2_o4.vue"},
    {"stunt_2\\vue\\st2_o1.vue", "stunt_2\\vue\\st2_o3.vue", "stunt_2\\vue\\st2_o2.vue",
     "stunt_2\\vue\\st2_o4.vue"},
    {1.03, 1.0, 0.99, 0.97},
    {1.03, 1.0, 0.99, 0.97},
    nullptr,
    true,
};

// The visible gates come from the placement file in the gates row, while the 37 gate_blocks files
// are the invisible faces that tell a passed gate from a missed one. The two sets are loaded
// separately, so a moved gate needs both changed. Gate_Blocks has room for 40.
const Course_Entry SLALOM_1{
    "slalom_1",
    {23067, 0, 711},
    {-1, 0, 0},
    2048,
    {23067.0f, 25.0f, 711.0f},
    true,
    {
        {G::ground, W::always, {{"t8sa2m%02d", 1, 30}}},
        {G::collision, W::always, {{"xs_t8_ca"}}},
        {G::unlit, W::always, {{"t8ua6m%02d", 1, 30}}},
        {G::attach, W::always, {}},
        {G::trees, W::detail_2, {}, "slalom_1\\t8_pines.spr"},
        {G::gates, W::always, {}, "slalom_1\\t8_gates.spr"},
        {G::jumps, W::always, {{"xs_t8_j"}}},
        {G::gate_blocks, W::always, {{"t8_m_%02d", 1, 37}}},
        {G::sky, W::sky_model, {}},
    },
    {"slalom_1\\ssl1800.X", "slalom_1\\ssl11100.X", "slalom_1\\ssl11300.X"},
    {"slalom_1\\ssl1800.X", "slalom_1\\ssl11100.X", "slalom_1\\ssl11300.X"},
    {"slalom_1\\vue\\sl1_o1.vue", "slalom_1\\vue\\sl1_o3.vue", "slalom_1\\vue\\sl1_o2.vue",
     "slalom_1\\vue\\sl1_o4.vue"},
    {"slalom_1\\vue\\sl1_o1.vue", "slalom_1\\vue\\sl1_o3.vue", "slalom_1\\vue\\sl1_o2.vue",
     "slalom_1\\vue\\sl1_o4.vue"},
    {1.0, 1.0, 1.0, 1.0},
    {1.0, 1.0, 1.0, 1.0},
    nullptr,
    false,
};

// The tunnel course is lit for darkness and always wears stunt_1's night sky.
const Course_Entry TUNNEL_1{
    "tunnel_1",
    {-674, 0, -845},
    {-1, 0, 0},
    2048,
    {-674.0f, 25.0f, -845.0f},
    true,
    {
        {G::ground, W::always, {{"t5sa2m%02d", 1, 36}}},
        {G::collision, W::always, {{"t5_ca_23"}}},
        {G::gouraud, W::detail_1, {{"t5_gm_%02d", 1, 30}}},
        {G::gouraud, W::detail_2, {{"t5_gm_%02d", 1, 30}, {"t5_gh_%02d", 1, 15}}},
        {G::unlit, W::always, {{"t5ua23%02d", 1, 33}}},
        {G::attach, W::always, {}},
        {G::trees, W::detail_2, {}, "tunnel_1\\t5_pines.spr"},
        {G::jumps, W::always, {{"xs_t5_j"}}},
        {G::sky, W::sky_model, {}},
    },
    {"stunt_1\\stn1800.X", "stunt_1\\stn11100.X", "stunt_1\\stn11300.X"},
    {"stunt_1\\stn1800.X", "stunt_1\\stn11100.X", "stunt_1\\stn11300.X"},
    {"tunnel_1\\vue\\tn1_o1.vue", "tunnel_1\\vue\\tn1_o2.vue", "tunnel_1\\vue\\tn1_o3.vue",
     "tunnel_1\\vue\\tn1_o4.vue"},
    {"tunnel_1\\vue\\tn1_o1.vue", "tunnel_1\\vue\\tn1_o2.vue", "tunnel_1\\vue\\tn1_o3.vue",
     "tunnel_1\\vue\\tn1_o4.vue"},
    {1.3, 1.3, 1.3, 1.3},
    {1.3, 1.3, 1.3, 1.3},
    nullptr,
    false,
};

// The sled races speed_1 without the kind-specific walls, the jump-over
// scenery and the second zone, on other racers' paths.
const Course_Entry SPEED_1{
    "speed_1",
    {25643, 1809, -1619},
    {-1, 0, 0},
    2048,
    {25643.0f, 1834.0f, -1619.0f},
    true,
    {
        {G::ground, W::always, {{"t3sa2m%02d", 1, 45}}},
        {G::collision, W::always, {{"xs_t3_ca"}}},
        {G::collision, W::racer_kind_0, {{"xst3casm"}, {"xst3cawx"}}},
        {G::collision, W::racer_kind_1, {{"xst3cawx"}}},
        {G::unlit, W::always,
         {{"t3ua6m%02d", 1, 32}, {"t3ua_h01"}, {"t3ua_h02"}, {"t3ua_h%02d", 4, 17}}},
        {G::unlit, W::racer_kind_not_2, {{"t3ua_h03"}}},
        {G::attach, W::always, {}},
        {G::trees, W::detail_2, {}, "speed_1\\pine_1.spr"},
        {G::jumps, W::always, {{"xs_t3_j"}}},
        {G::zone, W::always, {{"t3_m_g"}}},
        {G::zone, W::racer_kind_not_2, {{"t3_m_w"}}},
        {G::sky, W::sky_model, {}},
    },
    {"speed_1\\ssp1800.X", "speed_1\\ssp11100.X", "speed_1\\ssp12000.X"},
    {"speed_1\\ssp1800.X", "speed_1\\ssp11100.X", "speed_1\\ssp12000.X"},
    {"speed_1\\vue\\sp1_o1.vue", "speed_1\\vue\\sp1_o2.vue", "speed_1\\vue\\sp1_o3.vue",
     "speed_1\\vue\\sp1_o4.vue"},
    {"speed_1\\vue\\sp1_o2.vue", "speed_1\\vue\\sp1_o4.vue", "speed_1\\vue\\sp1_o3.vue",
     "speed_1\\vue\\sp1_o1.vue"},
    {1.05, 1.05, 1.02, 1.0},
    {1.0, 1.0, 1.02, 1.0},
    nullptr,
    false,
};

}  // namespace

// Returns a reference to constant data that lasts for the whole program, so callers may keep it.
const Course_Entry& Course_Catalogue(Course_Id course) {
    switch (course) {
        case Course_Id::stunt_1: return STUNT_1;
        case Course_Id::stunt_2: return STUNT_2;
        case Course_Id::slalom_1: return SLALOM_1;
        case Course_Id::tunnel_1: return TUNNEL_1;
        case Course_Id::speed_1: return SPEED_1;
    }
    // A value outside the enum gets stunt_1, so the caller always receives a usable entry.
    return STUNT_1;
}

// Writes course only when it returns true; for an item outside 1 to 6 the caller's value is left
// untouched.
bool Course_Of_Event_Item(int32_t item, Course_Id& course) {
    // Indexed directly by item number. Entry 0 is only padding, because the range check below
    // turns item 0 away. Item 2 gives tunnel_1, and items 5 and 6 both give stunt_2.
    static const Course_Id BY_ITEM[7] = {Course_Id::stunt_1,  Course_Id::stunt_1, Course_Id::tunnel_1,
                                         Course_Id::speed_1,  Course_Id::slalom_1, Course_Id::stunt_2,
                                         Course_Id::stunt_2};
    if (item < 1 || item > 6) return false;
    course = BY_ITEM[item];
    return true;
}

int32_t Course_Game_Mode(Course_Id course) {
    switch (course) {
        case Course_Id::stunt_1: return MODE_STUNT_1;
        case Course_Id::stunt_2: return MODE_STUNT_2;
        case Course_Id::slalom_1: return MODE_SLALOM_1;
        case Course_Id::tunnel_1: return MODE_TUNNEL_1;
        case Course_Id::speed_1: return MODE_SPEED_1;
    }
    // Reached only by a value outside the enum, which is treated as being in the menu.
    return MODE_MENU;
}

// Expands the stems in the order written, and the loaders fill their tables in that same order.
// For stunt_1's water this gives wtr_0t to wtr_13t and then wtr_0u to wtr_13u, which is the order
// of the animation frames. A row without stems, such as attach or sky, gives an empty list.
std::vector<std::string> Row_Files(const char* folder, const Course_Row& row) {
    std::vector<std::string> files;
    for (const Stem_Run& run : row.stems) {
        // A percent sign alone marks a pattern as numbered, so a plain file name must not contain
        // one.
        const bool numbered = std::strchr(run.pattern, '%') != nullptr;
        // Both ends are included: 1 to 20 gives 20 files. A plain name uses first as its upper
        // bound too, so it is listed exactly once whatever last holds. A numbered run whose last
        // is below first gives no files.
        for (int32_t n = run.first; n <= (numbered ? run.last : run.first); ++n) {
            char stem[64];
            if (numbered) {
                // The pattern itself is the format string, so it must take exactly one integer.
                // With n = 1, "t9sa2m%02d" becomes "t9sa2m01", while a plain %d adds no leading
                // zero. A stem longer than 63 characters would be cut off.
                std::snprintf(stem, sizeof stem, run.pattern, n);
            } else {
                std::snprintf(stem, sizeof stem, "%s", run.pattern);
            }
            // Yields a name such as "stunt_1\t9sa2m01.X", the form the block loaders expect.
            files.push_back(std::string(folder) + "\\" + stem + ".X");
        }
    }
    return files;
}
