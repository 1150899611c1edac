/*
 * Reads a text table that describes the fields of fixed binary records, then finds fields by name
 * or number and extracts their text. The file gives lengths but no offsets: the parser adds the
 * lengths up line by line, so the order of lines within a kind decides where each field lies.
 * Fields that would reach beyond a known record size are left out at parse time, and reading a
 * field checks again against the actual row. Lookups return indexes or pointers into the
 * dictionary, which must therefore stay alive and unchanged while they are used.
 */
#include "RSSZentiq/core/DataDictionary.h"

#include <algorithm>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "RSSZentiq/core/AddinText.h"
#include "platform/core/Files.h"
#include "tradeagent-api/StringUtil.h"

namespace rss {

// Gives the size of the record each request kind uses, which the parser takes as the limit for
// offsets. A kind without a record here gives nullopt, and its items then pass without an upper
// limit. A new kind needs its case here to get that check.
std::optional<std::size_t> DictionaryRowSize(int32_t kind) {
    switch (kind) {
        case RSS_REQ_MARGIN_MASTER:
        case RSS_REQ_PRODUCT_MASTER:
            return sizeof(tagRSS_MASTER_INFO);
        case RSS_REQ_WORKING_ORDERS:
            return sizeof(_tag_OrderInfo);
        case RSS_REQ_POSITIONS:
            return sizeof(_tag_PositionInfo);
        case RSS_REQ_ORDER_HISTORY:
            return sizeof(RssOrderHistoryRow);
        case RSS_REQ_EXECUTIONS:
            return sizeof(RssExecutionRow);
        case RSS_REQ_MARGIN_STATUS:
            return sizeof(RssMarginRecord);
        case RSS_REQ_LATEST_PRICE:
        case RSS_REQ_ALL_LATEST_PRICES:
            return sizeof(RssRealPriceRecord);
        case RSS_REQ_DAILY_BARS:
            return sizeof(RssDailyBarRow);
        case RSS_REQ_CHART_BARS:
            return sizeof(_tag_HistoricalRateData);
        case RSS_REQ_RELAY_ORDERS:
            return sizeof(_tag_RelayOrderInfo);
        case RSS_REQ_ORDER_DETAIL:
            return sizeof(RssOrderStatusRow);
        default:
            return std::nullopt;
    }
}

// Each entry is one line of at least 10 pieces separated by ":", with an optional eleventh piece
// of further names separated by "|". Bad lines are dropped and parsing goes on; skipped, which may
// be null, receives a message for each of them.
DataDictionary ParseDataDictionary(std::string_view content, std::vector<std::string>* skipped) {
    DataDictionary items;
    std::string group = "start";
    int64_t running = 0;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        end = end == std::string_view::npos ? content.size() : end;
        const std::string_view line = TrimBlanks(content.substr(start, end - start));
        start = end + 1;
        // Counted before blank and "#" lines are passed over, so that messages give the line's
        // place in the file.
        ++lineNumber;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string> pieces;
        SplitString(line, ":", pieces);
        // A line dropped here adds nothing to the running offset, so the fields after it in the
        // group move forward by its length.
        if (pieces.size() < 10) {
            if (skipped != nullptr) {
                skipped->push_back("line " + std::to_string(lineNumber) + ": " +
                                   std::to_string(pieces.size()) + " pieces, 10 needed");
            }
            continue;
        }
        DataDictionaryItem item;
        item.kind = kxl::StringUtil::parseInt(pieces[0]);
        item.itemNo = kxl::StringUtil::parseInt(pieces[1]);
        item.name = pieces[2];
        item.altName = pieces[3];
        item.valueType = kxl::StringUtil::parseInt(pieces[4]);
        item.displayType = kxl::StringUtil::parseInt(pieces[5]);
        item.dashWhenEmpty = kxl::StringUtil::parseInt(pieces[6]);
        item.length = kxl::StringUtil::parseInt(pieces[7]);
        item.currencyAffix = kxl::StringUtil::parseInt(pieces[8]);
        item.offsetReset = kxl::StringUtil::parseInt(pieces[9]);
        if (pieces.size() > 10 && !pieces[10].empty()) {
            SplitString(pieces[10], "|", item.otherNames);
        }
        // The kind is compared as text with that of the previous usable line. A kind that comes
        // back after another one starts again at offset 0, so its lines have to stand together.
        if (pieces[0] != group) {
            group = pieces[0];
            running = 0;
        }
        // Lets a group begin a second layout over the same bytes: with lengths 8, 4 and 10 the
        // offsets are 0, 8 and 12, but a reset on the third puts it at 0.
        if (item.offsetReset == 1) {
            running = 0;
        }
        const int64_t offset = running;
        // The offset moves on before the item is checked, so an item rejected below still takes up
        // its bytes and later items keep their places. A negative length counts as 0 and can't
        // move the offset back.
        running += item.length > 0 ? item.length : 0;
        const std::optional<std::size_t> rowSize = DictionaryRowSize(item.kind);
        // Display type 7 shows the field and the one behind it ("%s[%s]"): both must lie inside.
        const int64_t reach = item.displayType == 7 ? 2 * int64_t{item.length} : item.length;
        // A length of zero or less is refused for all kinds, the upper limit applies to kinds with
        // a known row. For an unknown kind the message shows a 0-byte row.
        if (item.length <= 0 || (rowSize && offset + reach > static_cast<int64_t>(*rowSize))) {
            if (skipped != nullptr) {
                skipped->push_back("line " + std::to_string(lineNumber) + ": item " + item.name +
                                   " at " + std::to_string(offset) + " of length " +
                                   std::to_string(reach) + " is outside the " +
                                   std::to_string(rowSize.value_or(0)) + "-byte row of kind " +
                                   std::to_string(item.kind));
            }
            continue;
        }
        item.offset = static_cast<int32_t>(offset);
        items.push_back(std::move(item));
    }
    return items;
}

