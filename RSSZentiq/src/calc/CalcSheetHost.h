#pragma once
// The spreadsheet host (platform/sheet/SheetHost.h) as LibreOffice Calc gives it to the add-in
// process: calls, subscriptions, commands and events arrive over the CalcLink; deferred writes and
// live values go back over it.
//
// What Calc gives and what it does not (yet) over this link:
// - a call carries its converted arguments and the caller cell the extension found by searching
//   for the formula that names the call's references (none for a call without a reference);
// - a live function's cells are one volatile result in Calc per function and argument list; the
//   process runs the function's body when the first cell subscribes, the topic the body listens to
//   is tied to that result, and every publishTopic of that topic is pushed to Calc;
// - a call's caller cell and references, and an event, name their document (Calc's runtime id);
//   a deferred write goes to the document its cell names and Calc applies it on its main thread
//   after the calculation; a write for a document that has closed (or none) is dropped;
// - a state button's state is pushed to Calc on every change and whenever Calc asks ("states");
// - reenterFormulas is one request that Calc carries out in one pass (the Refresh command);
// - readMany is one request for its cells and blocks when they are of one document (a block
//   one column wide may come back as the column's values);
// - readBlock is one request for the whole rectangle (Calc answers with getDataArray); only an
//   answer that would pass the line limit comes back in more than one, each of whole rows;
// - readCell, readBlock, findFormulas, findCall and the sheets are asked of Calc and waited for (at
//   most kRequestTimeoutMs; one asked while another waits is answered after it); the calculation
//   mode and screen updating are sent to it. Manual calculation holds the calculation over the
//   deferred writes that follow: Calc holds it only while it applies them, so a formula entered
//   in Calc meanwhile is calculated as usual and a document its user set to manual stays so.
//   Calc answers on its main thread, so none of them can be answered while Calc waits for a value
//   function of ours: then they give nullopt / nothing at once, and so they do while a
//   subscription is handled (Calc does not wait for its answer, but a live body has no need to
//   read). Order and command bodies, which Calc does not wait for, may read.
//
// Threads: the UI thread. Layer: view.

#include <QJsonObject>

#include <map>
#include <set>
#include <string>

#include "calc/CalcLink.h"
#include "platform/sheet/SheetHost.h"

namespace rss::calc {

// Wire values (see CalcLink.h) to and from the host's values.
QJsonObject ToWire(const platform::sheet::CellValue& value);
platform::sheet::CellValue CellValueFromWire(const QJsonObject& value);
// The call in Calc's API formula syntax, the same in every locale: the add-in function by its
// service and name ("=COM.ZENTIQ.RSS.FUNCTIONS.FXONEORDER("), ";" between arguments, texts with
// a quote doubled, references B3, B3:D9, $Sheet2.B3 or $'My sheet'.B3.
std::string ApiFormula(const platform::sheet::FunctionCall& call);
platform::sheet::Argument ArgumentFromWire(const QJsonObject& value,
                                           platform::sheet::ArgumentKind kind,
                                           const std::string& document = {});

class CalcSheetHost final : public platform::sheet::SheetHost {
public:
    // Calc answers on its main thread, which a loaded machine can keep busy for seconds; a
    // question given up too soon loses the table call that asked it.
    static constexpr int kRequestTimeoutMs = 10000;
    // A block write is sent in pieces of whole rows of about this many bytes at most.
    static constexpr qint64 kMaxBlockPieceBytes = CalcLink::kMaxLine / 4;

    CalcSheetHost();
    ~CalcSheetHost() override;

    bool listen(const std::string& socketPath, std::string* error);
    // What arrived, for the process's log: called with a one-line summary of every message, and
    // of every request asked of Calc (a JSON object {"asked": request}).
    void setTrace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }
    CalcLink& link() { return *link_; }

