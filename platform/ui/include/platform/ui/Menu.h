#pragma once
// Menus on screen: the menu bar and pop-up menus are Qt menus built from a MenuModel; choosing a
// command calls the handler with its id. Pop-up menus that return the chosen command (context
// menus, the caption's font-size menu) go through the current PopupMenuRunner: the Qt one (a
// QMenu run at the point) unless a test put a ScriptedPopupMenuRunner in place. UI thread only.
//
// Items show their shortcut text (after a tab) right-aligned, their picture as the icon and a
// radio check as a dot. A pop-up may have a paint hook (MenuPaintHook): before each (sub-)menu
// shows, the hook sees its model and may mark items owner-drawn; the hook then measures and
// draws those items itself through a drawing context, in the menu's client coordinates with the
// items starting at x = 0 (the menu's one-pixel frame lies outside them).

#include <QMenu>
#include <QMenuBar>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <memory>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/MenuModel.h"

namespace platform::ui {

using MenuCommandHandler = std::function<void(int32_t id)>;

// The state of an owner-drawn item as its hook draws it.
enum MenuItemDrawState : uint32_t {
    kMenuItemSelected = 0x1,   // under the mouse or the keyboard highlight
    kMenuItemNoAccel = 0x100,  // the menu was opened with the mouse: mnemonics may stay hidden
};

class MenuPaintHook {
public:
    virtual ~MenuPaintHook() = default;
    // The menu is about to show (each time it shows): mark items owner-drawn and keep what
    // measuring and drawing need in their item data.
    virtual void initMenu(MenuModel& menu) = 0;
    // The size of an owner-drawn item.
    virtual Size measureItem(const MenuItem& item) = 0;
    // Draws the owner-drawn item at the position of the menu into rect; state: MenuItemDrawState.
    virtual void drawItem(DrawingContext& dc, const MenuModel& menu, std::size_t position,
                          const Rect& rect, uint32_t state) = 0;
};

// A Qt menu filled from the model whose owner-drawn items the hook measures and draws; its
// sub-menus are hooked alike. The model and the hook must outlive the menu.
std::unique_ptr<QMenu> MakeHookedMenu(MenuModel& model, MenuPaintHook& hook, QWidget* parent,
                                      const MenuCommandHandler& onCommand);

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
    // The same with a paint hook. The default lets the hook see the menu and then tracks it as
    // above.
    virtual int32_t trackHooked(MenuModel& menu, Point screenPoint, QWidget* owner,
                                MenuPaintHook& hook);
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
// Shows a pop-up with a paint hook through the current runner.
int32_t TrackPopupMenu(MenuModel& menu, Point screenPoint, QWidget* owner, MenuPaintHook& hook);

// A test's runner: records each menu shown (its item texts, "-" for separators, "[x] " before a
// checked command, "(o) " before a checked radio command) and where, and answers with the
// scripted ids in order, then 0.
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
