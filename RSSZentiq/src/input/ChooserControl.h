#pragma once
// The function chooser under a test's control (the process's --test-control): every window the
// chooser runs (the chooser itself, its Reference window) is shown, printed on one line
// "window <caption> {json}" (its visible controls by id: text, enabled, list entries, the
// selected ones, a check button's state) and kept up, with the event loop running, until it ends
// ("closed <caption> <end code>"). The test's commands act on the window shown last, as a person
// would:
//   "choose <id> <text>"  chooses the list entry with that text ("#n": the n-th entry) in a combo
//   "mark <id> <text>"    adds the entry with that text to a list's selection (a control-click)
//   "type <id> <text>"    types the text key by key into an edit or editable combo, over what it
//                         held
//   "press <id>"          clicks the button (after the command's "done": what the click opens
//                         prints its own line)
//   "describe"            prints the window's line again
//   "picture <png> <out>" draws the window over the picture (a sheet as Calc exported it) at the
//                         picture's centre, and saves it as out
// A command it cannot carry out prints "control <why>". Controls are found in the window and in
// its child pages, the window's own first.
//
// UI thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class QDialog;

namespace rss::input {

class ChooserControl final : public platform::ui::ModalRunner {
public:
    explicit ChooserControl(std::function<void(const std::string&)> print)
        : print_(std::move(print)) {}

    int32_t run(QDialog& dialog) override;
    // True when line is one of its commands (carried out, or refused with a "control" line).
    bool command(const std::string& line);
    // The test's input has ended: the windows shown close as cancelled, later ones at once.
    void inputEnded();

private:
    std::function<void(const std::string&)> print_;
    std::vector<QDialog*> shown_;
    bool ended_ = false;
};

// The window's line: {"caption", "controls": {id: {"text", "enabled", "entries", "selected",
// "checked"}}}.
std::string DescribeWindow(const QDialog& window);

}  // namespace rss::input
