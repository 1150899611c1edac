#pragma once
// The add-in's master data: one 203-byte product record per currency pair, as the program sends
// them (request kinds 98 and 21), and the program's code and message tables (Data/CodeInfo.dat,
// Data/ErrorMessage.dat) read with the program's own table readers.
//
// Rules
// - The tables are read from the program's Data/ folder named in the channel header, when that
//   folder is absolute, exists and has no ".." component; otherwise from the install's Data/
//   folder. A file that cannot be read leaves its table empty, silently.
// - Code keys are upper-cased when read and the code asked for is upper-cased before the lookup
//   (ASCII letters; other characters compare as they are).
// - Message texts are filled by "%s" only (FormatMessageText): a text from a file is never a
//   printf format.
// - A product record whose price decimals lie outside 0..10 counts as unknown: GetCurrencyInfo
//   gives null and GetPriceFormat an empty text, so a peer's number never reaches a format.
// - Records accumulate: a row for a known pair overwrites its record in place (its position in
//   GetAllCurrencyInfo stays), a new pair is appended. Records are never removed.
// UI thread only.
//
// Layer: Qt-free (RSSZentiq-core).

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "KXBizManager/master/ErrorMessageTable.h"

namespace rss {

// The largest number of price decimals a product may have.
inline constexpr int32_t kMaxPriceDecimals = 10;

class CMasterManager {
public:
    CMasterManager() = default;
    CMasterManager(const CMasterManager&) = delete;
    CMasterManager& operator=(const CMasterManager&) = delete;

    // The folder the tables are read from for a program folder named in the channel header
    // (see Rules), without a trailing '/'.
    static std::string DataFolderFor(std::string_view programFolder);
    // Sets the program folder (the channel header's text; empty when not connected) the tables
    // are read from by the next load.
    void SetProgramFolder(std::string_view programFolder);
    const std::string& DataFolder() const { return dataFolder_; }

    // Read Data/CodeInfo.dat and Data/ErrorMessage.dat of the data folder, replacing the table;
    // false (table empty) when the file cannot be read.
    bool LoadCodeInfo();
    bool LoadErrorMessage();
    // Both tables read again.
    void ReloadMasterFiles();

    // The record of the symbol (exact, case-sensitive), or null when there is none or it counts
    // as unknown. Valid until the record is overwritten by the next row of its pair.
    const tagRSS_MASTER_INFO* GetCurrencyInfo(std::string_view symbol) const;
    // Every record in the order added (those with bad decimals too).
    const std::vector<std::unique_ptr<tagRSS_MASTER_INFO>>& GetAllCurrencyInfo() const {
        return records_;
    }
    // Appends a copy of the row as a new record and maps its symbol to it.
    void AddMasterInfo(const tagRSS_MASTER_INFO& row);
    // A row of a product-master answer: overwrites the record of its pair in place, or adds it.
    // A row whose pair is empty is ignored (false).
    bool StoreMasterRow(const tagRSS_MASTER_INFO& row);

    // The text of the code in the category; empty (emptyDefault) or "-" when either is unknown.
    std::string GetCodeToStr(std::string_view category, std::string_view code,
                             bool emptyDefault) const;
    // The lines of a category as read (empty when unknown).
    std::vector<std::string> GetCodeList(std::string_view category) const;
    // The message of the trimmed code with each "%s" filled from the arguments; empty when the
    // code is unknown.
    std::string GetErrorMessage(std::string_view code,
                                std::initializer_list<MessageArg> args = {}) const;
    // "%.<d>f" for the symbol's decimals d; empty when the symbol is unknown.
    std::string GetPriceFormat(std::string_view symbol) const;
    // The number written with the symbol's decimals; empty when the symbol is unknown.
    std::string FormatPrice(std::string_view symbol, double value) const;

private:
    std::string dataFolder_ = DataFolderFor({});
    std::vector<std::unique_ptr<tagRSS_MASTER_INFO>> records_;
    std::unordered_map<std::string, tagRSS_MASTER_INFO*> bySymbol_;
    CodeInfoTable codes_;
    ErrorMessageTable messages_;
};

// The symbol of a record: its first field up to its terminator, at most 8 bytes.
std::string SymbolOf(const tagRSS_MASTER_INFO& record);
// The record's price decimals when they lie within 0..kMaxPriceDecimals.
bool HasUsableDecimals(const tagRSS_MASTER_INFO& record);

// The process's master data, made on the first call; DestroyMasterManager ends it (the
// process's exit, and between tests).
CMasterManager& MasterManager();
void DestroyMasterManager();

}  // namespace rss
