#pragma once
// The chart's flat ("XP") owner-drawn menus: a light grey picture column at the left with the
// pictures the tool bars lend and the check boxes, a pale ground for the texts, a bordered box
// around the item under the cursor, and the shortcut right-aligned.
//
// The chart window marks itself with Menu2XP_SetXPLook and shows its menus with
// Menu2XP_TrackPopupMenu. Before each (sub-)menu shows, Menu2XP_InitMenuPopup converts its items
// to owner-drawn items, stores their texts and pictures in the tables of Menu2XPModel.h and
// writes each item's measurement word; the menu's paint hook then measures every item from its
// word (Menu2XP_MeasureItem) and draws it through a CBufferDC (Menu2XP_DrawItem). Without the
// XP look nothing is converted and the menu keeps the plain look.
//
// Pictures: a frame lends the pictures of its tool bars (Menu2XP_AttachToolBar): an item whose
// command id is a button of one of them gets that button's picture, the first bar in attach
// order that has the button with a picture.
//
// UI thread only.
//
// Layer: view.

#include <QWidget>
#include <cstdint>

#include "ChartEngineEx/controls/Menu2XPModel.h"
#include "platform/ui/Menu.h"

#pragma GCC visibility push(default)

// A tool bar's buttons as the menus borrow their pictures.
class CMenuToolBar {
public:
    virtual ~CMenuToolBar() = default;
    // The picture of the button with the command id: none when the bar has no such button or
    // the button has no picture (image index -1).
    virtual CImgDesc2 ButtonImage(int32_t commandId) const = 0;
};

// The frame's tool bars, in order; a bar must be detached before it is destroyed.
void Menu2XP_AttachToolBar(QWidget* frame, const CMenuToolBar* bar);
void Menu2XP_DetachToolBar(QWidget* frame, const CMenuToolBar* bar);

void Menu2XP_SetXPLook(QWidget* pWnd, bool bSet);
bool Menu2XP_IsXPLook(const QWidget* pWnd);
// The ground of the window that opens menus (its back colour): on a dark ground the items are
// drawn in a dark look. Read from pWnd or the nearest of its parents that has one.
void Menu2XP_SetGround(QWidget* pWnd, platform::ui::ColorRef ground);
bool Menu2XP_IsDarkLook(const QWidget* pWnd);
// Converts and measures the menu's items (nothing without the XP look). The tool bars are
// those of pWnd or of the nearest of its parents that has any. bMenuBar is not used.
void Menu2XP_InitMenuPopup(QWidget* pWnd, platform::ui::MenuModel& menu, bool bXPLook,
                           bool bMenuBar);
platform::ui::Size Menu2XP_MeasureItem(const platform::ui::MenuItem& item);
// Draws the item at the position into rcItem (the menu's client coordinates) through a buffer;
// state: platform::ui::MenuItemDrawState. False, drawing nothing, for a position past the menu.
bool Menu2XP_DrawItem(platform::ui::DrawingContext& dc, const platform::ui::MenuModel& menu,
                      std::size_t position, const platform::ui::Rect& rcItem, uint32_t state);
// The same drawing straight onto dc, without the buffer (what the buffer receives).
void Menu2XP_DrawItemUnbuffered(platform::ui::DrawingContext& dc,
                                const platform::ui::MenuModel& menu, std::size_t position,
                                const platform::ui::Rect& rcItem, uint32_t state);
// Shows the menu at the screen point with pOwner's look and returns the chosen command id (0
// when dismissed, or without an owner). nReserved is not used.
int32_t Menu2XP_TrackPopupMenu(platform::ui::MenuModel& menu, int32_t x, int32_t y, QWidget* pOwner,
                               int32_t nReserved);

// The paint hook that ties the functions above to a pop-up menu of the UI layer.
class Menu2XPPaintHook final : public platform::ui::MenuPaintHook {
public:
    explicit Menu2XPPaintHook(QWidget* owner);
    void initMenu(platform::ui::MenuModel& menu) override;
    platform::ui::Size measureItem(const platform::ui::MenuItem& item) override;
    void drawItem(platform::ui::DrawingContext& dc, const platform::ui::MenuModel& menu,
                  std::size_t position, const platform::ui::Rect& rect, uint32_t state) override;

private:
    QWidget* owner_;
};

#pragma GCC visibility pop
