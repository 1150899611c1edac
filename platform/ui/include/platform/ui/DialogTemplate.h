#pragma once
// Dialog templates: a dialog described as a table of controls, each with its id, kind, rectangle
// in dialog units, style flags and text. The Qt dialog (Dialog.h) creates the controls from the
// table through a per-id factory, so a screen's own control class can take the place of the
// plain one for an id. Pixel rectangles come from the template font's fixed base units
// (DialogUnits.h), never from the metrics of the font that draws on this machine.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/DialogUnits.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LogicalFont.h"

namespace platform::ui {

enum class ControlKind : uint8_t {
    Static,  // a label; also an empty frame or panel
    PushButton,
    RadioButton,
    CheckBox,
    Edit,
    ComboBox,  // the rectangle's height is the height of the dropped-down list
    GroupBox,
    Custom,  // a window class of the program's own (className)
};

// Style flags of a template item.
enum ControlStyle : uint32_t {
    kStyleNone = 0,
    kStyleHidden = 1u << 0,    // created hidden
    kStyleDisabled = 1u << 1,  // created disabled
    kStyleGroup = 1u << 2,     // starts a group (radio buttons)
    kStyleTabStop = 1u << 3,
    kStyleCenter = 1u << 4,         // static and edit text centred
    kStyleRight = 1u << 5,          // static and edit text right-aligned
    kStyleDefault = 1u << 6,        // the default push button
    kStyleMultiLine = 1u << 7,      // edit: several lines
    kStyleReadOnly = 1u << 8,       // edit
    kStylePassword = 1u << 9,       // edit: shows "*"
    kStyleNumber = 1u << 10,        // edit: digits only
    kStyleDropDownList = 1u << 11,  // combo box: choose from the list only (no edit field)
    kStyleBorder = 1u << 12,        // a thin frame around the control
};

struct DialogItem {
    int32_t id = 0;
    ControlKind kind = ControlKind::Static;
    int32_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint32_t style = kStyleNone;
    std::string text;            // UTF-8
    std::string className = {};  // Custom only
};

// A template item as the screens' control tables list one: with its text and, where it has any,
// its style after the text; or with the style before the text.
inline DialogItem TemplateItem(int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx,
                               int32_t cy, const char* text = "", uint32_t style = kStyleNone) {
    return DialogItem{id, kind, x, y, cx, cy, style, text, {}};
}
inline DialogItem TemplateItem(int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx,
                               int32_t cy, uint32_t style, const char* text) {
    return DialogItem{id, kind, x, y, cx, cy, style, text, {}};
}

struct DialogTemplate {
    int32_t id = 0;          // the template id the system names (101, 7000, ...)
    std::string caption;     // UTF-8
    int32_t cx = 0, cy = 0;  // client size in dialog units
    std::string fontFace = "MS UI Gothic";
    int32_t fontPoints = 9;
    // Whether the dialog takes the user's font size (SetTemplateFontSize): its font and every
    // rectangle grow and shrink by the chosen size against the reference size.
    bool followsFontSize = false;
    std::vector<DialogItem> items;

    DialogBaseUnits baseUnits() const { return BaseUnitsFor(fontFace, fontPoints); }
    // The dialog's font as it is shown: fontPoints, at the user's font size when the template
    // follows it.
    LogicalFont font() const;
    // The dialog's client size in pixels.
    Size clientSize() const;
    // An item's rectangle in pixels in the dialog's client area (for a combo box: with the
    // dropped-down list).
    Rect itemRect(const DialogItem& item) const;
    // The same with the template's base units already read (baseUnits()), for many items at once.
    Rect itemRect(const DialogItem& item, const DialogBaseUnits& units) const;
    // The first item with the id; null when none.
    const DialogItem* find(int32_t id) const;
};

// The user's font size in points against the reference size the templates were designed at (both
// 0: no size chosen, templates keep their own). Set by the program's font manager when the user
// picks a size; the templates that follow the font size take it when a dialog is next made. UI
// thread only.
void SetTemplateFontSize(int32_t points, int32_t referencePoints);

}  // namespace platform::ui
