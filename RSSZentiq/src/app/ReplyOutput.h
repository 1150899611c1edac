#pragma once
// The process's side of the core's reply and notice handling (RSSZentiq/core/ReplyHandling.h):
// live values through the LiveFeed, the tables' columns through the sheet host, the
// calculation held around an answer's writes, and the application object's commands.
//
// - A column is read in one block read of the host's cells (readBlock, one request to Calc) and
//   written as one deferred block; it is read only while its sheet is the active one when
//   activeOnly asks for that. Before a notice rewrites several tables, their cells and columns
//   are read in one request (readMany) and each is answered from it once; a column written
//   meanwhile is read anew.
// - The calculation is held (manual) around an answer's writes and set back to what it was on
//   every path, a write that throws included.
// - A sheet reference is "[document]sheet"; a bare sheet name means the current document.
//
// UI thread only.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "RSSZentiq/core/ReplyHandling.h"
#include "app/LiveFeed.h"
#include "platform/sheet/SheetHost.h"

namespace rss {

class ReplyOutput final : public IReplyOutput {
public:
    struct Commands {
        std::function<void()> brokerClosed;
        std::function<void()> refresh;
    };

    // Host, feed and topics must outlive the output.
    ReplyOutput(platform::sheet::SheetHost& host, LiveFeed& feed, const RtdTopicTable& topics,
                Commands commands);

    // The cell of a sheet reference ("[document]sheet") and an address ("$B$3").
    static std::optional<platform::sheet::CellRef> CellOf(const std::string& sheetRef,
                                                          const std::string& address);

    void Publish(std::string_view keyText, int32_t itemNo, int32_t dataKind,
                 std::string_view text) override;
    bool TopicWaitsForValue(std::string_view keyText, int32_t itemNo) const override;
    bool HasTopic(std::string_view keyText, int32_t itemNo) const override;
    bool CellHoldsFunction(const CApiRequestTask& task) override;
    bool SheetShown(const CApiRequestTask& task) override;
    void ReadAhead(const std::vector<ColumnAhead>& columns) override;
    void ForgetReadAhead() override;
    void WithCalculationHeld(const std::function<void()>& writes) override;
    void ForgetLiveValues() override;
    void BrokerClosed() override;
    void RunRefreshCommand() override;
    void Log(std::string_view line) override;
    std::optional<std::vector<CellValue>> ReadColumn(const std::string& sheetRef,
                                                     const std::string& address, std::size_t rows,
                                                     bool activeOnly) override;
    void WriteColumn(const std::string& sheetRef, const std::string& address,
                     std::vector<CellValue> values, std::size_t fromRow = 0) override;

private:
    platform::sheet::SheetHost& host_;
    LiveFeed& feed_;
    const RtdTopicTable& topics_;
    Commands commands_;
    // What ReadAhead read, by sheet reference and address; each taken once.
    std::map<std::pair<std::string, std::string>, platform::sheet::CellContents> aheadCells_;
    std::map<std::pair<std::string, std::string>, std::vector<CellValue>> aheadColumns_;
};

}  // namespace rss
