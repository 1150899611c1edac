// The drawing tools' sections of a view's trend-list text.

#include "Scr3002/views/TrendListText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ChartEngineEx/tools/TrendFile.h"
#include "Scr3002/settings/ChartSettingsText.h"
#include "platform/core/HexDigit.h"
#include "platform/core/Text.h"

namespace scr3002 {
// Named, not anonymous: the unity build puts this file beside others of the namespace.
namespace trend_list_text {

// A name's position is its tool kind, 0 to 28, in both directions of the lookup. Saved texts hold
// these spellings, TREND_STDDEVCHENNEL among them, and are matched exactly, so a changed, moved or
// inserted name would alter what existing sections load as.
constexpr std::array<std::string_view, 29> kTrendNames = {
    "TREND_NONE",           "TREND_NORMAL",        "TREND_NORMALEX",
    "TREND_HORIZONTAL",     "TREND_VERTICAL",      "TREND_TEXT",
    "TREND_BASICPT",        "TREND_EQUALPT",       "TREND_FIBOARC",
    "TREND_FIBOFAN",        "TREND_FIBORETRACE",   "TREND_FIBOTIME",
    "TREND_GANFAN",         "TREND_GANFANREV",     "TREND_SPEEDLINE",
    "TREND_PITCHFORK",      "TREND_ANGLE",         "TREND_LINEARREGRESSION",
    "TREND_RAFFREGRESSION", "TREND_STDDEVCHENNEL", "TREND_STDERRORCHENNEL",
    "TREND_TIRONE",         "TREND_QUADLINE",      "TREND_RECT",
    "TREND_CIRCLE",         "TREND_UPARROW",       "TREND_DOWNARROW",
    "TREND_PATTERN",        "TREND_CROSS",
};

constexpr int32_t kMaxMask = 1000000000;
constexpr int32_t kMaxDecimals = 9;
// The saved points' slots in the order their kind needs them (point 2 first: a one-point kind
// keeps its point there).
constexpr std::array<int32_t, 3> kNeededSlots = {1, 0, 2};

// The uint8_t font fields also end up here by integer conversion, so they are written as numbers:
// an lfCharSet of 128 becomes the digits 128 and not a character.
void Line(std::string& text, const char* key, int32_t value) {
    text += key;
    text += '=';
    text += std::to_string(value);
    text += "\r\n";
}

void Line(std::string& text, const char* key, std::string_view value) {
    text += key;
    text += '=';
    text += value;
    text += "\r\n";
}

void RealLine(std::string& text, const char* key, float value) {
    char buffer[64];
    // Six decimals, so 1.5 is written as 1.500000. The longest float takes 47 characters and fits
    // the buffer.
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    Line(text, key, std::string_view(buffer));
}

// Reads an integer key into field when it holds a value.
void Take(std::string_view section, std::string_view key, std::string_view text, int32_t& field) {
    int value = 0;
    if (GetValue(section, key, 0, text, value))
        field = value;
}

void TakeByte(std::string_view section, std::string_view key, std::string_view text,
              uint8_t& field) {
    int value = 0;
    // Keeps the low eight bits: 257 becomes 1 and -1 becomes 255.
    if (GetValue(section, key, 0, text, value))
        field = static_cast<uint8_t>(value & 0xff);
}

void TakeText(std::string_view section, std::string_view key, std::string_view text,
              std::string& field) {
    std::string value;
    if (GetValueString(section, key, text, value))
        field = UnescapeTrendText(value);
}

void TakeReal(std::string_view section, std::string_view key, std::string_view text, float& field) {
    float value = 0.0f;
    if (GetValueFloat(section, key, -1, text, value))
        field = value;
}

std::string FaceText(const CHARTLOGFONT& font) {
    const char* face = font.lfFaceName.data();
    // A face name may fill the whole array without a terminating zero, so strnlen keeps the read
    // inside it.
    return platform::Cp932ToUtf8Lossy(
        std::string_view(face, strnlen(face, font.lfFaceName.size())));
}

void SetFace(CHARTLOGFONT& font, std::string_view utf8) {
    // At most 31 bytes and a terminating zero, never a split character.
    const std::string face = platform::Utf8ToCp932Lossy(
        platform::TruncateToCp932Bytes(utf8, CHARTLOGFONT::kFaceSize - 1));
    // Zeroing first removes the rest of a longer old name and leaves the terminator after the
    // copied bytes.
    font.lfFaceName.fill('\0');
    std::memcpy(font.lfFaceName.data(), face.data(),
                std::min(face.size(), CHARTLOGFONT::kFaceSize - 1));
}

}  // namespace trend_list_text

std::string_view GetTrendEnglishName(int32_t id) {
    using namespace trend_list_text;
    if (id < 0 || id >= static_cast<int32_t>(kTrendNames.size()))
        return {};
    return kTrendNames[static_cast<size_t>(id)];
}

int32_t GetTrendID(std::string_view name) {
    using namespace trend_list_text;
    for (size_t i = 0; i < kTrendNames.size(); ++i) {
        if (kTrendNames[i] == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Escapes what would break the section format: ReadTrendList cuts at each [, and CR or LF would
// end the value's line. The backslash is escaped too, so a typed \x5B is saved as \x5Cx5B and
// comes back as typed. The text a[1] becomes a\x5B1]; the closing bracket needs no escape.
std::string EscapeTrendText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\x5C";
                break;
            case '[':
                out += "\\x5B";
                break;
            case '\r':
                out += "\\x0D";
                break;
            case '\n':
                out += "\\x0A";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

std::string UnescapeTrendText(std::string_view text) {
    using namespace trend_list_text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape takes four characters, so i + 3 must still be inside the text. A cut-off or
        // malformed one is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const int high = platform::HexDigitValue(text[i + 2]);
            const int low = platform::HexDigitValue(text[i + 3]);
            if (high >= 0 && low >= 0) {
                // For \x5B this is 5 * 16 + 11 = 91, the code of [. The scan goes on behind it, so
                // a decoded character is never read as part of another escape.
                out += static_cast<char>(high * 16 + low);
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Writes one tool as a section headed by its kind's name. InitialTrend reads the same key names,
// so a key renamed, added or dropped here needs the same change there.
void SaveTrend(const CTrendInfo& tool, std::string& text) {
    using namespace trend_list_text;
    const int32_t kind = tool.kind;
    text += "[";
    text += GetTrendEnglishName(kind);
    text += "]\r\n";
    if (kind == trendkind::kFiboArc || kind == trendkind::kGannFanUp ||
        kind == trendkind::kGannFanDown) {
        RealLine(text, "m_fXScale", tool.xScale);
        RealLine(text, "m_fYScale", tool.yScale);
        Line(text, "m_nGannCellPrice", tool.gannPricePerBar);
    }
    if (kind == trendkind::kSymbol)
        Line(text, "m_nTrendPattern", tool.symbolId);
    if (kind == trendkind::kFourDivision)
        Line(text, "m_nGannCellPrice", tool.gannPricePerBar);
    Line(text, "m_nStartIndex", tool.barIndex[0]);
    Line(text, "m_lStartData", tool.price[0]);
    Line(text, "m_nEndIndex", tool.barIndex[1]);
    Line(text, "m_lEndData", tool.price[1]);
    Line(text, "m_nThirdIndex", tool.barIndex[2]);
    Line(text, "m_lThirdData", tool.price[2]);
    // The kind is stored a second time as a number, and on loading this number overrides the one
    // found from the section name.
    Line(text, "m_nTrendType", kind);
    Line(text, "m_bInfoDisplayOpt", tool.showInfo);
    Line(text, "m_nMask", tool.valueMultiplier);
    Line(text, "m_nValidPoint", tool.valueFormat);
    Line(text, "m_strStartTime", EscapeTrendText(tool.dateTime[0]));
    Line(text, "m_strEndTime", EscapeTrendText(tool.dateTime[1]));
    Line(text, "m_strThirdTime", EscapeTrendText(tool.dateTime[2]));
    Line(text, "m_TimeKind", tool.timeKind);
    if (kind == trendkind::kCrossMarker)
        Line(text, "m_nRegionIndex", tool.otherPaneRegion);
    Line(text, "m_bIsActive", tool.selected);
    Line(text, "m_nGannDrawFlag", tool.gannLineMask);
    Line(text, "m_color", ConvertToString(tool.attribute.colour));
    Line(text, "m_nThickness", tool.attribute.width);
    Line(text, "m_nLineStyle", tool.attribute.penStyle);
    if (kind == trendkind::kText) {
        const CHARTLOGFONT& lf = tool.attribute.font;
        Line(text, "m_strText", EscapeTrendText(tool.text));
        Line(text, "lfHeight", lf.lfHeight);
        Line(text, "lfWidth", lf.lfWidth);
        Line(text, "lfEscapement", lf.lfEscapement);
        Line(text, "lfOrientation", lf.lfOrientation);
        Line(text, "lfWeight", lf.lfWeight);
        Line(text, "lfItalic", lf.lfItalic);
        Line(text, "lfUnderline", lf.lfUnderline);
        Line(text, "lfStrikeOut", lf.lfStrikeOut);
        Line(text, "lfCharSet", lf.lfCharSet);
        Line(text, "lfOutPrecision", lf.lfOutPrecision);
        Line(text, "lfClipPrecision", lf.lfClipPrecision);
        Line(text, "lfQuality", lf.lfQuality);
        Line(text, "lfPitchAndFamily", lf.lfPitchAndFamily);
        Line(text, "lfFaceName", EscapeTrendText(FaceText(lf)));
    }
    text += "\r\n";
}

// Fills tool from one section. A key that is absent leaves the member as it came in, so
// ReadTrendList passes a freshly made tool. Values are not range-checked here; CheckTrend is
// called afterwards.
void InitialTrend(CTrendInfo& tool, std::string_view section) {
    using namespace trend_list_text;
    const size_t open = section.find('[');
    // The closing bracket is looked for behind the opening one, so a stray ] in front does not end
    // the name.
    const size_t close = section.find(']', open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || close == std::string_view::npos)
        return;
    const std::string_view name = section.substr(open + 1, close - open - 1);
    const std::string_view s = name;
    tool.kind = GetTrendID(name);
    // m_nTrendType can change tool.kind further down. The kind from the section name is kept
    // apart, so that the keys of particular kinds are chosen by the heading throughout.
    const int32_t named = tool.kind;
    if (named == trendkind::kFiboArc || named == trendkind::kGannFanUp ||
        named == trendkind::kGannFanDown) {
        TakeReal(s, "m_fXScale", section, tool.xScale);
        TakeReal(s, "m_fYScale", section, tool.yScale);
        Take(s, "m_nGannCellPrice", section, tool.gannPricePerBar);
    } else if (named == trendkind::kFourDivision) {
        Take(s, "m_nGannCellPrice", section, tool.gannPricePerBar);
    } else if (named == trendkind::kSymbol) {
        Take(s, "m_nTrendPattern", section, tool.symbolId);
    }
    Take(s, "m_nStartIndex", section, tool.barIndex[0]);
    Take(s, "m_lStartData", section, tool.price[0]);
    Take(s, "m_nEndIndex", section, tool.barIndex[1]);
    Take(s, "m_lEndData", section, tool.price[1]);
    Take(s, "m_nThirdIndex", section, tool.barIndex[2]);
    Take(s, "m_lThirdData", section, tool.price[2]);
    // Without this key the kind found from the name stands; with it, an unknown name (-1) can
    // still become a usable kind.
    Take(s, "m_nTrendType", section, tool.kind);
    Take(s, "m_bInfoDisplayOpt", section, tool.showInfo);
    Take(s, "m_nMask", section, tool.valueMultiplier);
    Take(s, "m_nValidPoint", section, tool.valueFormat);
    TakeText(s, "m_strStartTime", section, tool.dateTime[0]);
    TakeText(s, "m_strEndTime", section, tool.dateTime[1]);
    TakeText(s, "m_strThirdTime", section, tool.dateTime[2]);
    Take(s, "m_TimeKind", section, tool.timeKind);
    if (named == trendkind::kCrossMarker)
        Take(s, "m_nRegionIndex", section, tool.otherPaneRegion);
    ColorRef colour = 0;
    if (GetColor(s, "m_color", section, colour))
        tool.attribute.colour = colour;
    Take(s, "m_nThickness", section, tool.attribute.width);
    Take(s, "m_nLineStyle", section, tool.attribute.penStyle);
    Take(s, "m_bIsActive", section, tool.selected);
    Take(s, "m_nGannDrawFlag", section, tool.gannLineMask);
    // SaveTrend writes the text and font keys for text tools alone. They are tried here for each
    // kind, and where they are absent the members keep their values.
    TakeText(s, "m_strText", section, tool.text);
    CHARTLOGFONT& lf = tool.attribute.font;
    Take(s, "lfHeight", section, lf.lfHeight);
    Take(s, "lfWidth", section, lf.lfWidth);
    Take(s, "lfEscapement", section, lf.lfEscapement);
    Take(s, "lfOrientation", section, lf.lfOrientation);
    Take(s, "lfWeight", section, lf.lfWeight);
    TakeByte(s, "lfItalic", section, lf.lfItalic);
    TakeByte(s, "lfUnderline", section, lf.lfUnderline);
    TakeByte(s, "lfStrikeOut", section, lf.lfStrikeOut);
    TakeByte(s, "lfCharSet", section, lf.lfCharSet);
    TakeByte(s, "lfOutPrecision", section, lf.lfOutPrecision);
    TakeByte(s, "lfClipPrecision", section, lf.lfClipPrecision);
    TakeByte(s, "lfQuality", section, lf.lfQuality);
    TakeByte(s, "lfPitchAndFamily", section, lf.lfPitchAndFamily);
    std::string face;
    // SetFace wipes the old name, so it runs only when the key was found.
    if (GetValueString(s, "lfFaceName", section, face))
        SetFace(lf, UnescapeTrendText(face));
}

TrendCheck CheckTrend(const CTrendInfo& tool, int32_t barCount) {
    using namespace trend_list_text;
    // Kind 0 ("TREND_NONE") places nothing; 29 (the Fibonacci indicator's levels) is never
    // stored.
    if (tool.kind < trendkind::kLine || tool.kind > trendkind::kCrossMarker)
        return TrendCheck::Kind;
    // The slots are tested in the order 1, 0, 2. A kind needing one point has just slot 1 checked,
    // one needing two has slots 1 and 0; the clamp keeps the count within the three slots there
    // are.
    const int32_t needed = std::clamp(GetTrendValidIndex(tool.kind), 1, 3);
    for (int32_t k = 0; k < needed; ++k) {
        const int32_t index = tool.barIndex[static_cast<size_t>(kNeededSlots[k])];
        // With a barCount of 0 no index passes, so the tool is refused.
        if (index < 0 || index >= barCount)
            return TrendCheck::Index;
    }
    if (tool.valueMultiplier < 0 || tool.valueMultiplier > kMaxMask)
        return TrendCheck::Mask;
    if (tool.valueFormat < 0 || tool.valueFormat > kMaxDecimals)
        return TrendCheck::Decimals;
    // Comparisons with NaN are false, so a range test like those above would let it through;
    // isfinite refuses NaN and both infinities.
    if (!std::isfinite(tool.xScale) || !std::isfinite(tool.yScale))
        return TrendCheck::Scale;
    return TrendCheck::Ok;
}

// Cuts the text at each [ and treats the piece up to the next one as a section; text before the
// first [ is ignored. Tool texts fit this because EscapeTrendText keeps [ out of them. Tools that
// fail the check are counted in skipped, and the rest are still loaded.
TrendListRead ReadTrendList(std::string_view text, int32_t barCount) {
    TrendListRead read;
    for (size_t start = text.find('['); start != std::string_view::npos;) {
        const size_t next = text.find('[', start + 1);
        const std::string_view piece = text.substr(
            start, next == std::string_view::npos ? std::string_view::npos : next - start);
        // Must move on before the continue statements below, or the loop would look at the same
        // piece forever.
        start = next;
        // The toolbar section is no tool and is not counted as skipped.
        if (piece.find("[TrendMainProperty]") != std::string_view::npos)
            continue;
        CTrendInfo tool;
        InitialTrend(tool, piece);
        // A saved selection is dropped, so no tool comes back selected.
        tool.selected = 0;
        // barCount must be above zero, since std::clamp is undefined when the upper bound,
        // barCount - 1, is below 0. With 100 bars an index of 120 becomes 99 and -1 becomes 0, so
        // CheckTrend's index test then passes.
        if (tool.kind == trendkind::kHorizontal && barCount > 0) {
            // A horizontal line needs only its row: one drawn right of the newest bar stands on
            // the chart's last slot.
            for (int32_t& index : tool.barIndex)
                index = std::clamp(index, 0, barCount - 1);
        }
        if (CheckTrend(tool, barCount) != TrendCheck::Ok) {
            ++read.skipped;
            continue;
        }
        read.tools.push_back(std::move(tool));
    }
    return read;
}

}  // namespace scr3002
