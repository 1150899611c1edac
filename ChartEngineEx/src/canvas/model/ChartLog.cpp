/*
 * Keeps the chart's text font and colour as shared values and converts them to and from an archive
 * record of decimal strings. The record holds a leading "0", five integers, eight bytes, the face
 * name and the colour, and StoreChartLog and LoadChartLogRecord must keep the same order. Face
 * names are held as CP932 bytes in the font and pass through SetChartFontFace and
 * ChartFontFaceUtf8 as UTF-8.
 */
#include "ChartEngineEx/canvas/ChartLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/core/AppPath.h"
#include "platform/core/Archive.h"
#include "platform/core/Text.h"

namespace {

// The C library's decimal reading: leading blanks, a sign, digits up to the first other
// character; no digits read as 0. The value is kept in 64 bits and cut to the field's width by
// the caller.
int64_t ChartLogNumber(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        // The cap also keeps the next multiplication inside 64 bits. Its low 32 bits are zero, so
        // a number that reaches it ends up as 0 in a field.
        value = std::min<uint64_t>(value, uint64_t{1} << 40);  // far past any 32-bit field
    }
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

std::string ChartLogDecimal(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

}  // namespace

CHARTLOGFONT DefaultChartTextFont() {
    CHARTLOGFONT font;
    font.lfHeight = -15;
    font.lfWidth = 0;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font.lfWeight = 400;
    font.lfItalic = 0;
    font.lfUnderline = 0;
    font.lfStrikeOut = 0;
    font.lfCharSet = 128;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 0x22;
    SetChartFontFace(font, "MS UI Gothic");
    return font;
}

// Created on the first call and handed out by reference, so a change made through it is seen by
// every later caller.
CHARTLOGFONT& ChartTextFont() {
    static CHARTLOGFONT font = DefaultChartTextFont();
    return font;
}

COLORREF& ChartTextColour() {
    // COLORREF stores red in the lowest byte, so the starting colour is pure red.
    static COLORREF colour = 0x000000FF;
    return colour;
}

int32_t& ChartLogUserCount() {
    static int32_t count = 0;
    return count;
}

std::string ChartFontFaceUtf8(const CHARTLOGFONT& font) {
    const auto end = std::find(font.lfFaceName.begin(), font.lfFaceName.end(), '\0');
    return platform::Cp932ToUtf8Lossy(std::string(font.lfFaceName.begin(), end));
}

// The name is cut to one byte less than the field, and the whole field is cleared first, so a zero
// ends the name and nothing of a longer earlier name remains.
void SetChartFontFace(CHARTLOGFONT& font, std::string_view utf8) {
    const std::string_view kept = platform::TruncateToCp932Bytes(utf8, CHARTLOGFONT::kFaceSize - 1);
    const std::string cp932 = platform::Utf8ToCp932Lossy(kept);
    font.lfFaceName.fill('\0');
    std::copy(cp932.begin(), cp932.end(), font.lfFaceName.begin());
}

void StoreChartLog(platform::ArchiveWriter& archive, const CHARTLOGFONT& font, COLORREF colour) {
    archive.WriteString("0");
    for (const int32_t value :
         {font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation, font.lfWeight}) {
        archive.WriteString(ChartLogDecimal(value));
    }
    for (const uint8_t value :
         {font.lfItalic, font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision,
          font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily}) {
        archive.WriteString(ChartLogDecimal(value));
    }
    const auto end = std::find(font.lfFaceName.begin(), font.lfFaceName.end(), '\0');
    archive.WriteBytesString(std::string(font.lfFaceName.begin(), end));
    // The signed cast writes a colour with its top bit set as a negative number, 0xFFFFFFFF as -1;
    // the loader's cast through uint32_t restores it.
    archive.WriteString(ChartLogDecimal(static_cast<int32_t>(colour)));
}

// Returns 1 only when the whole record was read. Fields are written as they arrive, so after a 0
// the font may be partly changed, while colour is set last and is still the old one.
int32_t LoadChartLogRecord(platform::ArchiveReader& archive, CHARTLOGFONT& font, COLORREF& colour) {
    std::string text;
    // A marker above 0 is refused before any field is touched; text without digits reads as 0 and
    // is accepted.
    if (!archive.ReadString(text) || ChartLogNumber(text) > 0) {
        return 0;
    }
    int32_t* const ints[] = {&font.lfHeight, &font.lfWidth, &font.lfEscapement, &font.lfOrientation,
                             &font.lfWeight};
    for (int32_t* field : ints) {
        if (!archive.ReadString(text)) {
            return 0;
        }
        *field = static_cast<int32_t>(static_cast<uint32_t>(ChartLogNumber(text)));
    }
    uint8_t* const bytes[] = {&font.lfItalic,  &font.lfUnderline,     &font.lfStrikeOut,
                              &font.lfCharSet, &font.lfOutPrecision,  &font.lfClipPrecision,
                              &font.lfQuality, &font.lfPitchAndFamily};
    for (uint8_t* field : bytes) {
        if (!archive.ReadString(text)) {
            return 0;
        }
        *field = static_cast<uint8_t>(ChartLogNumber(text) & 0xFF);
    }
    if (!archive.ReadString(text)) {
        return 0;
    }
    SetChartFontFace(font, text);
    if (!archive.ReadString(text)) {
        return 0;
    }
    colour = static_cast<COLORREF>(static_cast<uint32_t>(ChartLogNumber(text)));
    return 1;
}

// An empty root falls back to the application's own path. Only the path is put together here; the
// folder is not created.
std::string ChartFilesFolder(const std::string& dataRoot) {
    return platform::JoinPath(dataRoot.empty() ? platform::GetAppPath() : dataRoot, "chartInfo");
}
