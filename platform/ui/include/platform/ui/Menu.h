#pragma once
// Menus on screen: the menu bar and pop-up menus are Qt menus built from a MenuModel; choosing a
// command calls the handler with its id. Pop-up menus that return the chosen command (context
// menus, the caption's font-size menu) go through the current PopupMenuRunner: the Qt one (a
// QMenu run at the point) unless a test put a ScriptedPopupMenuRunner in place. UI thread only.

#include <QMenu>
#include <QMenuBar>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/MenuModel.h"

namespace platform::ui {

using MenuCommandHandler = std::function<void(int32_t id)>;

// Replaces the bar's or menu's contents with the model's items: commands (text, check mark,
// enabled), separators and pop-ups, in order. The command id is kept as the action's data.
void FillMenuBar(QMenuBar& bar, const MenuModel& model, const MenuCommandHandler& onCommand);
void FillMenu(QMenu& menu, const MenuModel& model, const MenuCommandHandler& onCommand);
// The command id of an action made by the functions above; 0 for others.
int32_t CommandIdOf(const QAction* action);

class PopupMenuRunner {
public:
    virtual ~PopupMenuRunner() = default;
    // Shows the menu with its top-left corner at the screen point and returns the chosen
    // command's id, 0 when the menu was dismissed.
    virtual int32_t track(const MenuModel& menu, Point screenPoint, QWidget* owner) = 0;
};

PopupMenuRunner& CurrentPopupMenuRunner();

class ScopedPopupMenuRunner {
public:
    explicit ScopedPopupMenuRunner(PopupMenuRunner& runner);
    ~ScopedPopupMenuRunner();
    ScopedPopupMenuRunner(const ScopedPopupMenuRunner&) = delete;
    ScopedPopupMenuRunner& operator=(const ScopedPopupMenuRunner&) = delete;

private:
    PopupMenuRunner* previous_;
};

// Shows a pop-up through the current runner.
int32_t TrackPopupMenu(const MenuModel& menu, Point screenPoint, QWidget* owner);

// A test's runner: records each menu shown (its item texts, "-" for separators, "[x] " before a
// checked command) and where, and answers with the scripted ids in order, then 0.
class ScriptedPopupMenuRunner final : public PopupMenuRunner {
public:
    struct Shown {
        std::vector<std::string> items;
        Point at;
    };
    void chooseNext(int32_t id) { answers_.push_back(id); }
    const std::vector<Shown>& shown() const { return shown_; }
    int32_t track(const MenuModel& menu, Point screenPoint, QWidget* owner) override;

private:
    std::deque<int32_t> answers_;
    std::vector<Shown> shown_;
};

}  // namespace platform::ui
