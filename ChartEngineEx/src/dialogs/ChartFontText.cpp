/*
 * Converts chart font records to and from the platform's font type, moving the face name between a
 * fixed CP932 buffer and UTF-8.
 */
#include "ChartEngineEx/dialogs/ChartFontText.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Text.h"

namespace chartpages {

platform::ui::LogicalFont LogicalFontOf(const CHARTLOGFONT& lf) {
    platform::ui::LogicalFont font;
    font.height = lf.lfHeight;
    font.weight = lf.lfWeight;
    font.italic = lf.lfItalic != 0;
    font.underline = lf.lfUnderline != 0;
    font.charSet = lf.lfCharSet;
    font.pitchAndFamily = lf.lfPitchAndFamily;
    // The bounded length also copes with a face that fills the buffer without a terminator.
    font.face = platform::Cp932ToUtf8Lossy(std::string_view(
        lf.lfFaceName.data(), strnlen(lf.lfFaceName.data(), lf.lfFaceName.size())));
    return font;
}

void CopyFont(const platform::ui::LogicalFont& font, CHARTLOGFONT& lf) {
    lf.lfHeight = font.height;
    lf.lfWeight = font.weight;
    lf.lfItalic = font.italic ? 1 : 0;
    lf.lfUnderline = font.underline ? 1 : 0;
    lf.lfCharSet = font.charSet;
    lf.lfPitchAndFamily = font.pitchAndFamily;
    // Cutting by CP932 bytes before converting leaves one byte for the terminator, which the zero
    // fill supplies.
    const std::string face = platform::Utf8ToCp932Lossy(
        platform::TruncateToCp932Bytes(font.face, lf.lfFaceName.size() - 1));
    lf.lfFaceName.fill('\0');
    std::memcpy(lf.lfFaceName.data(), face.data(), std::min(face.size(), lf.lfFaceName.size() - 1));
}

}  // namespace chartpages
