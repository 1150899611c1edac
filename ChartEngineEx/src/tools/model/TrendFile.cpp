// The trend files (TrendFile.h): the .TND archive of the saved-trend map and the bar a point's
// date-time text designates.
#include "ChartEngineEx/tools/TrendFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "ChartEngineEx/canvas/ChartLog.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/seams/ChartMessageBox.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "platform/core/AppPath.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"

namespace {

// A file with a higher number is refused on load, while lower numbers are still read. A new field
// in the cell therefore needs this raised and a version test in TrendReadCellRest, like the one
// that skips the four-division code below version 1.
constexpr int32_t kTrendFileVersion = 1;
// The largest .TND file read: far above any real map (a cell is about 100 bytes).
constexpr size_t kMaxTrendFileBytes = size_t{256} << 20;
// A cell takes at least its kind's 4 bytes, an entry at least its count's.
constexpr size_t kTrendMinCellBytes = 4;
constexpr size_t kTrendMinEntryBytes = 4;
// About the bytes of a cell without a tail, to size the archive before writing.
constexpr size_t kTrendTypicalCellBytes = 24 * 4;

// The leading decimal number of a text, as the C library reads it.
int64_t TrendLeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The test lets a digit in only while value is below 2^56, so value * 10 stays near 7.2e17
        // at most and cannot overflow int64_t. Later digits are passed over without effect; a
        // 14-digit date-time such as 20240315093000 is far below the limit.
        if (value < (int64_t{1} << 56)) {
            value = value * 10 + (text[i] - '0');
        }
    }
    // Text with no digit at this place gives 0, so an empty date-time compares as earlier than a
    // filled one.
    return negative ? -value : value;
}

// Writes 24 int32 values in a fixed order, then a tail that depends on the kind. Nothing in the
// data gives a cell's length, so the next cell is found only if TrendReadCellRest takes exactly
// the same bytes; a change to one function has to be made in the other too.
void TrendWriteCell(platform::ArchiveWriter& archive, const CTrendInfoCell& cell) {
    const CTrendInfo& info = cell.info;
    // Saved points are A, B, C = points 2, 1, 3; prices and bar indexes follow the same order.
    const int32_t fields[24] = {
        info.kind,
        cell.dataKind,
        cell.paneIndex,
        cell.savedOffset[0],
        cell.savedOffset[1],
        cell.savedOffset[2],
        cell.savedDate[0],
        cell.savedDate[1],
        cell.savedDate[2],
        cell.savedTime[0],
        cell.savedTime[1],
        cell.savedTime[2],
        info.price[1],
        info.barIndex[1],
        info.price[0],
        info.barIndex[0],
        info.price[2],
        info.barIndex[2],
        info.showInfo,
        info.valueMultiplier,
        info.valueFormat,
        static_cast<int32_t>(info.attribute.colour),
        info.attribute.width,
        info.attribute.penStyle,
    };
    for (const int32_t field : fields) {
        archive.WriteInt32(field);
    }
    const CHARTLOGFONT& font = info.attribute.font;
    // Kinds without a case here have no tail, so their cell is exactly 24 * 4 = 96 bytes.
    switch (info.kind) {
        case trendkind::kText: {
            archive.WriteString(info.text);
            for (const int32_t v : {font.lfHeight, font.lfWidth, font.lfEscapement,
                                    font.lfOrientation, font.lfWeight}) {
                archive.WriteInt32(v);
            }
            for (const uint8_t v : {font.lfItalic, font.lfUnderline, font.lfStrikeOut,
                                    font.lfCharSet, font.lfOutPrecision, font.lfClipPrecision,
                                    font.lfQuality, font.lfPitchAndFamily}) {
                archive.WriteUInt8(v);
            }
            // The face name goes out only up to its terminator. Without one, std::find returns the
            // end and the whole array is written.
            const auto end = std::find(font.lfFaceName.begin(), font.lfFaceName.end(), '\0');
            archive.WriteBytesString(std::string(font.lfFaceName.begin(), end));
            break;
        }
        case trendkind::kFiboArc:
            archive.WriteFloat32(info.xScale);
            archive.WriteFloat32(info.yScale);
            break;
        case trendkind::kGannFanUp:
        case trendkind::kGannFanDown:
            archive.WriteInt32(info.gannPricePerBar);
            archive.WriteInt32(info.gannLineMask);
            archive.WriteInt32(info.gannShowInfo);
            break;
        // This kind keeps its extension code in gannPricePerBar, the field that holds a price per
        // bar for the Gann fans.
        case trendkind::kFourDivision:
            archive.WriteInt32(info.gannPricePerBar);
            break;
        case trendkind::kSymbol:
            archive.WriteInt32(info.symbolId);
            break;
        case trendkind::kCrossMarker:
            archive.WriteInt32(info.otherPaneRegion);
            break;
        default:
            break;
    }
}

