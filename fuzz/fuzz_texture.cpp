// The texture picture decoders (8- and 24-bit bitmaps, binary pixmaps) from
// memory, and a texture made of what they decode.
#include "fuzz_support.h"
#include "scene/image_file.h"
#include "scene/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static scene::Root* root = [] {
        scene::Root* r = nullptr;
        if (scene::create_root(r) != scene::ok) __builtin_trap();
        return r;
    }();
    scene::Image image;
    if (scene::decode_image(data, size, "texture.bmp", image) == scene::ok) {
        scene::Texture* texture = nullptr;
        if (root->create_texture(image, texture) == scene::ok) texture->release();
    }
    return 0;
}
