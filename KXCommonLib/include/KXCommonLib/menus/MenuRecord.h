#pragma once
// One line of the menu definition Data/Menu.dat, and how a line is cut into its fields.
//
// Menu.dat defines every screen of the client and every command of the main menu: one record per
// line, in fixed columns counted in bytes of the line as stored (CP932, so a double-byte
// character takes two columns). Columns, 0-based:
//
//   0-3     number          screen number and menu command id ("2001")
//   4-7     parent          number of the parent pop-up record; empty = top level
//   8       kind            "H" hidden from the menu, "P" pop-up, "M" menu item, "S" separator
//   9       placement       "N" a screen, "T" a screen that may float outside the main window,
//                           "B" a background screen (created hidden, never registered or shown),
//                           "D" a dialog screen; anything else a command of the shell itself
//   10-11   initial tab     n > 0 selects tab n - 1 of the screen when it opens
//   12-46   menu text       the menu entry; the frame title when the window title is empty
//   47-81   window title    frame and dialog title
//   82-101  module          the screen library's file name ("Scr2001.dll")
//   102     sizing          "0" fixed size (no sizing border, no maximise box)
//   103     single instance "1" only one frame of the screen
//   104     font button     "1" the frame shows the font-size button and keeps its own size
//
// A line shorter than a field gives an empty or shorter field. Each field is trimmed on the right
// only (leading spaces stay). A double-byte character that a column boundary would split belongs
// to neither field: the partial character is dropped. Fields are converted to UTF-8.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <string_view>

struct tagMENU_INFO {
    std::string menuNo;
    std::string parentNo;
    std::string kind;
    std::string placement;
    std::string initialTab;
    std::string menuText;
    std::string windowTitle;
    std::string moduleName;
    std::string sizing;
    std::string singleInstance;
    std::string fontSizeButton;
};

// Values of the kind column.
inline constexpr std::string_view kMenuKindHidden = "H";
inline constexpr std::string_view kMenuKindPopup = "P";
inline constexpr std::string_view kMenuKindItem = "M";
inline constexpr std::string_view kMenuKindSeparator = "S";

// Values of the placement column.
inline constexpr std::string_view kMenuPlacementNormal = "N";
inline constexpr std::string_view kMenuPlacementFloating = "T";
inline constexpr std::string_view kMenuPlacementBackground = "B";
inline constexpr std::string_view kMenuPlacementDialog = "D";

// Cuts one line (CP932 bytes, without its line end) into a record. Never fails: bytes that are
// not valid CP932 become U+FFFD in the field's UTF-8 text.
tagMENU_INFO ParseMenuLine(std::string_view cp932Line);

// A number text read as C's atoi reads it: leading blanks, an optional sign, then digits; 0 when
// there are none. Values beyond 32 bits saturate.
int32_t MenuNumberValue(std::string_view text);