// Reads the fields after the kind into the cell, each as soon as it is read; false at the first
// field the data does not hold.
bool TrendReadCellRest(platform::ArchiveReader& archive, CTrendInfoCell& cell, int64_t version) {
    CTrendInfo& info = cell.info;
    // The colour passes through a local because the table below holds int32_t pointers and the
    // attribute's colour is a COLORREF.
    int32_t colour = 0;
    // The pointers follow the order of TrendWriteCell's array without its first entry: the caller
    // has already read the kind, which decides whether there is a cell at all.
    int32_t* const fields[23] = {
        &cell.dataKind,        &cell.paneIndex,          &cell.savedOffset[0],
        &cell.savedOffset[1],  &cell.savedOffset[2],     &cell.savedDate[0],
        &cell.savedDate[1],    &cell.savedDate[2],       &cell.savedTime[0],
        &cell.savedTime[1],    &cell.savedTime[2],       &info.price[1],
        &info.barIndex[1],     &info.price[0],           &info.barIndex[0],
        &info.price[2],        &info.barIndex[2],        &info.showInfo,
        &info.valueMultiplier, &info.valueFormat,        &colour,
        &info.attribute.width, &info.attribute.penStyle,
    };
    for (int32_t* field : fields) {
        if (!archive.ReadInt32(*field)) {
            return false;
        }
        // Copied at once and not after the loop, so data that ends at the pen width still leaves
        // the colour in the partial cell, where TrendCellInRange judges it.
        if (field == &colour) {
            info.attribute.colour = static_cast<COLORREF>(colour);
        }
    }
    switch (info.kind) {
        case trendkind::kText: {
            if (!archive.ReadString(info.text)) {
                return false;
            }
            CHARTLOGFONT& font = info.attribute.font;
            for (int32_t* v : {&font.lfHeight, &font.lfWidth, &font.lfEscapement,
                               &font.lfOrientation, &font.lfWeight}) {
                if (!archive.ReadInt32(*v)) {
                    return false;
                }
            }
            for (uint8_t* v : {&font.lfItalic, &font.lfUnderline, &font.lfStrikeOut,
                               &font.lfCharSet, &font.lfOutPrecision, &font.lfClipPrecision,
                               &font.lfQuality, &font.lfPitchAndFamily}) {
                if (!archive.ReadUInt8(*v)) {
                    return false;
                }
            }
            std::string face;
            if (!archive.ReadString(face)) {
                return false;
            }
            SetChartFontFace(font, face);  // at most 31 bytes, never inside a character
            return true;
        }
        case trendkind::kFiboArc:
            return archive.ReadFloat32(info.xScale) && archive.ReadFloat32(info.yScale);
        case trendkind::kGannFanUp:
        case trendkind::kGannFanDown:
            return archive.ReadInt32(info.gannPricePerBar) &&
                   archive.ReadInt32(info.gannLineMask) && archive.ReadInt32(info.gannShowInfo);
        case trendkind::kFourDivision:
            // A version 0 file holds no code for this kind. The field then keeps its construction
            // default; reading here would take 4 bytes that belong to the next cell.
            return version < 1 || archive.ReadInt32(info.gannPricePerBar);
        case trendkind::kSymbol:
            return archive.ReadInt32(info.symbolId);
        case trendkind::kCrossMarker:
            return archive.ReadInt32(info.otherPaneRegion);
        default:
            return true;
    }
}

