// The chart product table: currency pairs and their request codes, read from the chart product
// file.

#include <cstdio>

#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "tradeagent-api/StringUtil.h"
#include "varenda-tradeagent/DaruChartMessageUtil.h"

namespace kxl {
namespace {

// Built on first use, so it is ready even for callers that run during static initialization. All
// functions below share this one table. Rows are held by pointer, so a row keeps its address when
// the vector grows.
std::vector<std::unique_ptr<CurrencyPairInfo>>& table() {
    static std::vector<std::unique_ptr<CurrencyPairInfo>> rows;
    return rows;
}

std::string trimmed(std::string text) {
    StringUtil::trim(text);
    return text;
}

constexpr const char* kSection = "FX";
constexpr const char* kCountKey = "count";
// A value of the file is read into a buffer of this size, as the file's readers always did.
constexpr std::size_t kValueBufferSize = 128;
// Keys are numbered "01", "02", ...; a count beyond three digits is taken as a damaged file.
constexpr int32_t kMaxRows = 999;

}  // namespace

// The first matching row wins. Without a match the result is empty and kind keeps the value the
// caller gave it, so test the result before using kind.
std::string DaruChartMessageUtil::parseRequestCode(const std::string& requestCode,
                                                   PriceKindEnum& kind) {
    for (const auto& row : table()) {
        if (row->getRequestCode0() == requestCode) {
            kind = static_cast<PriceKindEnum>(0);
            return row->getSymbolCode();
        }
        if (row->getRequestCode1() == requestCode) {
            kind = static_cast<PriceKindEnum>(1);
            return row->getSymbolCode();
        }
    }
    return std::string();
}

std::string DaruChartMessageUtil::getRequestCode(const std::string& symbolCode,
                                                 PriceKindEnum kind) {
    for (const auto& row : table()) {
        if (row->getSymbolCode() == symbolCode) {
            // A kind other than 0 or 1 gives an empty string, the same result as an unknown
            // symbol.
            if (kind == 0) {
                return row->getRequestCode0();
            }
            return kind == 1 ? row->getRequestCode1() : std::string();
        }
    }
    return std::string();
}

// "USDJPY, A1 ,B2" gives the symbol "USDJPY" and the codes "A1" and "B2". Without a comma the row
// stays blank; with a single comma only the symbol is set.
CurrencyPairInfo DaruChartMessageUtil::parseCurrencyPairText(const std::string& text) {
    CurrencyPairInfo row;
    const std::size_t first = text.find(',');
    if (first == std::string::npos) {
        return row;
    }
    row.setSymbolCode(trimmed(text.substr(0, first)));
    const std::size_t second = text.find(',', first + 1);
    if (second == std::string::npos) {
        return row;
    }
    row.setRequestCode0(trimmed(text.substr(first + 1, second - first - 1)));
    // Takes the text after the last comma, not after the second: in "S,A,x,B" the code is "B" and
    // "x" is ignored.
    row.setRequestCode1(trimmed(text.substr(text.rfind(',') + 1)));
    return row;
}

// Adds to the table without clearing it. After a second load the older rows still win in the
// lookups, so call clearCurrencyPairs() first to replace them.
void DaruChartMessageUtil::loadChartProductFile(const std::string& path) {
    const platform::IniFile file(path);
    const int32_t count = file.GetInt(kSection, kCountKey, 0);
    for (int32_t i = 1; i <= count && i <= kMaxRows; ++i) {
        char key[8];
        // Pads to two digits: 7 gives "07" and 100 gives "100". With kMaxRows at 999 the key fits
        // the buffer with its terminating zero.
        std::snprintf(key, sizeof key, "%02d", static_cast<int>(i));
        // A missing key reads as empty text and still adds a row, a blank one.
        const std::string value = file.GetString(kSection, key, "", kValueBufferSize);
        table().push_back(std::make_unique<CurrencyPairInfo>(parseCurrencyPairText(value)));
    }
}

std::string DaruChartMessageUtil::defaultChartProductFilePath() {
    return platform::JoinPath(platform::GetAppPath(), platform::kDataFolder, "ChartProduct.ini");
}

// Gives the live table, not a copy: later loads, appends and clears show through the reference.
const std::vector<std::unique_ptr<CurrencyPairInfo>>& DaruChartMessageUtil::getCurrencyPairs() {
    return table();
}

// The row must not be null, because the lookups dereference each entry without a check.
void DaruChartMessageUtil::appendCurrencyPair(std::unique_ptr<CurrencyPairInfo> row) {
    table().push_back(std::move(row));
}

// Destroys the rows, so pointers and references to them taken earlier become invalid.
void DaruChartMessageUtil::clearCurrencyPairs() {
    table().clear();
}

}  // namespace kxl
