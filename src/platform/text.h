// Text drawing onto surfaces: the stand-in for the device-context text calls.
//
// A TextContext draws DejaVu Sans (oblique when the font asks for italic) with
// FreeType into a 16-bit 5-6-5 or an 8-bit surface. Colours are COLORREF
// values (0x00BBGGRR); on an 8-bit surface the nearest palette entry is used.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/results.h"

namespace platform {

class Surface;

using ColorRef = uint32_t;  // 0x00BBGGRR
constexpr ColorRef rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}

struct FontSpec {
    int height = 16;      // character cell height in pixels
    int weight = 400;     // 700 and above: bold face
    bool italic = false;
};

struct TextMetrics {
    int height = 0;
    int ascent = 0;
    int average_char_width = 0;
};

enum class BackgroundMode { transparent = 1, opaque = 2 };

// Where the font files are (the data folder's "fonts" folder); set at start-up.
void set_font_dir(const std::string& dir);

class TextContext {
public:
    // A context drawing into `target` (which it locks while drawing).
    explicit TextContext(Surface* target);

    void set_text_color(ColorRef c) { text_color_ = c; }
    void set_background_color(ColorRef c) { background_color_ = c; }
    void set_background_mode(BackgroundMode m) { mode_ = m; }
    void select_font(const FontSpec& f) { font_ = f; }

    // Draws `text` with its top-left corner at (x, y), clipped to the surface.
    // Fails when the font cannot be loaded or the surface cannot be locked.
    Result text_out(int x, int y, std::string_view text);

    Result get_text_metrics(TextMetrics& out);

private:
    Surface* target_;
    ColorRef text_color_ = 0;
    ColorRef background_color_ = 0xFFFFFF;
    BackgroundMode mode_ = BackgroundMode::opaque;
    FontSpec font_;
};

// The default font of the window, as the window's own context reports it.
FontSpec default_window_font();

}  // namespace platform
