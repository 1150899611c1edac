#pragma once
// Logical fonts (LogicalFont.h) resolved to Qt fonts, once per distinct font for the life of the
// process.
//
// Resolution: the face goes through the fixed substitution table (FaceSubstitution.h); a negative
// height is the em size in pixels, a positive one the cell height (the largest em whose ascent +
// descent fits), 0 a 12-pixel em; weight 0 means 400; kerning is off (GDI does not kern), hinting
// is full so advances are whole pixels. Metrics are those of the substitute family as Qt reports
// them on the offscreen and desktop platforms alike, at the fixed 96 dpi.
//
// UI thread only (Qt fonts need the GUI application). A QGuiApplication must exist.

#include <QFont>
#include <QFontMetrics>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/LogicalFont.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/TextLayout.h"

namespace platform::ui {

// Measures text with a resolved Qt font. Text of characters that need no shaping is measured as
// the sum of each character's advance, kept per font after its first use (the fonts are resolved
// without shaping or kerning, so that sum is exactly Qt's width); other text (surrogate pairs,
// combining marks, complex scripts, control characters) is measured by Qt as a whole.
class QtTextMeasurer final : public TextMeasurer {
public:
    explicit QtTextMeasurer(const QFont& font);
    int32_t width(std::u16string_view text) const override;
    const TextMetrics& metrics() const override { return metrics_; }
    const QFontMetrics& qtMetrics() const { return qtMetrics_; }

private:
    using AdvancePage = std::array<int16_t, 256>;  // -1: not measured yet
    int32_t advanceOf(char16_t c) const;

    QFontMetrics qtMetrics_;
    TextMetrics metrics_;
    mutable std::array<std::unique_ptr<AdvancePage>, 256> advances_;
};

struct ResolvedFont {
    explicit ResolvedFont(const LogicalFont& logical);
    LogicalFont logical;
    QFont font;
    QtTextMeasurer measurer;
};

// The resolved form of a font; the reference stays valid until the process ends.
const ResolvedFont& ResolveFont(const LogicalFont& font);

// Measures every font with its resolved Qt font, for RecordingContext.
MeasurerSource QtMeasurerSource();

// Registers the substitution table with Qt (each face name as a substitution of its family, so
// Qt widgets given a face name draw with the same family) and makes sure each substitute family
// is in Qt's font database, adding the font files from the Debian packages when fontconfig does
// not list them. Safe to call more than once; the font cache calls it on first use. Returns the
// families that are still missing (empty when all four are there).
std::vector<std::string> RegisterFaceSubstitutions();

}  // namespace platform::ui
