#pragma once
// An edit control that restricts what the user types (MaskedEditModel.h holds the rules). With a
// mask the text keeps the template's shape; without one typed characters are filtered against
// the valid characters, and in price mode at most one decimal point is allowed, typed or pasted.
// Every refused key, paste, drop or cut beeps and leaves the value as it was. UI thread only.
//
// The text shown and the value never differ: every path that changes the text goes through the
// model or is refused.
// - Keys, Ctrl+V / Shift+Insert, Ctrl+X / Shift+Delete, a middle-click paste of the selection
//   clipboard and a drop are the control's own edits: with a mask the model makes them (a paste,
//   a middle click and a drop overwrite from their position); without one the line edit makes
//   them and the result is validated as a whole text.
// - Anything else the line edit does during one of this control's events (undo, redo, input
//   method text, other editing keys) is validated as a whole text when the event ends; a refused
//   text restores the last accepted value and the selection before the event.
// - Outside those events, a program's edit through the line edit (insert, paste, undo) is
//   validated the same way at once, and a program's setText sets the text by the set-text rules,
//   as SetWindowText does; a refused text is put back at once.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QLineEdit>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "KXCommonLib/controls/MaskedEditModel.h"

#pragma GCC visibility push(default)

class CKXMaskedEdit : public QLineEdit {
public:
    explicit CKXMaskedEdit(QWidget* parent = nullptr);

    void EnableMask(std::string_view mask, std::string_view inputTemplate, char fill,
                    std::optional<std::string_view> validChars);
    void DisableMask();
    void SetValidChars(std::optional<std::string_view> validChars);
    void EnableGetMaskedCharsOnly(bool on) { model_.EnableGetMaskedCharsOnly(on); }
    void EnableSetMaskedCharsOnly(bool on) { model_.EnableSetMaskedCharsOnly(on); }
    void EnableSelectByGroup(bool on) { model_.EnableSelectByGroup(on); }
    void EnableSetFXPrice(bool on) { model_.EnableSetFXPrice(on); }

    // Sets the text by the set-text rules; false (text unchanged) when refused.
    bool SetWindowText(std::string_view utf8);
    // The text by the get-text rules.
    std::string GetWindowText() const;
    std::string GetValue() const { return model_.GetValue(); }
    std::string GetMaskedValue(bool withFill = true) const {
        return model_.GetMaskedValue(withFill);
    }

    // Paste and cut through the control's rules (the keys Ctrl+V, Shift+Insert, Ctrl+X and
    // Shift+Delete come here too).
    void PasteText();
    void CutText();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    using Selection = MaskedEditModel::Selection;

    Selection CurrentSelection() const;
    bool InSync() const;
    void Show(const Selection& sel);
    // Pastes text at `at` (a caret or a selection to replace); a refusal shows `restore`.
    void PasteAt(const std::string& pasted, const Selection& at, const Selection& restore);
    // Lets the line edit change the text, then validates the result as a whole text.
    void EditThenValidate(const std::function<void()>& edit, const Selection& before);
    // Applies the window text as a whole text; restores the last value and `before` when
    // refused.
    void ValidateWhole(const Selection& before);
    // A text change the control did not make (see the header comment).
    void OnTextChanged();

    MaskedEditModel model_;
    bool busy_ = false;    // the control is changing its text itself
    bool edited_ = false;  // the pending change is an edit of the line edit, not a setText
    int eventDepth_ = 0;   // events of this control being handled
};

#pragma GCC visibility pop
