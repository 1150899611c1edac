#pragma once
// The add-in's data dictionary (RSS/DataDictionary.dat): where each item the worksheet functions
// name lies in a data row of its request kind, and how it is shown and published.
//
// File format (UTF-8 text lines): each line trimmed; empty lines and lines starting with "#" are
// skipped; a line is split at ":" (SplitString) into at least ten pieces: kind, itemNo, name,
// altName, valueType, displayType, dashWhenEmpty, length, currencyAffix, offsetReset, and
// optionally further names of the item separated by "|" (the names the function chooser's fixed
// item lists offer; pieces past the eleventh are ignored; numbers are decimal, text that is none
// reads as 0). An item's
// offset is the running offset of its group: it starts at 0 with every change of the kind text
// and with offsetReset 1, and grows by each item's length.
//
// Positions in the loaded list are part of the format: 0-7 the product items (kind 21, in the
// 203-byte product row), 8-20 the price items (kind 27, in the 245-byte price entry), 21-37 the
// margin items (kind 26, in the 363-byte margin record), then the items of the tables.
//
// A line with fewer than ten pieces, or whose field does not lie inside the row of its kind, is
// skipped and its reason kept (line number and cause); the running offset still counts its
// length, so the items after it stay where the file puts them.
//
// The dictionary is read once and only read afterwards. Any thread may read it.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace rss {

struct DataDictionaryItem {
    int32_t kind = 0;
    int32_t itemNo = 0;
    std::string name;
    std::string altName;
    int32_t valueType = 0;      // RTD value: 1 text, 2 or 3 number
    int32_t displayType = 0;    // result-table format, 0 to 7
    int32_t dashWhenEmpty = 0;  // non-zero: an empty or zero field shows "-"
    int32_t offset = 0;         // computed while loading
    int32_t length = 0;
    int32_t currencyAffix = 0;                 // 0 none; 1 to 4 where the currency goes
    int32_t offsetReset = 0;                   // 1: the item starts again at offset 0
    std::vector<std::string> otherNames = {};  // further names it is found by
};

using DataDictionary = std::vector<DataDictionaryItem>;

// Dictionary positions of the record items.
inline constexpr std::size_t kProductItemsFirst = 0;
inline constexpr std::size_t kProductItemsLast = 7;
inline constexpr std::size_t kPriceItemsFirst = 8;
inline constexpr std::size_t kPriceItemsLast = 20;
inline constexpr std::size_t kMarginItemsFirst = 21;
inline constexpr std::size_t kMarginItemsLast = 37;

// The size of the data row that items of the kind describe; for kind 31, whose rows have three
// layouts, the largest (224). nullopt for a kind without rows of its own.
std::optional<std::size_t> DictionaryRowSize(int32_t kind);

// The items of the text; the reasons of the lines skipped are appended to skipped when given.
DataDictionary ParseDataDictionary(std::string_view content,
                                   std::vector<std::string>* skipped = nullptr);
// The items of the file (RSS/DataDictionary.dat: DataDictionaryPath()); fails when the file
// cannot be read (the caller shows "DataDictionary.dat ファイルオープンエラー" and goes on with an
// empty dictionary).
platform::Result<DataDictionary> LoadDataDictionary(const std::string& path,
                                                    std::vector<std::string>* skipped = nullptr);
std::string DataDictionaryPath();

// The index of the first item of the kind whose name, altName or one of its otherNames equals
// the name, ignoring the case of ASCII letters; -1 when there is none.
int32_t FindDictionaryEntry(const DataDictionary& dictionary, std::string_view name, int32_t kind);
// The first such item, or null.
const DataDictionaryItem* FindDictionaryItem(const DataDictionary& dictionary,
                                             std::string_view name, int32_t kind);
// The first item of the kind with that item number, or null.
const DataDictionaryItem* FindDictionaryItemByNumber(const DataDictionary& dictionary, int32_t kind,
                                                     int32_t itemNo);
// The item at the position, or null past the end.
const DataDictionaryItem* GetDictionaryEntry(const DataDictionary& dictionary, std::size_t index);

// The UTF-8 text of an item's CP932 field in a row of rowSize bytes: up to its first NUL, within
// the item's length. Empty when the field does not lie inside the row.
std::string DictionaryFieldText(const DataDictionaryItem& item, const void* row,
                                std::size_t rowSize);

}  // namespace rss