    bool registerFunction(platform::sheet::FunctionSpec spec,
                          platform::sheet::FunctionBody body) override;
    bool registerCommand(std::string name, std::function<void()> command) override;
    void setCommandBar(std::vector<platform::sheet::CommandButton> buttons) override;
    void setCommandState(const std::string& command, bool checked) override;
    size_t reenterFormulas(const std::vector<std::string>& texts,
                           std::vector<platform::sheet::CellRef>* entered = nullptr) override;
    // The document of the message being handled, or of the last one (for the test control).
    std::string currentDocument() const { return document_.toStdString(); }
    void deferWrite(platform::sheet::CellWrite write) override;
    // In order behind the messages the link holds (CalcLink::afterPending).
    void afterEarlierCalls(std::function<void()> step) override;
    std::optional<platform::sheet::CellContents> readCell(
        const platform::sheet::CellRef& cell) const override;
    std::optional<std::vector<std::vector<platform::sheet::CellValue>>> readBlock(
        const platform::sheet::CellRef& first, int32_t rows, int32_t columns) const override;
    ManyRead readMany(const std::vector<platform::sheet::CellRef>& cells,
                      const std::vector<BlockRead>& blocks) const override;
    std::vector<platform::sheet::CellRef> findFormulas(std::string_view text) const override;
    std::optional<platform::sheet::CellRef> findCall(
        std::string_view function,
        const std::vector<platform::sheet::Argument>& arguments) const override;
    std::string activeSheet() const override;
    std::string activeDocument() const override;
    std::vector<std::string> visibleSheets() const override;
    std::optional<std::string> shownSheet(std::string_view document) const override;
    void setCalculationMode(platform::sheet::CalculationMode mode) override;
    platform::sheet::CalculationMode calculationMode() const override { return mode_; }
    void setScreenUpdating(platform::sheet::ScreenUpdating updating) override;
    void setEventHandler(std::function<void(const platform::sheet::SheetEvent&)> handler) override;
    platform::sheet::CellValue listenTopic(const std::string& topic) override;
    void publishTopic(const std::string& topic, platform::sheet::CellValue value) override;
    void setTopicHandlers(platform::sheet::TopicHandlers handlers) override;
    // The X11 window of the current document's frame, which the process's windows stand over;
    // 0 when Calc reports none (no display, another window system) or does not answer.
    uint64_t frameWindow() const;
    // The chooser's operations, each one request to Calc; the selection watcher is told by Calc
    // ("selection" messages) while it is set.
    // The title Calc gave with the document's last selection (activeCell, selection).
    std::string workbookTitle(std::string_view document) const override;
    std::optional<platform::sheet::CellRef> activeCell(std::string_view document) const override;
    std::optional<platform::sheet::RangeRef> selection(std::string_view document) const override;
    bool selectRange(const platform::sheet::RangeRef& range) override;
    void watchSelection(std::function<void(const platform::sheet::RangeRef&)> handler) override;
    // Sets the cell's API formula (ApiFormula) and answers whether Calc took it: a formula that
    // does not compile, or names a function Calc does not know, is taken back.
    bool writeFormulaNow(const platform::sheet::CellRef& cell,
                         const platform::sheet::FunctionCall& call) override;
    // The same for many cells in one request ("formulas"), all taken or none; the answer is
    // waited for longer the more cells it sets.
    bool writeFormulasNow(const std::vector<platform::sheet::FormulaEntry>& entries) override;

private:
    struct Function {
        platform::sheet::FunctionSpec spec;
        platform::sheet::FunctionBody body;
    };

    void handle(const QJsonObject& message, std::function<void(QJsonObject)> reply);
    platform::sheet::CellValue call(const QJsonObject& message);
    void subscribe(const QString& calcTopic, std::function<void(QJsonObject)> reply,
                   const QJsonObject& message);
    void unsubscribe(const QString& calcTopic);
    // Asks Calc about the current document; nullopt while Calc waits for us or on no answer.
    std::optional<QJsonObject> ask(QJsonObject message) const;
    void sendState(const std::string& command, bool checked);
    bool documentOpen(const std::string& document) const;

    std::unique_ptr<CalcLink> link_;
    std::map<std::string, Function> functions_;  // by upper-case name
    std::map<std::string, std::function<void()>> commands_;
    std::vector<platform::sheet::CommandButton> commandBar_;
    std::function<void(const platform::sheet::SheetEvent&)> eventHandler_;
    platform::sheet::TopicHandlers topicHandlers_;
    std::function<void(const std::string&)> trace_;
    platform::sheet::CalculationMode mode_ = platform::sheet::CalculationMode::Automatic;

    QString document_;                       // of the message being handled, or the last one
    std::set<std::string> closedDocuments_;  // told closed, not heard from since
    std::map<std::string, bool> commandStates_;
    bool calcWaits_ = false;  // handling a call or subscription Calc waits for
    std::map<std::string, platform::sheet::CellValue> topicValues_;
    mutable std::map<std::string, std::string> titles_;      // document -> its title, as last read
    std::map<QString, std::string> calcTopics_;              // Calc's result key -> topic
    std::map<std::string, std::set<QString>> topicResults_;  // topic -> Calc's result keys
    std::vector<std::string>* listening_ = nullptr;          // topics the running body listens to
    std::function<void(const platform::sheet::RangeRef&)> selectionWatcher_;
};

}  // namespace rss::calc
