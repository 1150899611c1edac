/*
 * Each Font registers itself under a number when built and removes it when destroyed, so a handle
 * can be turned back into a live font.
 */
#include "platform/ui/Font.h"

#include <unordered_map>
#include <utility>

#include "platform/ui/FontCache.h"

namespace platform::ui {

namespace {

struct FontRegistry {
    FontHandle next = 1;
    // Holds plain pointers without owning the fonts.
    std::unordered_map<FontHandle, const Font*> live;
};

FontRegistry& LiveFontRegistry() {
    static FontRegistry registry;
    return registry;
}

}  // namespace

Font::Font(LogicalFont logical) : logical_(std::move(logical)), handle_(LiveFontRegistry().next++) {
    LiveFontRegistry().live.emplace(handle_, this);
}

Font::~Font() {
    LiveFontRegistry().live.erase(handle_);
}

const TextMetrics& Font::metrics() const {
    // Equal logical fonts share one cache entry, which stays after this Font is gone.
    return ResolveFont(logical_).measurer.metrics();
}

// Numbers count upwards, so a destroyed font's handle gives null, not a newer font.
const Font* Font::fromHandle(FontHandle handle) {
    const auto& live = LiveFontRegistry().live;
    const auto it = live.find(handle);
    return it == live.end() ? nullptr : it->second;
}

}  // namespace platform::ui
