/*
 * Ties the sheet host, the toolbar, the settings file and the request channel together from the
 * open step to the end of the process. OnAddInOpen loads settings and dictionary, registers
 * functions and commands, tries the channel, shows the states and only then takes sheet events.
 * Function bodies are looked up once in that step, so they must be set before it. Afterwards
 * commands and events drive the channel, and showStates redraws the buttons whenever a flag or the
 * connection is switched. Refresh notes the cells it re-enters, and TakeRefreshing uses up those
 * notes one call at a time.
 */
#include "app/CVOSRSSApp.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/IniFile.h"
#include "platform/core/ProxySettings.h"
#include "platform/ui/MessageBox.h"

namespace rss {

using platform::sheet::CellValue;
using platform::sheet::SheetError;
using platform::sheet::SheetEvent;

namespace {

constexpr const char* kSettingsFileName = "ToolbarEnv.ini";

const char* OrderEnableCaption(bool on) {
    return on ? "注文できます。" : "注文できません。";
}
const char* ConnectionCaption(bool on) {
    return on ? "接続" : "未接続";
}
const char* MessageShowCaption(bool on) {
    return on ? "メッセージ表示" : "メッセージ非表示";
}

// A settings value as the add-in reads it: true when the text, cut as its 128-byte buffer, is a
// decimal number other than 0 (leading digits count, anything else reads as 0).
bool Flag(const platform::IniFile& ini, const char* key, const char* defaultValue) {
    const std::string text = ini.GetString(CVOSRSSApp::kToolbarSection, key, defaultValue, 128);
    // For example "1" and "2x" read as on, while "0", "on" and an empty text read as off.
    return std::strtol(text.c_str(), nullptr, 10) != 0;
}

}  // namespace

// Host, windows and channel are held by reference and must outlive this object. The commands and
// the event handler given to the host capture this, so the host must not call them after the
// object has gone.
CVOSRSSApp::CVOSRSSApp(platform::sheet::SheetHost& host, AddinWindows& windows,
                       AddinChannel& channel, Options options)
    : host_(host), windows_(windows), channel_(channel), options_(std::move(options)) {
    if (options_.settingsFolder.empty()) {
        options_.settingsFolder = UserSettingsFolder();
    }
    settingsFile_ = (std::filesystem::path(options_.settingsFolder) / kSettingsFileName).string();
}

CVOSRSSApp::~CVOSRSSApp() = default;

std::string CVOSRSSApp::UserSettingsFolder() {
    return (std::filesystem::path(platform::UserAppDataFolder()) / "RSS").string();
}

void CVOSRSSApp::setFunctionBody(const std::string& name, platform::sheet::FunctionBody body) {
    bodies_[name] = std::move(body);
}

bool CVOSRSSApp::OnAddInOpen() {
    // The settings come first because showStates draws from the flags, and the dictionary before
    // the connection because the live values are asked for with it.
    readSettings();
    loadDataDictionary();

    bool registered = true;
    for (const TableFunction& function : AddinRegistrationTable().functions) {
        if (!function.declared || function.selfCheck) {
            continue;  // the four preset and slippage functions are never offered
        }
        if (function.kind == TableFunction::Kind::Rate) {
            continue;  // Calc reads the program's rate server itself
        }
        platform::sheet::FunctionBody body;
        if (auto found = bodies_.find(function.name); found != bodies_.end()) {
            body = found->second;
        } else if (function.kind == TableFunction::Kind::Order ||
                   function.kind == TableFunction::Kind::Table) {
            // The closure owns its text, built once here, so it does not depend on the table entry
            // when a cell calls it later.
            body = [text = CallText(function.name)](const platform::sheet::CallContext&) {
                return CellValue::Text(text);
            };
        } else {
            body = [](const platform::sheet::CallContext&) {
                return CellValue::Error(SheetError::NotAvailable);
            };
        }
        // The host call stands left of && so that it runs even after an earlier refusal. The other
        // way round, the first false would skip every later registration.
        registered =
            host_.registerFunction(ToFunctionSpec(function), std::move(body)) && registered;
    }
    const std::map<std::string, std::function<void()>> commands = {
        {"FunctionInput", [this] { FunctionInput(); }},
        {"SetOrderEnable", [this] { SetOrderEnable(); }},
        {"Refresh", [this] { Refresh(); }},
        {"ConnectionStatus", [this] { ConnectionStatus(); }},
        {"MessageShowOnOff", [this] { MessageShowOnOff(); }},
    };
    for (const std::string& name : AddinRegistrationTable().commands) {
        auto command = commands.find(name);
        // A command named in the table without a handler here counts as a refused registration,
        // and a handler the table does not name is not registered.
        registered =
            command != commands.end() && host_.registerCommand(name, command->second) && registered;
    }

    if (channel_.OpenChannel()) {
        connected_ = true;
        channel_.SendConnectRequests();
        channel_.AskLiveValuesOnConnect(dictionary_, topics_);
    }
    // Drawn after the connection attempt, so the connection button opens with the outcome already
    // on it.
    showStates();
    // Taking events last keeps them from starting a refresh while functions and connection are
    // still being set up.
    host_.setEventHandler([this](const SheetEvent& event) { onEvent(event); });
    return registered;
}

void CVOSRSSApp::ExitInstance() {
    // Either sign is enough to close, since the request area's state and the flag are kept
    // separately.
    if (channel_.IsRequestAreaOpen() || connected_) {
        channel_.CloseChannel();
    }
    connected_ = false;
}

void CVOSRSSApp::loadDataDictionary() {
    const std::string path =
        (std::filesystem::path(options_.addinFolder) / "DataDictionary.dat").string();
    std::vector<std::string> skipped;
    platform::Result<DataDictionary> loaded = LoadDataDictionary(path, &skipped);
    // Skipped entries are only reported; the rest of the dictionary is still used when the load as
    // a whole succeeds.
    for (const std::string& reason : skipped) {
        std::fprintf(stderr, "RSSZentiq: DataDictionary.dat: %s\n", reason.c_str());
    }
    if (!loaded) {
        std::fprintf(stderr, "RSSZentiq: %s\n", loaded.error().message.c_str());
        platform::ui::ShowMessageBox(nullptr, "DataDictionary.dat ファイルオープンエラー", "",
                                     platform::ui::kMessageBoxOk);
        return;
    }
    // Assigned into the existing member because topics_ holds its address; replacing the object
    // itself would leave that pointer behind.
    dictionary_ = std::move(*loaded);
}

void CVOSRSSApp::readSettings() {
    const platform::IniFile ini(settingsFile_);
    orderEnable_ = Flag(ini, kOrderEnableKey, "0");
    messageShow_ = Flag(ini, kMessageShowKey, "1");
}

void CVOSRSSApp::saveSettings() {
    // The folder is made when it is missing (only for this user); without it nothing is saved.
    if (auto made = platform::CreateSettingsFolder(settingsFile_); !made) {
        settingsError_ = made.error().message;
    } else {
        const std::array<platform::IniFile::Entry, 2> entries{{
            {kToolbarSection, kOrderEnableKey, orderEnable_ ? "1" : "0"},
            {kToolbarSection, kMessageShowKey, messageShow_ ? "1" : "0"},
        }};
        platform::IniFile ini(settingsFile_);
        std::string error;
        // Every save overwrites settingsError_, so a good write clears an earlier failure. The
        // flag in memory keeps its new value even when the write fails.
        settingsError_ = ini.WriteEntries(entries, &error) ? std::string() : error;
    }
    if (!settingsError_.empty()) {
        std::fprintf(stderr, "RSSZentiq: the toolbar settings were not saved: %s\n",
                     settingsError_.c_str());
    }
}

void CVOSRSSApp::showStates() {
    // The captions first: a host shows a state button's caption with its state.
    host_.setCommandBar({{"FunctionInput", "関数入力"},
                         {"SetOrderEnable", OrderEnableCaption(orderEnable_)},
                         {"Refresh", "更新"},
                         {"ConnectionStatus", ConnectionCaption(connected_)},
                         {"MessageShowOnOff", MessageShowCaption(messageShow_)}});
    host_.setCommandState("SetOrderEnable", orderEnable_);
    host_.setCommandState("ConnectionStatus", connected_);
    host_.setCommandState("MessageShowOnOff", messageShow_);
}

void CVOSRSSApp::FunctionInput() {
    windows_.FunctionInput();
}

void CVOSRSSApp::SetOrderEnable() {
    // Switched first, because both the save and the redraw read the member.
    orderEnable_ = !orderEnable_;
    saveSettings();
    showStates();
}

void CVOSRSSApp::MessageShowOnOff() {
    messageShow_ = !messageShow_;
    saveSettings();
    showStates();
}

void CVOSRSSApp::Refresh() {
    channel_.RefreshLists();
    channel_.InvalidateMargin();
    channel_.RefreshLiveValues(dictionary_, topics_, connected_);
    // While this is set, onEvent ignores the cell changes that re-entering causes, and
    // TakeRefreshing answers calls directly instead of from refreshCells_.
    refreshing_ = true;
    refreshCells_.clear();
    refreshServed_.clear();
    const std::vector<std::string> texts(kRefreshFormulaPrefixes.begin(),
                                         kRefreshFormulaPrefixes.end());
    std::vector<platform::sheet::CellRef> entered;
    host_.reenterFormulas(texts, &entered);
    refreshing_ = false;
    // Only cells not yet served stay marked. If A1 and B1 are re-entered and A1's call comes
    // during the command, B1 alone is kept: its next call is taken as refreshed, the one after is
    // not.
    for (const platform::sheet::CellRef& cell : entered) {
        if (refreshServed_.count(cell) == 0) {
            refreshCells_.insert(cell);
        }
    }
    refreshServed_.clear();
}

bool CVOSRSSApp::TakeRefreshing(const platform::sheet::CellRef& caller) {
    if (refreshing_) {
        // insert reports true only for a cell's first call during the command; after it, erase
        // does the same by removing the mark.
        return refreshServed_.insert(caller).second;
    }
    return refreshCells_.erase(caller) != 0;
}

void CVOSRSSApp::ConnectionStatus() {
    if (!connected_) {
        connect();
    } else {
        disconnect();
    }
    // Redrawn after a failed connect as well, so the button shows the real state.
    showStates();
}

void CVOSRSSApp::connect() {
    if (!channel_.OpenChannel()) {
        channel_.CloseChannel();  // whatever opened is let go; the add-in stays disconnected
        return;
    }
    connected_ = true;
    channel_.SendConnectRequests();
    channel_.AskLiveValuesOnConnect(dictionary_, topics_);
}

void CVOSRSSApp::disconnect() {
    channel_.CloseChannel();
    connected_ = false;
    // Closing the channel and dropping the awaited replies and queued writes are separate calls; a
    // disconnect needs both.
    channel_.DropRequestTasks();
}

void CVOSRSSApp::OnBrokerClosed() {
    // ConnectionStatus toggles, so without this test a closing notice would make a disconnected
    // add-in try to connect.
    if (connected_) {
        ConnectionStatus();
    }
}

void CVOSRSSApp::onEvent(const SheetEvent& event) {
    switch (event.kind) {
        case SheetEvent::Kind::SheetActivate:
            // Calc shows no cut or copy mode; screen updating is the add-in's own to switch.
            if (!channel_.IsRequestAreaOpen()) {
                return;
            }
            // Dropped before the refresh, because Refresh asks for the lists anew and dropping
            // afterwards would discard those requests.
            channel_.DropRequestTasks();
            Refresh();
            return;
        case SheetEvent::Kind::WorkbookOpen:
            if (!channel_.IsRequestAreaOpen()) {
                return;
            }
            // Held during the refresh so that a cell change reported meanwhile is not taken for
            // the user's own entry.
            inWorkbookEvent_ = true;
            Refresh();
            inWorkbookEvent_ = false;
            return;
        case SheetEvent::Kind::WorkbookBeforeClose:
            // Needs no open request area: tasks of a closing workbook are dropped while
            // disconnected too.
            channel_.DropCellTasks(event.document);
            return;
        case SheetEvent::Kind::SheetChange: {
            // Changes made by a refresh or a workbook event are not the user's entries, and
            // passing them on would ask the questions a second time.
            if (!channel_.IsRequestAreaOpen() || inWorkbookEvent_ || refreshing_ || !event.cell) {
                return;
            }
            // The cell names its document as the calls' callers do (the tasks' sheet texts).
            const platform::sheet::CellRef& cell = *event.cell;
            const std::optional<platform::sheet::CellContents> contents = host_.readCell(cell);
            if (!contents || contents->formula.empty() ||
                contents->value.kind == platform::sheet::CellValue::Kind::Error) {
                return;
            }
            // Cell B3 of Sheet1 in Book1 is passed as "[Book1]Sheet1" and "B3".
            channel_.FormulaEntered("[" + cell.document + "]" + cell.sheet,
                                    platform::sheet::FormatA1(cell.column, cell.row),
                                    contents->formula);
            return;
        }
    }
}

}  // namespace rss
