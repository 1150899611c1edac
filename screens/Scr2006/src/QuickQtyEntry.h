#pragma once
// The rate panel's quantity entry: the quantity edit with its spin arrows, the preset buttons
// and the button that switches the presets between adding (+) and multiplying (x), as the user's
// order-quantity button settings allow, and the error mark on the quantity label. The panel
// creates and lays out the controls; this keeps the entry's state and answers their input.
// UI thread only.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class CKXButton;
class CKXFormView;
class CKXMaskedEdit;
class CKXStatic;

// The quantity spin: an up and a down arrow beside the quantity edit.
class QuickQtySpin : public QWidget {
public:
    QuickQtySpin(QWidget* parent, std::function<void(int32_t)> onStep);
    void Step(int32_t delta) { onStep_(delta); }

private:
    std::function<void(int32_t)> onStep_;
};

class QuickQtyEntry {
public:
    struct Controls {
        CKXStatic* label = nullptr;
        CKXMaskedEdit* quantity = nullptr;
        CKXButton* mode = nullptr;
        std::vector<CKXButton*> presets;
    };

    // form: the panel, whose colour table holds the label's colours; labelId: the label's control
    // id; boardHosted: the panel's flag, read when the label is coloured.
    QuickQtyEntry(CKXFormView& form, int32_t labelId, const int32_t& boardHosted)
        : m_form(form), m_nLabelId(labelId), m_bBoardHosted(boardHosted) {}
    void Attach(Controls controls) { m_c = std::move(controls); }

    // The first mode from the user's settings (adding when both are allowed).
    void TakeModeFromSettings();
    // The user's settings changed (or the panel starts): mode, presets and the chosen preset.
    void ApplyButtonSettings();
    // The mode button: switches between adding and multiplying when both are allowed.
    void ToggleMode();
    void ChoosePreset(int32_t index);
    // A spin arrow or an arrow key: the quantity steps by the chosen preset.
    void Step(int32_t delta);
    // The quantity was left or stepped: a quantity clears the error mark.
    void OnEdited();
    void SetLabelError(bool error);

private:
    CKXFormView& m_form;
    const int32_t m_nLabelId;
    const int32_t& m_bBoardHosted;
    Controls m_c;
    int32_t m_nMode = -1;  // 0 adding, 1 multiplying, -1 neither
    int32_t m_nPresetIndex = 0;
};
