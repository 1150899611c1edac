#pragma once
// The control colour and layout manager every screen form owns: a screen registers its controls
// once with two tables (colour entries and layout rules, CtrlLayout.h); from then on the manager
// recolours the controls when the theme changes, rescales and re-fonts them when the user picks
// another font size, and moves them when the form is resized.
//
// - Self-colouring controls (colour entries of non-zero kind) get the theme message with a
//   pointer to the manager's own copy of their entry, stable while they are registered. Standard
//   controls (kind 0) are coloured by the form, which looks their colours up here.
// - Layout rules may refer only to the form (id 0) or to a control whose rule comes earlier in
//   the table; a table that breaks this is refused and nothing is registered.
// - A combo box is registered, scaled and laid out by its dropped-down rectangle: on screen it
//   has the closed height of its font and the rectangle's height sizes its list.
// - A control that does not exist has no window: messages and moves to it do nothing.
// The manager owns every entry and rule copy; the screen's tables are read only while
// registering. UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "KXCommonLib/controls/CtrlLayout.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

class CCtrlManager {
public:
    using CBorderInfo = BorderRule;

    // What the form's control-colour handling applies to a standard control.
    struct CtrlColor {
        int16_t textIndex = -1;
        int16_t backgroundIndex = -1;                 // -1: the form's own background
        std::optional<platform::ui::ColorRef> brush;  // the background brush's colour
    };

    CCtrlManager() = default;
    CCtrlManager(const CCtrlManager&) = delete;
    CCtrlManager& operator=(const CCtrlManager&) = delete;

    // The form's design rectangle at the current font size, the registered rectangle of the form
    // in layout rules. Set by the form before any layout.
    void SetReferenceRect(const platform::ui::Rect& rect) { reference_ = rect; }
    const platform::ui::Rect& GetReferenceRect() const { return reference_; }

    // Replaces everything registered before. Colour-entry controls with a position are moved
    // there first; self-colouring controls get the theme message; the font list is the listed
    // ids (or every colour entry's control); every rule's rectangle is computed without moving
    // anything. Returns an empty text, or why the rule table was refused (nothing registered).
    std::string SetControlInfo(QWidget* form, const CColorInfo* colors, int32_t colorCount,
                               const int32_t* fontIds, int32_t fontIdCount,
                               const CBorderInfo* rules, int32_t ruleCount);
    // Appends a colour entry (its control joins the font list) and/or a layout rule. A rule that
    // refers to a control without an earlier rule is refused (the colour entry is still added).
    std::string AddControlInfo(const CColorInfo* color, const CBorderInfo* rule);
    // Removes the first border entry, colour entry and font-list entry of the id.
    void DeleteControlInfo(int32_t ctrlId);
    // Changes the colour indexes of the control's entry; a kind-1 radio or check button is sent
    // the theme message and repainted, other controls are repainted by the caller.
    void SetCtrlColorInfo(int32_t ctrlId, int16_t color1, int16_t color2, int16_t color3);
    // Recolours every registered control in the theme (-1: current).
    void ChangeTheme(int32_t theme);
    // Gives the font-list controls without a message handle (combo boxes, edits, date fields) the
    // font as their Qt font, scales the font-list controls' design rectangles by ratio, moves
    // them there (a combo box at the closed height of its font), then sends each the set-font
    // message with font and entry (-1: none).
    void ChangeFont(double ratio, const platform::ui::Font* font, int32_t entry);
    // Recomputes every rule against the form's client rectangle and moves the controls.
    void RecalcLayout();
    // The colours of a kind-0 control; nullopt when it has none.
    std::optional<CtrlColor> GetCtrlColor(int32_t ctrlId) const;

    // The rectangles of the last layout pass, in rule order.
    const std::vector<platform::ui::Rect>& ComputedRects() const { return computed_; }
    // The manager's copy of the control's colour entry; null when not registered.
    const CColorInfo* GetColorInfo(int32_t ctrlId) const;

private:
    struct BorderEntry {
        QPointer<QWidget> control;
        LayoutEntry layout;
    };
    struct ColorEntry {
        QPointer<QWidget> control;
        std::optional<platform::ui::ColorRef> brush;
        std::unique_ptr<CColorInfo> info;  // stable address for the theme message
    };
    struct FontEntry {
        int32_t ctrlId = 0;
        platform::ui::Rect design;
    };

    QWidget* FindControl(int32_t ctrlId) const;
    // The form's child with the id: from the table of the form's children read once per
    // SetControlInfo, else (a child made or re-parented since) by walking the children.
    QWidget* ChildById(int32_t ctrlId) const;
    platform::ui::Rect RegisteredRect(QWidget* control) const;
    std::vector<BorderRule> Rules() const;
    void ComputeAll();

    QPointer<QWidget> form_;
    std::unordered_map<int32_t, QPointer<QWidget>> children_;
    platform::ui::Rect reference_;
    std::vector<BorderEntry> borders_;
    std::vector<ColorEntry> colors_;
    std::vector<FontEntry> fonts_;
    std::vector<platform::ui::Rect> computed_;
};

#pragma GCC visibility pop
