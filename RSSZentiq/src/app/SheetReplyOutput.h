#pragma once
// The host's side of the add-in core's reply handling (RSSZentiq/core/ReplyHandling.h): result
// columns read and written as blocks of values in the spreadsheet host, live values through the
// live feed, the calculation held around an answer's writes, and the cells asked whether they
// still hold their function.
//
// A task's sheet text is "[document]sheet": the document the host names for the caller's cell
// (SheetRefOf) and the sheet's name. A column's write is one block, applied after the running
// calculation; "active only" means the host's active sheet.
//
// UI thread only.

#include <functional>
#include <string>

#include "RSSZentiq/core/ReplyHandling.h"
#include "platform/sheet/SheetHost.h"

namespace rss {

class LiveFeed;
class RtdTopicTable;

// "[document]sheet" of a cell.
std::string SheetRefOf(const platform::sheet::CellRef& cell);

class SheetReplyOutput final : public IReplyOutput {
public:
    struct Hooks {
        std::function<void()> brokerClosed;
        std::function<void()> refresh;
        std::function<void(std::string_view)> log;
    };

    // feed may be null (no live values).
    SheetReplyOutput(platform::sheet::SheetHost& host, RtdTopicTable& topics, LiveFeed* feed,
                     Hooks hooks = {});

    void Publish(std::string_view keyText, int32_t itemNo, int32_t dataKind,
                 std::string_view text) override;
    bool HasTopicValue(std::string_view keyText, int32_t itemNo) const override;
    bool CellHoldsFunction(const CApiRequestTask& task) override;
    void WithCalculationHeld(const std::function<void()>& writes) override;
    void ProductRequestDone() override {}
    void BrokerClosed() override;
    void RunRefreshCommand() override;
    void Log(std::string_view line) override;

    std::optional<std::vector<CellValue>> ReadColumn(const std::string& sheetRef,
                                                     const std::string& address, std::size_t rows,
                                                     bool activeOnly) override;
    void WriteColumn(const std::string& sheetRef, const std::string& address,
                     std::vector<CellValue> values) override;

private:
    std::optional<platform::sheet::CellRef> Locate(const std::string& sheetRef,
                                                   const std::string& address) const;

    platform::sheet::SheetHost& host_;
    RtdTopicTable& topics_;
    LiveFeed* feed_;
    Hooks hooks_;
};

}  // namespace rss
