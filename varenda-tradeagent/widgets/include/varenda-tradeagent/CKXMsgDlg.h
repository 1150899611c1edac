#pragma once
// The error display's alert: a modal message dialog with an exclamation icon, the message and an
// OK button, sized to its message, on top of other windows.

#include <QDialog>
#include <memory>
#include <string>

#include "varenda-tradeagent/ErrorAlertDialog.h"

class QLabel;
class QPushButton;

namespace kxl {

class CKXMsgDlg : public QDialog {
public:
    explicit CKXMsgDlg(QWidget* parent);

    void setMessageText(const std::string& text) { message_ = text; }
    void setTitleText(const std::string& title) { title_ = title; }
    void setMode(int mode) { mode_ = mode; }
    // Lays the dialog out for its message and runs it modally.
    int DoModal();

    QLabel* iconStatic() const { return icon_; }
    QLabel* messageStatic() const { return messageLabel_; }
    QPushButton* okButton() const { return ok_; }

private:
    void OnInitDialog();

    QWidget* parent_;
    std::string title_;
    int mode_ = 0;
    QLabel* icon_;
    QLabel* messageLabel_;
    std::string message_;
    QPushButton* ok_;
};

// The factory of the error display's alerts: each a CKXMsgDlg on the owner (or the active
// window).
ErrorAlertDialogFactory makeMsgDlgAlertFactory();

}  // namespace kxl