platform::Result<DataDictionary> LoadDataDictionary(const std::string& path,
                                                    std::vector<std::string>* skipped) {
    platform::Result<std::string> content =
        platform::ReadFileLimited(path, platform::kMaxDataFileBytes);
    // A read error is passed on to the caller, whereas bad lines inside a readable file are merely
    // listed in skipped.
    if (!content) {
        return content.error();
    }
    std::string_view text = *content;
    // A UTF-8 byte order mark would otherwise stick to the first line, hiding a leading "#" or
    // spoiling its kind number.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    return ParseDataDictionary(text, skipped);
}

std::string DataDictionaryPath() {
    return GetAddInPath() + "DataDictionary.dat";
}

// The first match in file order wins when two items of a kind share a name. The main name, the
// alternative name and the further names count equally, letter case aside. Returns -1 when nothing
// fits.
int32_t FindDictionaryEntry(const DataDictionary& dictionary, std::string_view name, int32_t kind) {
    for (std::size_t i = 0; i < dictionary.size(); ++i) {
        const DataDictionaryItem& item = dictionary[i];
        if (item.kind == kind &&
            (EqualsIgnoringCase(item.name, name) || EqualsIgnoringCase(item.altName, name) ||
             std::any_of(
                 item.otherNames.begin(), item.otherNames.end(),
                 [&](const std::string& other) { return EqualsIgnoringCase(other, name); }))) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

const DataDictionaryItem* FindDictionaryItem(const DataDictionary& dictionary,
                                             std::string_view name, int32_t kind) {
    const int32_t index = FindDictionaryEntry(dictionary, name, kind);
    return index < 0 ? nullptr : &dictionary[static_cast<std::size_t>(index)];
}

const DataDictionaryItem* FindDictionaryItemByNumber(const DataDictionary& dictionary, int32_t kind,
                                                     int32_t itemNo) {
    for (const DataDictionaryItem& item : dictionary) {
        if (item.kind == kind && item.itemNo == itemNo) {
            return &item;
        }
    }
    return nullptr;
}

const DataDictionaryItem* GetDictionaryEntry(const DataDictionary& dictionary, std::size_t index) {
    // The unsigned index needs one comparison: a -1 from FindDictionaryEntry cast to std::size_t
    // becomes the largest value and gives null.
    return index < dictionary.size() ? &dictionary[index] : nullptr;
}

// The row must have rowSize readable bytes. An item at offset 12 with length 8 needs a row of at
// least 20, and a shorter one gives an empty text.
std::string DictionaryFieldText(const DataDictionaryItem& item, const void* row,
                                std::size_t rowSize) {
    // This check also covers items of kinds for which the parser knew no row size. Negative values
    // are excluded first, as the casts would turn them into huge ones.
    if (item.offset < 0 || item.length <= 0 ||
        static_cast<std::size_t>(item.offset) + static_cast<std::size_t>(item.length) > rowSize) {
        return {};
    }
    return GetRssText(static_cast<const char*>(row) + item.offset,
                      static_cast<std::size_t>(item.length));
}

}  // namespace rss