// Days since 1970-01-01 of a yyyymmdd date (proleptic Gregorian).
int64_t TrendDayNumber(int64_t yyyymmdd) {
    int64_t y = yyyymmdd / 10000;
    const int64_t m = yyyymmdd / 100 % 100;
    const int64_t d = yyyymmdd % 100;
    // The year is counted from March, which puts the leap day at its very end, so January and
    // February belong to the year before: 19700101 is worked out with y = 1969.
    y -= m <= 2 ? 1 : 0;
    // An era is 400 years, always 146097 days. Taking 399 off a negative year makes the division
    // round down instead of towards zero, so yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 19700101: era 4, yoe 369, doy 306, doe 369 * 365 + 92 - 3 + 306 = 135080, and 4 * 146097
    // + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The range of every field a cell takes from a file. A value outside its range is no tool any
// chart wrote: the decimals go to a "%.*f" format and the pen width and font size to the
// painter, so 50,000,000 decimals or a pen of a million pixels would freeze the chart that
// draws the tool. Fields whose every value draws (prices, flags, the Gann fan's price per bar and
// line mask) have no limit; the construction defaults of the unread fields are all in range.
bool TrendCellInRange(const CTrendInfoCell& cell) {
    const auto within = [](int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; };
    const CTrendInfo& info = cell.info;
    const CTrendAttribute& style = info.attribute;
    const CHARTLOGFONT& font = style.font;
    // The kind test relies on kLine being the lowest and kCrossMarker the highest kind. A kind
    // numbered above kCrossMarker makes the whole file fail to load until this bound moves with
    // it.
    bool ok = within(info.kind, trendkind::kLine, trendkind::kCrossMarker) &&
              within(cell.dataKind, -1, 1014) &&
              within(cell.paneIndex, -1, CTrendInfoCell::kCanvasPane) &&
              within(info.valueMultiplier, -1, 1000000000) && within(info.valueFormat, -1, 9) &&
              style.colour <= 0x00FFFFFFu && within(style.width, 0, 20) &&
              within(style.penStyle, 0, 4) && within(info.otherPaneRegion, -1, 1000) &&
              within(info.symbolId, -1, 255) && std::isfinite(info.xScale) &&
              std::isfinite(info.yScale) && within(font.lfHeight, -1000, 1000) &&
              within(font.lfWidth, -1000, 1000) && within(font.lfEscapement, -3600, 3600) &&
              within(font.lfOrientation, -3600, 3600) && within(font.lfWeight, 0, 1000);
    // Only this kind limits the field: 16 is a valid price per bar for a Gann fan but no extension
    // code.
    if (info.kind == trendkind::kFourDivision) {
        ok = ok && within(info.gannPricePerBar, -1, 4);  // the extension code
    }
    // All three slots are checked, even for a kind that uses fewer points.
    for (size_t k = 0; k < 3; ++k) {
        ok = ok && within(cell.savedOffset[k], -10000000, 10000000) &&
             within(cell.savedDate[k], 0, 99991231) && within(cell.savedTime[k], 0, 99999999) &&
             within(info.barIndex[k], kNoBarIndex, 99999999);
    }
    return ok;
}

}  // namespace

// The name goes into the loader's message about a file of another market. A kind without a name
// appears as its number.
std::string TrendMarketName(int32_t marketKind) {
    switch (marketKind) {
        case 0:
            return "株式";
        case 1:
            return "指数";
        case 2:
            return "先物";
        case 3:
            return "Option";
        default:
            return std::to_string(marketKind);
    }
}

