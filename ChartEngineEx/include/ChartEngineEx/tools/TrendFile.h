#pragma once
// The trend files: the saved-trend map (a chart key's drawing tools as cells), its .TND file and
// the bar a point's date-time text designates.
//
// The map holds, per chart key, an array of cells; a null array and a null cell are allowed and
// are skipped (written as a count or kind of 0). The holder of the map owns its arrays and cells;
// an array replaced under a key is freed with its cells.
//
// .TND file (an archive, platform/core/Archive.h): the text "1" (format version), the text of
// 99990 + market kind, the entry count, then per entry its cell count, its key (only when cells
// follow) and its cells. A cell is int32 0 for a null one, else 24 int32 fields (kind, data kind,
// pane index, the three saved offsets, dates and times of points A, B, C = points 2, 1, 3, then
// price and bar index of points 2, 1, 3, the value-label flag, value multiplier, value format,
// colour, pen width and pen style) and a tail by kind: 5 the text and the font (five int32,
// eight bytes, the face name), 8 two float32 scales, 12 and 13 the Gann price per bar, line mask
// and label flag, 22 its extension code (format version 1 on), 27 the symbol id, 28 the other
// pane's region.
//
// Reading checks every count against the bytes left, refuses a version above 1 (result 0, no
// message) and a market tag of another market kind (result 0 and a message naming the kind the
// chart expects, through the chart message box). A read that breaks off keeps what it read so far
// (the cell being read included) and answers 0. Files are written to a temporary file and
// renamed; a missing file reads as 0 with the map unchanged.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/tools/CTrendInfo.h"

#pragma GCC visibility push(default)

namespace platform {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform

class CProperties;

// One chart key's cells (null cells allowed) and the map of every key (null arrays allowed).
using CTrendCellArray = std::vector<std::unique_ptr<CTrendInfoCell>>;
using CTrendMap = std::map<std::string, std::unique_ptr<CTrendCellArray>>;

namespace trendfile {
inline constexpr int32_t kMarketTagBase = 99990;
inline constexpr int32_t kNotFound = -99999999;
// The saved-trend manager ("DTrendHandle"), run through the chart dialogs' door.
inline constexpr int32_t kTrendHandleDialog = 5081;
}  // namespace trendfile

class CCanvasBase;

// What the saved-trend manager works on: it lists the map, writes it to a chosen .TND file with
// SaveTrendFile, replaces it from one with DeleteTrendMap and LoadTrendFile, and deletes
// entries.
struct DTrendHandleMembers {
    int32_t m_nMarketKind = -1;
    CTrendMap* m_pMap = nullptr;
    std::string m_strText;
    CCanvasBase* m_pCanvas = nullptr;
    CTrendHistory* m_pHistory = nullptr;
};

// The name of a market kind in the mismatch message: "株式", "指数", "先物", "Option", or the
// kind's number for a kind outside 0 to 3.
std::string TrendMarketName(int32_t marketKind);

// Writes the map: 1, or 0 for an empty map (its header and a count of 0 are written all the
// same).
int32_t SerializeTrendMap(platform::ArchiveWriter& archive, const CTrendHistory& history,
                          const CTrendMap& map);
// Reads a file's content into the map (see the header comment): 1 when every entry was read. A
// cell with a field outside its range refuses the file (0) and leaves the map as it was.
int32_t SerializeTrendMap(platform::ArchiveReader& archive, const CTrendHistory& history,
                          CTrendMap* map);

// Writes the map to path through a temporary file; with createFolders, first makes
// <runtimePath>/chartInfo and <runtimePath>/chartInfo/trend. 1 when written, 0 when not.
int32_t SaveTrendFile(const CTrendHistory& history, const std::string& path, const CTrendMap* map,
                      const std::string& runtimePath, int32_t createFolders);
// Reads path into the map: SerializeTrendMap's result, 0 for a file that cannot be read.
int32_t LoadTrendFile(const CTrendHistory& history, const std::string& path, CTrendMap* map);
// Frees every array and cell and empties the map.
void DeleteTrendMap(CTrendMap* map);

// The points of a tool kind that must land on data when tools are restored: 1, 2 or 3.
int32_t GetTrendValidIndex(int32_t kind);

extern "C" {
// The bar index (0 the oldest) that the date-time text of the record's point 1 (point 0),
// point 2 (1) or point 3 (2) designates, or -99999999 when it designates none. The bars are the
// main time axis of properties when given, else the arrays (newest bar first, count slots,
// dates may be null: the times then hold the dates of daily and longer bars). Date-times are
// compared as the integers date * 1000000 + time. Exported by name for the settings dialogs.
int32_t GetIndexFromTimeData(int32_t point, const CTrendInfo* record, const CProperties* properties,
                             const int32_t* dates, const int32_t* times, int32_t count,
                             int32_t timeKind);
}

#pragma GCC visibility pop
