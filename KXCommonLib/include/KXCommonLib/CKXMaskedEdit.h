#pragma once
// An edit control that restricts what the user types (MaskedEditModel.h holds the rules). With a
// mask the text keeps the template's shape; without one typed characters are filtered against
// the valid characters, and in price mode at most one decimal point is allowed, typed or pasted.
// Every refused key, paste or cut beeps and leaves the value as it was. UI thread only.

#include <QLineEdit>
#include <optional>
#include <string>
#include <string_view>

#include "KXCommonLib/MaskedEditModel.h"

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
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MaskedEditModel::Selection CurrentSelection() const;
    void Show(const MaskedEditModel::Selection& sel);
    // Applies the window text as a whole text; restores the last value and selection when
    // refused.
    void ValidateWhole(const MaskedEditModel::Selection& before);

    MaskedEditModel model_;
    bool busy_ = false;
};

#pragma GCC visibility pop
