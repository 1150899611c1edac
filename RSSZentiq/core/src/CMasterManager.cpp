/*
 * Holds the reference data that the rest of the code looks up: a code table, a message table and
 * one record per symbol. ReloadMasterFiles reads the two tables from the data folder, while
 * records come in row by row through StoreMasterRow or AddMasterInfo. Code lookups work because
 * keys are upper-cased both when loaded and when queried. The price functions go through
 * GetCurrencyInfo, which hides records with unusable decimals. MasterManager builds one shared
 * instance on first use.
 */
#include "RSSZentiq/core/CMasterManager.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "KXCommonLib/text/KXCommonUtil.h"
#include "platform/core/Files.h"

namespace rss {

namespace {

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// The code table's text with every code key upper-cased: in a line that opens no category, the
// text before its first "=".
std::string WithUpperCaseKeys(std::string_view content) {
    std::string out;
    out.reserve(content.size());
    std::size_t start = 0;
    while (start < content.size()) {
        // The newline stays part of the line, so the pieces join up to a text of the same length,
        // even when the last line has no newline.
        std::size_t end = content.find('\n', start);
        end = end == std::string_view::npos ? content.size() : end + 1;
        std::string_view line = content.substr(start, end - start);
        const std::size_t equals = line.find('=');
        if (line.find('#') == std::string_view::npos && equals != std::string_view::npos) {
            out += UpperAscii(line.substr(0, equals));
            out += line.substr(equals);
        } else {
            out += line;
        }
        start = end;
    }
    return out;
}

// Accepts an absolute path to an existing directory with no ".." component. Whole components are
// compared, so "/opt/a..b" can pass while "/opt/../b" is refused.
bool IsUsableProgramFolder(std::string_view folder) {
    if (folder.empty() || folder.front() != '/') {
        return false;
    }
    for (std::size_t start = 0; start <= folder.size();) {
        std::size_t end = folder.find('/', start);
        end = end == std::string_view::npos ? folder.size() : end;
        if (folder.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    struct stat info {};
    return ::stat(std::string(folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// The field may be filled to its last byte with no terminator, so the length is bounded by the
// array size.
std::string SymbolOf(const tagRSS_MASTER_INFO& record) {
    return std::string(record.currencyPair,
                       ::strnlen(record.currencyPair, sizeof record.currencyPair));
}

bool HasUsableDecimals(const tagRSS_MASTER_INFO& record) {
    return record.priceDecimals >= 0 && record.priceDecimals <= kMaxPriceDecimals;
}

// Trailing slashes are dropped before joining: "/opt/app//" gives "/opt/app/Data", and "/" gives
// "/Data". An unusable folder falls back to the application path.
std::string CMasterManager::DataFolderFor(std::string_view programFolder) {
    if (IsUsableProgramFolder(programFolder)) {
        std::string folder(programFolder);
        while (!folder.empty() && folder.back() == '/') {
            folder.pop_back();
        }
        return folder + "/Data";
    }
    return GetAppPath() + "/Data";
}

// Changes the path only. Tables already loaded stay as they are until ReloadMasterFiles runs.
void CMasterManager::SetProgramFolder(std::string_view programFolder) {
    dataFolder_ = DataFolderFor(programFolder);
}

bool CMasterManager::LoadCodeInfo() {
    platform::Result<std::string> content =
        platform::ReadFileLimited(dataFolder_ + "/CodeInfo.dat", platform::kMaxDataFileBytes);
    if (!content) {
        // Old codes are cleared on a failed read, so lookups fall back to their default instead of
        // giving stale text.
        codes_.Clear();
        return false;
    }
    std::string_view text = *content;
    // A UTF-8 byte order mark would otherwise become part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    codes_.Parse(WithUpperCaseKeys(text));
    return true;
}

bool CMasterManager::LoadErrorMessage() {
    return messages_.Load(dataFolder_ + "/ErrorMessage.dat");
}

void CMasterManager::ReloadMasterFiles() {
    LoadCodeInfo();
    LoadErrorMessage();
}

// Gives null both for an unknown symbol and for a record whose decimals are out of range. The
// manager keeps ownership of the record.
const tagRSS_MASTER_INFO* CMasterManager::GetCurrencyInfo(std::string_view symbol) const {
    const auto found = bySymbol_.find(std::string(symbol));
    if (found == bySymbol_.end() || !HasUsableDecimals(*found->second)) {
        return nullptr;
    }
    return found->second;
}

void CMasterManager::AddMasterInfo(const tagRSS_MASTER_INFO& row) {
    // Each record has its own allocation, so growth of the vector leaves the raw pointers in
    // bySymbol_ valid.
    records_.push_back(std::make_unique<tagRSS_MASTER_INFO>(row));
    bySymbol_[SymbolOf(row)] = records_.back().get();
}

// Overwrites a known symbol's record in place, so pointers from GetCurrencyInfo stay valid and see
// the new values. A row with an empty symbol is refused.
bool CMasterManager::StoreMasterRow(const tagRSS_MASTER_INFO& row) {
    const std::string symbol = SymbolOf(row);
    if (symbol.empty()) {
        return false;
    }
    const auto found = bySymbol_.find(symbol);
    if (found != bySymbol_.end()) {
        *found->second = row;
    } else {
        AddMasterInfo(row);
    }
    return true;
}

std::string CMasterManager::GetCodeToStr(std::string_view category, std::string_view code,
                                         bool emptyDefault) const {
    if (const CodeInfoGroup* group = codes_.FindGroup(category)) {
        const auto found = group->codes.find(UpperAscii(code));
        if (found != group->codes.end()) {
            return found->second;
        }
    }
    return emptyDefault ? std::string() : std::string("-");
}

std::vector<std::string> CMasterManager::GetCodeList(std::string_view category) const {
    std::vector<std::string> lines;
    codes_.GetCodeList(category, lines);
    return lines;
}

std::string CMasterManager::GetErrorMessage(std::string_view code,
                                            std::initializer_list<MessageArg> args) const {
    return messages_.Format(TrimBlanks(code), args);
}

// A record with 3 decimals gives "%.3f"; a symbol without a usable record gives an empty string.
std::string CMasterManager::GetPriceFormat(std::string_view symbol) const {
    const tagRSS_MASTER_INFO* record = GetCurrencyInfo(symbol);
    return record != nullptr ? "%." + std::to_string(record->priceDecimals) + "f" : std::string();
}

std::string CMasterManager::FormatPrice(std::string_view symbol, double value) const {
    const tagRSS_MASTER_INFO* record = GetCurrencyInfo(symbol);
    if (record == nullptr) {
        return {};
    }
    // The largest double prints 309 digits before the point; with sign, point and terminator that
    // leaves room for 88 decimals.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(record->priceDecimals), value);
    return text;
}

namespace {
std::unique_ptr<CMasterManager>& Instance() {
    static std::unique_ptr<CMasterManager> instance;
    return instance;
}
}  // namespace

CMasterManager& MasterManager() {
    std::unique_ptr<CMasterManager>& instance = Instance();
    if (!instance) {
        instance = std::make_unique<CMasterManager>();
        instance->ReloadMasterFiles();
    }
    return *instance;
}

// Ends the life of every reference MasterManager has returned. The next call there builds a new
// instance and reads the files again, but starts without the stored records.
void DestroyMasterManager() {
    Instance().reset();
}

}  // namespace rss
