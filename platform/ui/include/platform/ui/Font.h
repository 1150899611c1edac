#pragma once
// Font objects: a logical font with an identity that windows pass to each other by handle (the
// font a control is given with the set-font message, the fonts the font manager hands out).
//
// A handle names one Font for as long as that Font lives; handles are never reused, so a window
// that kept the handle of a destroyed font finds out with Font::fromHandle instead of drawing with
// something else. UI thread only.

#include <cstdint>

#include "platform/ui/LogicalFont.h"
#include "platform/ui/TextLayout.h"

namespace platform::ui {

using FontHandle = std::uintptr_t;  // 0 = no font

class Font {
public:
    explicit Font(LogicalFont logical);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    FontHandle handle() const { return handle_; }
    const LogicalFont& logical() const { return logical_; }
    // Metrics of the font on the screen (FontCache.h); needs the GUI application.
    const TextMetrics& metrics() const;

    // The live font with that handle, or nullptr when it was destroyed or never existed.
    static const Font* fromHandle(FontHandle handle);

private:
    LogicalFont logical_;
    FontHandle handle_;
};

}  // namespace platform::ui
