#pragma once
// The add-in's windows as its core reaches them: the function chooser (the FunctionInput
// command) and the confirmation and receipt windows, opened by their screen number ("2008",
// "2099", ...) with the texts and records the opener hands them (ScreenLinkItems, the opener's
// own copies, alive until the call returns). A number without a window opens nothing and
// answers 2, as a window closed without confirming does, so nothing is ordered unconfirmed.
//
// The process's windows (DialogWindows) are Qt dialogs shown over Calc: top-level, raised,
// transient for Calc's frame window where Calc reports it (X11), and modal for the process while
// Calc goes on calculating.
//
// Message boxes go through the platform's MessageBoxRunner (platform/ui/MessageBox.h), not here.
//
// UI thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "RSSZentiq/core/ScreenLinkItems.h"

namespace rss {

class CMasterManager;

// Where the windows take the master data (codes, price formats) and the account's netting from:
// the program's channel while there is one. Either may be empty.
struct WindowSources {
    std::function<const CMasterManager*()> master;
    std::function<bool()> autoNetting;
    // The X11 window of Calc's frame the windows stand over (0: none known).
    std::function<uint64_t()> calcFrame = {};
};

class AddinWindows {
public:
    // What a confirmation window answers when the user confirmed; anything else did not.
    static constexpr int kConfirmed = 1;
    static constexpr int kNotConfirmed = 2;

    virtual ~AddinWindows() = default;
    // Opens the window of a screen number modally and returns its answer: kConfirmed (the main
    // button), 3003 ("戻る") or kNotConfirmed (closed).
    virtual int OpenScreenDialog(const std::string& screen, const ScreenLinkItems& items = {}) = 0;
    // Runs the function chooser modally; returns when it has closed.
    virtual void FunctionInput() = 0;
};

// The windows of a process whose windows are not built yet: nothing opens, every confirmation
// answers kNotConfirmed.
class NoAddinWindows final : public AddinWindows {
public:
    int OpenScreenDialog(const std::string& screen, const ScreenLinkItems& items = {}) override;
    void FunctionInput() override {}
};

// The process's windows: each screen's Qt dialog, run modally over Calc.
class DialogWindows final : public AddinWindows {
public:
    explicit DialogWindows(WindowSources sources) : sources_(std::move(sources)) {}
    int OpenScreenDialog(const std::string& screen, const ScreenLinkItems& items = {}) override;
    void FunctionInput() override {}

private:
    WindowSources sources_;
};

// A test's windows: records each window asked for and answers from its script in order, then
// kNotConfirmed.
class ScriptedAddinWindows final : public AddinWindows {
public:
    std::deque<int> answers;
    std::vector<std::string> opened;     // screen numbers, and "FunctionInput" for the chooser
    std::vector<ScreenLinkItems> items;  // what each window was handed (pointers as handed)

    int OpenScreenDialog(const std::string& screen, const ScreenLinkItems& items = {}) override;
    void FunctionInput() override { opened.push_back("FunctionInput"); }
};

// The windows of a process under test control (--test-control): each screen's dialog is built and
// shown as the process shows it, printed with print as "window <screen> <json>" (its caption,
// visible cells, buttons and list rows: ScreenDialog::describe) and waits, with the event loop
// running, for the answer that answer() hands in from the test's standard input; the answer
// presses the button that gives it (1 the main button, 3003 "戻る", any other closes the
// window). The chooser runs as setChooser says (input/ChooserControl.h). Input that has ended
// answers kNotConfirmed at once.
class TestControlWindows final : public AddinWindows {
public:
    explicit TestControlWindows(std::function<void(const std::string&)> print)
        : print_(std::move(print)) {}

    void setSources(WindowSources sources) { sources_ = std::move(sources); }
    // What FunctionInput runs: the chooser under the test's control; without it FunctionInput
    // prints "window FunctionInput" and waits for an answer.
    void setChooser(std::function<void()> chooser) { chooser_ = std::move(chooser); }
    // Each window shown is also saved there as "addin-window-<screen>-<n>.png" (n counts from 1).
    void setPictureFolder(std::string folder) { pictures_ = std::move(folder); }
    int OpenScreenDialog(const std::string& screen, const ScreenLinkItems& items = {}) override;
    void FunctionInput() override;
    // An answer from the test; false when no window waits for one.
    bool answer(int result);
    // The test's input has ended: a waiting window closes unconfirmed, later ones do not wait.
    void inputEnded();
    // Prints what and waits for its answer as a window does (message boxes use it too).
    int waitFor(const std::string& what);

private:
    std::function<void(const std::string&)> print_;
    WindowSources sources_;
    std::function<void()> chooser_;
    std::function<void(int)> waiting_;
    bool ended_ = false;
    std::string pictures_;
    int pictured_ = 0;
};

}  // namespace rss
