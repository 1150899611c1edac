#pragma once
// A series dragged from one pane to another, of the same chart window or of another one: the
// drag block (private format "CF_LONGARRAY") and its checks.
//
// The block is int32 words, little-endian:
//   0-2   left 0 (the sender's array addresses mean nothing to a receiver)
//   3     n: bars sent (the time axis's slots minus its feed blanks)
//   4     k: value arrays of the series (1 to 7)
//   5     chart style of the draw object        6  time kind     7  time term
//   8     the time axis's id in the sender      9  the series' id in the sender
//   10    data kind                             11 date-array flag d (nonzero: dates follow)
//   12    base value                            13 base-use flag
//   14    the series' value multiplier            15 its decimals (0 in a block that lacks them:
//         the receiver takes multiplier 1 and no decimals)
//   16-99 left 0: the style record (DALLPROP) holds texts and travels by value beside the block
//   100-  n times, then n dates when d is set, then the k arrays of n values each, from the
//         newest bar on; the block holds room for N slots per array (N the slots with the feed
//         blanks), the rest zero.
// A receiver takes a block only when n, k and N fit its size (SeriesDragShape).
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <string>
#include <vector>

#include "ChartEngineEx/records/StyleRecords.h"

#pragma GCC visibility push(default)

namespace seriesdrag {

inline constexpr const char* kFormat = "CF_LONGARRAY";
inline constexpr int32_t kHeaderWords = 100;
inline constexpr int32_t kDragKindDrop = 3;
inline constexpr int32_t kMultiplierWord = 14;
inline constexpr int32_t kDecimalsWord = 15;
// The index-option dialog ("INDEX OPTION") run through the chart dialogs' door.
inline constexpr int32_t kIndexOptionDialog = 131;

}  // namespace seriesdrag

// The members of the index-option dialog: 0 "右側新規インデックス", 1 "右側既存インデックス統合",
// 2 "左側新規インデックス", 3 "左側既存インデックス統合", 4 "インデックス非表示".
struct DIndexOptionMembers {
    int32_t m_nIndexOption = 0;
};

// A dragged series as a drop hands it over: the block and the style record.
struct SeriesDropBlock {
    std::vector<int32_t> words;
    DALLPROP style;
};

// Where the parts of a block lie.
struct SeriesDragShape {
    int32_t bars = 0;       // n
    int32_t arrays = 0;     // k
    int32_t dates = 0;      // d: 1 when dates follow the times
    int32_t slotCount = 0;  // N: the room per array
};

// The block's shape when n, k and N fit its size; false for a block that does not hold what its
// header announces.
bool SeriesDragShapeOf(const std::vector<int32_t>& words, SeriesDragShape* shape);

// The words of a block as bytes (little-endian) and back; false for bytes that are not whole
// words or are shorter than the header.
std::string SeriesDragBytes(const std::vector<int32_t>& words);
bool SeriesDragWords(const std::string& bytes, std::vector<int32_t>* words);

#pragma GCC visibility pop
