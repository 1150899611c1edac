#pragma once
// The add-in's windows as its core reaches them: the function chooser (the FunctionInput
// command) and the confirmation and receipt windows, opened by their screen number ("2008",
// "2099", ...). Until those windows exist the process opens none: a confirmation answers 2, as a
// window closed without confirming does, so nothing is ordered unconfirmed.
//
// Message boxes go through the platform's MessageBoxRunner (platform/ui/MessageBox.h), not here.
//
// UI thread only.

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace rss {

class AddinWindows {
public:
    // What a confirmation window answers when the user confirmed; anything else did not.
    static constexpr int kConfirmed = 1;
    static constexpr int kNotConfirmed = 2;

    virtual ~AddinWindows() = default;
    // Opens the window of a screen number modally and returns its result.
    virtual int OpenScreenDialog(const std::string& screen) = 0;
    // Runs the function chooser modally; returns when it has closed.
    virtual void FunctionInput() = 0;
};

// The windows of a process whose windows are not built yet: nothing opens, every confirmation
// answers kNotConfirmed.
class NoAddinWindows final : public AddinWindows {
public:
    int OpenScreenDialog(const std::string& screen) override;
    void FunctionInput() override {}
};

// A test's windows: records each window asked for and answers from its script in order, then
// kNotConfirmed.
class ScriptedAddinWindows final : public AddinWindows {
public:
    std::deque<int> answers;
    std::vector<std::string> opened;  // screen numbers, and "FunctionInput" for the chooser

    int OpenScreenDialog(const std::string& screen) override;
    void FunctionInput() override { opened.push_back("FunctionInput"); }
};

// The windows of a process under test control (--test-control): each window is printed with
// print ("window <screen>", "window FunctionInput") and waits, with the event loop running, for
// the answer that answer() hands in from the test's standard input; input that has ended
// answers kNotConfirmed at once.
class TestControlWindows final : public AddinWindows {
public:
    explicit TestControlWindows(std::function<void(const std::string&)> print)
        : print_(std::move(print)) {}

    int OpenScreenDialog(const std::string& screen) override;
    void FunctionInput() override;
    // An answer from the test; false when no window waits for one.
    bool answer(int result);
    // The test's input has ended: a waiting window closes unconfirmed, later ones do not wait.
    void inputEnded();
    // Prints what and waits for its answer as a window does (message boxes use it too).
    int waitFor(const std::string& what);

private:
    std::function<void(const std::string&)> print_;
    std::function<void(int)> waiting_;
    bool ended_ = false;
};

}  // namespace rss
