#pragma once
// The add-in's application object: what the process holds from its open step to its end, the
// five commands of the add-in's toolbar and the sheet and workbook events.
//
// The process has no unload of its own (it ends with the session, or is killed): the two flags
// the toolbar switches, order enable and message show, are saved to ToolbarEnv.ini at every
// change, in one replacing write (temporary file and rename), in the user's settings folder of
// the add-in, <data folder>/VarendaVuzadiSecurities/Quorvex Zentiq/RSS, which is made (0700) when
// it is missing. The file's section is "TOOLBAR", its keys "ORDERENABLE" (default 0) and
// "MESSAGESHOW" (default 1); a value that is not a number reads as 0.
//
// The open step reads the data dictionary (RSS/DataDictionary.dat; without it a message box says
// so and the add-in goes on with none), registers every declared function of the registration
// table with the host, sets the toolbar's buttons and their states and connects to the running
// program when it is there;
// without it the add-in opens as 未接続 and connects when the user presses the connection button.
// A state button shows its state as checked or not, with the caption of that state as its text
// and tool tip.
//
// UI thread only.

#include <functional>
#include <map>
#include <set>
#include <string>

#include "RSSZentiq/core/DataDictionary.h"
#include "RSSZentiq/core/RtdTopicTable.h"
#include "app/AddinWindows.h"
#include "app/FunctionTable.h"
#include "platform/sheet/SheetHost.h"

namespace rss {

// What the application object needs of the request channel to the running program.
class AddinChannel {
public:
    virtual ~AddinChannel() = default;
    // Opens the program's shared areas; true when the request, reply and real-time areas opened.
    virtual bool OpenChannel() = 0;
    // Closes the areas and forgets the broker window; the cached prices stay.
    virtual void CloseChannel() = 0;
    virtual bool IsRequestAreaOpen() const = 0;
    // After a connect: the start-up requests (account, products, positions, orders, relay
    // orders, then the log-in that registers for notices), the code and message files read
    // again, and the latest prices of the cached ones asked for.
    virtual void SendConnectRequests() = 0;
    // After the start-up requests: the values of the live cells, which showed #N/A while
    // disconnected, asked for (core AskLiveValuesOnConnect).
    virtual void AskLiveValuesOnConnect(const DataDictionary& /*dictionary*/,
                                        RtdTopicTable& /*topics*/) {}
    // The margin record is to be asked for again (the Refresh command).
    virtual void InvalidateMargin() {}
    // The Refresh command: the kept lists (orders, positions, relay orders) asked for again at
    // once.
    virtual void RefreshLists() {}
    // The Refresh command: the values of the live cells asked for again (core RefreshLiveValues).
    virtual void RefreshLiveValues(const DataDictionary& /*dictionary*/, RtdTopicTable& /*topics*/,
                                   bool /*connected*/) {}
    // Replies awaited and writes queued are dropped (a sheet activated, a disconnect).
    virtual void DropRequestTasks() {}
    // The cell tasks of a closing workbook without an automatic-refresh timer are dropped.
    virtual void DropCellTasks(const std::string& /*document*/) {}
    // The user entered a formula into a cell ("[document]sheet", "B3"): a table function's
    // question is asked again.
    virtual void FormulaEntered(const std::string& /*sheetRef*/, const std::string& /*address*/,
                                const std::string& /*formula*/) {}
};

class CVOSRSSApp {
public:
    static constexpr const char* kAddinName = "RSSZentiq";
    static constexpr const char* kToolbarSection = "TOOLBAR";
    static constexpr const char* kOrderEnableKey = "ORDERENABLE";
    static constexpr const char* kMessageShowKey = "MESSAGESHOW";

    struct Options {
        std::string addinFolder;     // the add-in's own files (RSS/ of the install)
        std::string settingsFolder;  // where ToolbarEnv.ini lives; empty: the user's folder
    };

    CVOSRSSApp(platform::sheet::SheetHost& host, AddinWindows& windows, AddinChannel& channel,
               Options options);
    ~CVOSRSSApp();
    CVOSRSSApp(const CVOSRSSApp&) = delete;
    CVOSRSSApp& operator=(const CVOSRSSApp&) = delete;

    // <data folder>/VarendaVuzadiSecurities/Quorvex Zentiq/RSS.
    static std::string UserSettingsFolder();

    // The body of a worksheet function of the table, for the open step to register (before it
    // runs). A declared function without one answers as if no process ran: an order or table
    // function its call text, a live or value function #N/A.
    void setFunctionBody(const std::string& name, platform::sheet::FunctionBody body);

    // The open step (see above); false when the host refused a registration (a table fault).
    bool OnAddInOpen();
    // The process ends: the channel is closed (the flags were saved at their last change).
    void ExitInstance();

    // The toolbar's commands.
    void FunctionInput();
    void SetOrderEnable();
    void Refresh();
    void ConnectionStatus();
    void MessageShowOnOff();
    // The program's broker window has gone (its closing notice): a connected add-in disconnects.
    void OnBrokerClosed();

    bool orderEnable() const { return orderEnable_; }
    bool messageShow() const { return messageShow_; }
    bool connected() const { return connected_; }
    bool refreshing() const { return refreshing_; }
    // Whether a table function's call from this cell is one that the Refresh command caused: a
    // call while the command runs, or the first call after it from a cell it re-entered (Calc
    // calculates the re-entered cells after the command has ended). Once per cell and Refresh.
    bool TakeRefreshing(const platform::sheet::CellRef& caller);
    bool inWorkbookEvent() const { return inWorkbookEvent_; }
    const std::string& addinFolder() const { return options_.addinFolder; }
    const DataDictionary& dictionary() const { return dictionary_; }
    RtdTopicTable& topics() { return topics_; }
    const std::string& settingsFile() const { return settingsFile_; }
    // Why the last save of ToolbarEnv.ini failed; empty after a good one.
    const std::string& settingsError() const { return settingsError_; }

private:
    void onEvent(const platform::sheet::SheetEvent& event);
    void loadDataDictionary();
    void readSettings();
    void saveSettings();
    void showStates();
    void connect();
    void disconnect();

    platform::sheet::SheetHost& host_;
    AddinWindows& windows_;
    AddinChannel& channel_;
    Options options_;
    std::string settingsFile_;
    std::string settingsError_;
    std::map<std::string, platform::sheet::FunctionBody> bodies_;  // by table name
    DataDictionary dictionary_;  // read once at the open, only read afterwards
    RtdTopicTable topics_{&dictionary_};

    bool orderEnable_ = false;
    bool connected_ = false;
    bool messageShow_ = true;
    bool inWorkbookEvent_ = false;
    bool refreshing_ = false;
    // The cells the last Refresh re-entered whose call has not come yet, and those whose call came
    // while it ran.
    std::set<platform::sheet::CellRef> refreshCells_;
    std::set<platform::sheet::CellRef> refreshServed_;
};

}  // namespace rss