// The layout is version text, market tag text and entry count, then for each entry its cell count,
// key and cells. The result is 0 for an empty map and 1 otherwise; the header is complete in both
// cases, so SaveTrendFile can ignore it.
int32_t SerializeTrendMap(platform::ArchiveWriter& archive, const CTrendHistory& history,
                          const CTrendMap& map) {
    size_t cellCount = 0;
    for (const auto& entry : map) {
        cellCount += entry.second ? entry.second->size() : 0;
    }
    // Room for 1000 cells is 64 + 1000 * 96 = 96064 bytes beyond what the archive already holds.
    // It is only an estimate, as text tails add to it.
    archive.reserve(archive.bytes().size() + 64 + cellCount * kTrendTypicalCellBytes);
    archive.WriteString(std::to_string(kTrendFileVersion));
    archive.WriteString(std::to_string(trendfile::kMarketTagBase + history.m_nMarketKind));
    archive.WriteInt32(static_cast<int32_t>(map.size()));
    if (map.empty()) {
        return 0;
    }
    for (const auto& [key, cells] : map) {
        // An entry without an array still writes a zero count, because map.size() has already been
        // written as the number of entries to expect.
        if (!cells) {
            archive.WriteInt32(0);
            continue;
        }
        archive.WriteInt32(static_cast<int32_t>(cells->size()));
        // No key follows a zero count. The reader relies on this and goes straight to the next
        // entry's count.
        if (cells->empty()) {
            continue;
        }
        archive.WriteString(key);
        for (const std::unique_ptr<CTrendInfoCell>& cell : *cells) {
            // A null cell is written as kind 0 so that the number of cells still matches the
            // count. The reader drops it, so it does not come back on load.
            if (!cell) {
                archive.WriteInt32(0);
            } else {
                TrendWriteCell(archive, *cell);
            }
        }
    }
    return 1;
}

// The result is 1 only when every entry was read. A 0 does not mean that the map is unchanged:
// data that breaks off midway still adds the cells read so far. Entries are merged by key, so keys
// that the file does not hold stay as they were.
int32_t SerializeTrendMap(platform::ArchiveReader& archive, const CTrendHistory& history,
                          CTrendMap* map) {
    std::string text;
    if (!archive.ReadString(text)) {
        return 0;
    }
    const int64_t version = TrendLeadingNumber(text);
    if (version > kTrendFileVersion) {
        return 0;
    }
    if (!archive.ReadString(text)) {
        return 0;
    }
    if (TrendLeadingNumber(text) != trendfile::kMarketTagBase + history.m_nMarketKind) {
        ChartMessageBox("選択されたファイルは" + TrendMarketName(history.m_nMarketKind) +
                        "情報ではありません。\n 趨勢線情報の取得を失敗しました。");
        return 0;
    }
    int32_t entries = 0;
    // An empty map's file, with its count of 0, also ends here: the result is 0 and the map is
    // untouched. The count is checked against the data before the loop trusts it.
    if (!archive.ReadInt32(entries) || entries <= 0 ||
        !archive.CountFits(entries, kTrendMinEntryBytes)) {
        return 0;
    }
    // The entries are read aside: a cell with a field out of its range refuses the whole file
    // and leaves the map as it was; a file that breaks off keeps what was read before the break.
    CTrendMap staged;
    const auto keep = [&staged, map] {
        for (auto& [key, cells] : staged) {
            (*map)[key] = std::move(cells);  // an array already there is freed with its cells
        }
    };
    for (int32_t e = 0; e < entries; ++e) {
        int32_t count = 0;
        if (!archive.ReadInt32(count)) {
            keep();
            return 0;
        }
        if (count <= 0) {
            continue;
        }
        std::string key;
        if (!archive.ReadString(key) || !archive.CountFits(count, kTrendMinCellBytes)) {
            keep();
            return 0;
        }
        auto owned = std::make_unique<CTrendCellArray>();
        // The reference stays good after owned is moved, because the move hands over the pointer
        // and not the array. The array enters staged while still empty, so keep() also takes over
        // the cells read before a break.
        CTrendCellArray& cells = *owned;
        cells.reserve(static_cast<size_t>(count));
        staged[key] = std::move(owned);  // a key read twice keeps its second array
        for (int32_t c = 0; c < count; ++c) {
            int32_t kind = 0;
            if (!archive.ReadInt32(kind)) {
                keep();
                return 0;
            }
            if (kind <= 0) {
                continue;
            }
            cells.push_back(std::make_unique<CTrendInfoCell>());
            CTrendInfoCell& cell = *cells.back();
            cell.info.kind = kind;
            const bool whole = TrendReadCellRest(archive, cell, version);
            // The range is judged before the break: a cell cut short with a bad value refuses the
            // file, while one cut short with good values is kept, its unread fields at their
            // defaults.
            if (!TrendCellInRange(cell)) {
                return 0;
            }
            if (!whole) {
                keep();
                return 0;
            }
        }
    }
    keep();
    return 1;
}

