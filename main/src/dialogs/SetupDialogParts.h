#pragma once
// What the layout and menu-bar set-up dialogs share: themed push buttons on the theme's
// background, each button's click handed to the dialog as a command, a name field cut at a CP932
// byte limit and moving a list's current item. UI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/ui/TemplateDialog.h"

class QLineEdit;
class QListWidget;

// A push button item of the set-up dialogs' height and style.
platform::ui::DialogItem SetupDialogButton(int32_t id, int32_t x, int32_t y, int32_t cx,
                                           const char* text);

// The window class of the set-up dialogs' list boxes: a custom item their factories make a list.
inline constexpr const char* kSetupListClass = "ListBox";

// Makes the factory's push buttons themed buttons with the set-up dialogs' pictures and colours.
void AddSetupButtonCreator(platform::ui::ControlFactory& factory);

// The window a set-up dialog opened from `opener` stands over: the opener's own window. A dialog
// of the toolbar took the toolbar's style sheet, whose style drew the labels and lists in its
// own colours over the theme's (a black label on the dark theme's near-black ground).
QWidget* SetupDialogParent(QWidget* opener);

// Gives the dialog the theme's form background, label text and input colours, and sends each
// themed button's click to onCommand with the button's id.
void ThemeSetupDialog(platform::ui::TemplateDialog& dialog, std::function<void(int32_t)> onCommand);

// Keeps the text typed into the edit at most `limit` CP932 bytes; longer input is cut without
// splitting a character.
void LimitTypedCp932Bytes(QLineEdit* edit, std::size_t limit);

// Moves the list's current item `step` rows (-1 up, 1 down) and keeps it current; false, moving
// nothing, when there is no current item or the move would leave the list.
bool MoveCurrentListItem(QListWidget* list, int32_t step);
