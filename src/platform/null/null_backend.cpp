// The headless backend: no window, no audio device; presented pictures go
// nowhere but the screenshots and the flip listener.
#include "platform/backend.h"

namespace platform {
namespace {

class NullBackend final : public Backend {
public:
    bool open_window(const char*, std::string&) override { return true; }
    void close_window() override {}
    void pump() override {}
    void present(const uint32_t*, uint32_t, uint32_t) override {}
    void set_cursor_visible(bool) override {}
};

}  // namespace

std::unique_ptr<Backend> make_null_backend() { return std::make_unique<NullBackend>(); }

}  // namespace platform