int32_t SaveTrendFile(const CTrendHistory& history, const std::string& path, const CTrendMap* map,
                      const std::string& runtimePath, int32_t createFolders) {
    // A null map writes no file, but an empty map writes one with a header and a count of 0.
    if (map == nullptr) {
        return 0;
    }
    if (createFolders != 0) {
        // mkdir makes one level at a time, so the parent comes first. The results are ignored
        // because an existing folder also reports failure.
        const std::string folder = ChartFilesFolder(runtimePath);
        ::mkdir(folder.c_str(), 0777);
        ::mkdir(platform::JoinPath(folder, "trend").c_str(), 0777);
    }
    platform::ArchiveWriter archive;
    SerializeTrendMap(archive, history, *map);
    return platform::WriteFileAtomically(path, archive.bytes()) ? 1 : 0;
}

// The map is added to and not emptied first; a caller that wants only the file's tools empties it
// with DeleteTrendMap beforehand.
int32_t LoadTrendFile(const CTrendHistory& history, const std::string& path, CTrendMap* map) {
    if (map == nullptr) {
        return 0;
    }
    const platform::Result<std::string> bytes = platform::ReadFileLimited(path, kMaxTrendFileBytes);
    if (!bytes) {
        return 0;  // a missing or unreadable file reads nothing
    }
    platform::ArchiveReader archive(*bytes);
    return SerializeTrendMap(archive, history, map);
}

// Clearing also frees the arrays and their cells, which the entries own. The map object itself
// stays with the caller.
void DeleteTrendMap(CTrendMap* map) {
    if (map != nullptr) {
        map->clear();
    }
}

// Kinds are matched by raw number, and one that is not listed, such as 15, gives 3. A new kind
// that needs another answer has to be added to a list.
int32_t GetTrendValidIndex(int32_t kind) {
    switch (kind) {
        case 3:
        case 4:
        case 5:
        case 6:
        case 11:
        case 12:
        case 13:
        case 25:
        case 26:
        case 27:
        case 28:
            return 1;
        case 1:
        case 2:
        case 7:
        case 8:
        case 9:
        case 10:
        case 14:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 24:
            return 2;
        default:
            return 3;
    }
}

