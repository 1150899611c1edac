#include "platform/ui/SharedPalette.h"

#include <QPalette>
#include <deque>

namespace platform::ui {

namespace {

// The program shows a handful of colour sets at a time (a theme's dialogs and inputs); a theme
// switch brings new ones, and the oldest are dropped.
constexpr std::size_t kKeptPalettes = 16;

}  // namespace

const QPalette& SharedPalette(const QPalette& palette) {
    static std::deque<QPalette> kept;
    for (const QPalette& known : kept) {
        if (known == palette)
            return known;
    }
    if (kept.size() == kKeptPalettes)
        kept.pop_back();
    kept.push_front(palette);
    return kept.front();
}

}  // namespace platform::ui
