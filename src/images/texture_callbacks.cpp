// The texture-load callbacks of the mesh loaders. Course textures go through
// a cache so that every mesh naming a texture shares one texture object, and
// the surface tags and decal colours the race relies on are set once on it.
#include <cstdio>
#include <cstring>
#include <string>

#include "data/data.h"
#include "images/images.h"
#include "scene/root.h"
#include "scene/texture.h"
#include "shell/display_setup.h"

Texture_Cache_Entry Texture_Cache[TEXTURE_CACHE_SIZE];
int32_t Texture_Cache_Count;

namespace {

constexpr const char* TEXTURE_FOLDER = "stunt_1\\textures\\";

struct Surface_Tag {
    const char* name;
    uint32_t tag;
};
constexpr Surface_Tag SURFACE_TAGS[] = {
    {"gate_in.bmp", TAG_GATE_ENTRY},        {"gate_out.bmp", TAG_GATE_SIDE},
    {"ishingl3.bmp", TAG_FULL_HEIGHT_WALL}, {"brnbrck2.bmp", TAG_STOPPING_WALL},
    {"treebrk6.bmp", TAG_STOPPING_WALL},    {"rings.bmp", TAG_STOPPING_WALL},
    {"brnbrick.bmp", TAG_SLOW_SURFACE},     {"sandwave.bmp", TAG_SLOW_SURFACE},
    {"sandwavb.bmp", TAG_SLOW_SURFACE},
};

// Tree pictures whose background colour is cut out.
struct Decal {
    const char* name;
    float red, green, blue;
};
constexpr Decal DECALS[] = {
    {"pine_1.bmp", 0.12941177f, 0.12941177f, 0.0f},  // 33, 33, 0 of 255
    {"decid_1.bmp", 1.0f, 1.0f, 1.0f},
};

// Without alpha blending the see-through ocean and the blended sand waves
// have opaque stand-ins.
struct Substitute {
    const char* name;
    const char* without_blending;
};
constexpr Substitute SUBSTITUTES[] = {
    {"opocean2.bmp", "opocean3.bmp"},
    {"sandwave.bmp", "sandwavb.bmp"},
};

// The reference of the last texture handed out uncached. The loader takes its
// own reference as soon as the callback returns, so ours is given back at the
// next call.
scene::Texture* Handed_Out;

void Hand_Over(scene::Texture* texture) {
    if (Handed_Out) Handed_Out->release();
    Handed_Out = texture;
}

// The texture file name: the name up to its first "." followed by `extension`.
std::string With_Extension(const char* name, const char* extension) {
    std::string file(name ? name : "");
    const size_t dot = file.find('.');
    if (dot != std::string::npos) file.erase(dot);
    return file + extension;
}

scene::Texture* Load(const std::string& file) {
    const std::string path = Game_Path((TEXTURE_FOLDER + file).c_str());
    scene::Texture* texture = nullptr;
    scene::clear_last_error();
    scene::Result r = Texture_Root ? Texture_Root->load_texture(path.c_str(), texture)
                                   : scene::err::bad_object;
    if (r != scene::ok) {
        // The scene layer says what is wrong with the file (cut short, not 8 or 24 bits, ...).
        const std::string& why = scene::last_error();
        std::fprintf(stderr, "kelvara: texture %s could not be loaded (%s)\n", path.c_str(),
                     !Texture_Root ? "no scene root" : why.empty() ? scene::result_text(r) : why.c_str());
        return nullptr;
    }
    return texture;
}

// Surface tag and decal transparency of the course textures that have them.
bool Set_Properties(scene::Texture* texture, const std::string& file) {
    for (const Surface_Tag& entry : SURFACE_TAGS) {
        if (file == entry.name && texture->set_app_data(entry.tag) != scene::ok) return false;
    }
    for (const Decal& decal : DECALS) {
        if (file != decal.name) continue;
        if (texture->set_decal_transparency(true) != scene::ok) return false;
        const scene::Color colour = scene::create_color_rgb(decal.red, decal.green, decal.blue);
        if (texture->set_decal_transparent_color(colour) != scene::ok) return false;
    }
    return true;
}

int32_t Load_Uncached(const char* name, const char* extension, scene::Texture*& out) {
    scene::Texture* texture = Load(With_Extension(name, extension));
    if (!texture) return -1;
    Hand_Over(texture);
    out = texture;
    return 0;
}

}  // namespace

int32_t Load_Texture_Cached(const char* name, void*, scene::Texture*& out) {
    std::string file = With_Extension(name, ".bmp");
    if (Alpha_Blend == 0) {
        for (const Substitute& s : SUBSTITUTES) {
            if (file == s.name) file = s.without_blending;
        }
    }
    if (file.size() >= TEXTURE_NAME_BYTES) {
        std::fprintf(stderr, "kelvara: texture name %s is longer than %d characters\n",
                     file.c_str(), TEXTURE_NAME_BYTES - 1);
        return -1;
    }
    for (int32_t i = 0; i < Texture_Cache_Count; ++i) {
        if (file == Texture_Cache[i].name) {
            out = Texture_Cache[i].texture;
            return 0;
        }
    }

    scene::Texture* texture = Load(file);
    if (!texture) return -1;
    if (Texture_Cache_Count < TEXTURE_CACHE_SIZE) {
        Texture_Cache_Entry& entry = Texture_Cache[Texture_Cache_Count++];
        std::memcpy(entry.name, file.c_str(), file.size() + 1);
        entry.texture = texture;
    } else {
        static bool told;
        if (!told) {
            std::fprintf(stderr, "kelvara: more than %d course textures; %s and later ones are not shared\n",
                         TEXTURE_CACHE_SIZE, file.c_str());
            told = true;
        }
        Hand_Over(texture);
    }
    if (!Set_Properties(texture, file)) return -1;
    out = texture;
    return 0;
}

int32_t Load_Texture_Uncached(const char* name, void*, scene::Texture*& out) {
    return Load_Uncached(name, ".bmp", out);
}

int32_t Load_Texture_PPM(const char* name, void*, scene::Texture*& out) {
    return Load_Uncached(name, ".ppm", out);
}

void Release_Texture_Cache() {
    for (int32_t i = 0; i < Texture_Cache_Count; ++i) {
        Texture_Cache[i].texture->release();
        Texture_Cache[i] = {};
    }
    Texture_Cache_Count = 0;
    Hand_Over(nullptr);
}