// Finds the bar for one point of a tool by its date-time text. The arrays run from the newest bar
// to the oldest, while the result counts from the oldest bar, which is 0. An exact match wins; a
// time between two bars takes one of its neighbours.
extern "C" int32_t GetIndexFromTimeData(int32_t point, const CTrendInfo* record,
                                        const CProperties* properties, const int32_t* dates,
                                        const int32_t* times, int32_t count, int32_t timeKind) {
    using trendfile::kNotFound;
    if (record == nullptr) {
        return kNotFound;
    }
    const int32_t slot = point == 1 ? 1 : point == 2 ? 2 : 0;
    const int64_t p1 = TrendLeadingNumber(record->dateTime[0]);
    const int64_t p2 = TrendLeadingNumber(record->dateTime[1]);
    const int64_t p3 = TrendLeadingNumber(record->dateTime[2]);
    const int32_t kind = record->kind;
    // Tells whether this point is the later end of the tool. Between two bars, a later end moves
    // on to the following bar and any other point back to the preceding one.
    bool laterEnd = false;
    if (point == 0) {
        laterEnd = kind == trendkind::kPitchfork ? p2 < p1 && p3 < p1
                                                 : !record->dateTime[1].empty() && p2 < p1;
    } else if (point == 1) {
        // The kinds listed by number take the preceding bar for this point, wherever the other
        // points lie.
        switch (kind) {
            case 4:
            case 5:
            case 6:
            case 11:
            case 12:
            case 13:
            case 25:
            case 26:
            case 27:
                laterEnd = false;
                break;
            case trendkind::kPitchfork:
                laterEnd = p1 < p2 && p3 < p2;
                break;
            default:
                laterEnd = p1 < p2;
                break;
        }
    } else if (point == 2) {
        laterEnd = kind == trendkind::kPitchfork && p1 < p3 && p2 < p3;
    }

    // With properties given, the main time axis replaces all the series arguments, so the caller's
    // arrays, count and time kind go unused.
    if (properties != nullptr) {
        const CTimeDataCell* axis = properties->m_pMainTimeData;
        if (axis == nullptr) {
            return kNotFound;
        }
        times = axis->GetTimeData();
        // Without separate dates, the times array itself holds the yyyymmdd dates, and the
        // comparison below scales them to match.
        dates = axis->IsDateDataUse() != 0 ? axis->GetDateData() : nullptr;
        count = axis->GetDataCnt();
        timeKind = axis->GetTimeKind();
    }
    if (times == nullptr || count <= 0) {
        return kNotFound;
    }
    const std::string& text = record->dateTime[static_cast<size_t>(slot)];
    int64_t target = TrendLeadingNumber(text);
    // These time kinds compare whole days: the first 8 characters, 20240315, become
    // 20240315000000, the form a bar without a separate time takes below.
    if (timeKind == 2 || timeKind == 3 || timeKind == 4) {
        target = TrendLeadingNumber(std::string_view(text).substr(0, 8)) * 1000000;
    }
    constexpr int32_t kEmptyBar = 99999999;
    int32_t previous = kNotFound;
    int32_t newest = kNotFound;
    int64_t newestBar = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = count - 1 - i;  // bar index i, from the oldest bar on
        // An empty bar is skipped but still counts towards i, so the index stays a position in the
        // full series.
        if (times[at] == kEmptyBar) {
            continue;
        }
        const int64_t bar = dates != nullptr ? int64_t{dates[at]} * 1000000 + times[at]
                                             : int64_t{times[at]} * 1000000;
        if (bar == target) {
            return i;
        }
        if (bar > target) {
            if (previous == kNotFound) {
                return kNotFound;  // before the oldest bar
            }
            // Without separate dates, time kinds 3 and 4 take the preceding bar even for a later
            // end.
            const bool takeThis =
                laterEnd && (dates != nullptr || (timeKind != 3 && timeKind != 4));
            return takeThis ? i : previous;
        }
        previous = i;
        newest = i;
        newestBar = bar;
    }
    // Here the target is later than all the filled bars. Only a series without separate dates may
    // still attach it to the newest bar.
    if (dates != nullptr || newest == kNotFound) {
        return kNotFound;
    }
    const int64_t newestDate = newestBar / 1000000;
    const int64_t targetDate = target / 1000000;
    if (timeKind == 4 && newestDate / 100 == targetDate / 100) {
        return newest;  // the same month
    }
    // Real day numbers are needed across a month end: from 20240229 to 20240305 is 5 days and is
    // accepted, though the plain numbers differ by 76.
    if (timeKind == 3 && TrendDayNumber(targetDate) - TrendDayNumber(newestDate) <= 5) {
        return newest;  // within the week of the newest bar
    }
    return kNotFound;
}
