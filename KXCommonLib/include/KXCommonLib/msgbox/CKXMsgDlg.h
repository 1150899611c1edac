#pragma once
// The program's own message box: used wherever a screen or frame floats outside the main window,
// and by the chart engine and the other libraries. A modal dialog on template 7000 with an icon,
// the message and two buttons (IDOK 1, IDCANCEL 2), sized to its message (KXMsgDlgLayout.h),
// white, on top of other windows, centred on its owner inside the work area. Runs go through the
// UI layer's modal runner (platform/ui Dialog.h), so tests answer them without a modal loop.
// UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <cstdint>
#include <string>
#include <string_view>

#include "KXCommonLib/msgbox/KXMsgDlgLayout.h"
#include "platform/ui/TemplateDialog.h"

class QLabel;
class QPushButton;

// Ids of template 7000's controls.
inline constexpr int32_t kKXMsgDlgTemplateId = 7000;
inline constexpr int32_t kKXMsgDlgIconId = 3000;
inline constexpr int32_t kKXMsgDlgTextId = 7002;

// The caption shown when the caller gives none.
inline constexpr std::string_view kKXMsgDlgDefaultCaption = "クオルヴェクスZentiq";

// Template 7000 (dialog units, 9-point MS UI Gothic).
const platform::ui::DialogTemplate& KXMsgDlgTemplate();

class CKXMsgDlg final : public platform::ui::TemplateDialog {
public:
    // style: the message-box type (0 OK, 1 OK/Cancel, 4 Yes/No; others keep the template).
    CKXMsgDlg(QWidget* owner, std::string caption, std::string message, int32_t style);

    // Lays the dialog out for its message and runs it modally; returns the pressed button's id
    // (IDOK 1 or IDCANCEL 2; Escape and the close button give 2).
    int32_t DoModal();

    QLabel* iconStatic() const;
    QLabel* textStatic() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;
    const KXMsgDlgGeometry& geometryPlan() const { return plan_; }

protected:
    void onInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* owner_;
    std::string caption_;
    std::string message_;
    int32_t style_;
    KXMsgDlgGeometry plan_;
};

// Shows message in a CKXMsgDlg owned by owner and returns the pressed button's id; 0 without
// showing anything when message is empty; 1 for style 0 whatever the dialog returned.
int32_t KXMessageBoxEx(QWidget* owner, std::string_view message, std::string_view caption,
                       int32_t style);
