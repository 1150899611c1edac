/*
 * Shows a modal alert whose size follows its message. The factory wraps a dialog in an adapter;
 * running the adapter hands over the text, lays the dialog out and blocks in a nested event loop
 * until OK is clicked or end() closes it. The constructor sets template geometry, which the later
 * layout step reads as its input.
 */
#include "varenda-tradeagent/CKXMsgDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "varenda-tradeagent/MsgDlgLayout.h"

namespace kxl {

namespace {

const char* const kDefaultTitle = "クオルヴェクスZentiq";

// Dialog units of the template, turned into pixels with the dialog font's base units.
struct DluScale {
    int bx, by;
    // Multiplies before dividing to keep precision: with bx 7, 235 units give 1645 / 4 = 411
    // pixels.
    int x(int dlu) const { return dlu * bx / 4; }
    int y(int dlu) const { return dlu * by / 8; }
};

class MsgDlgAlert : public ErrorAlertDialog {
public:
    explicit MsgDlgAlert(QWidget* owner) : dialog_(new CKXMsgDlg(owner)) {}
    // The owner, as Qt parent, may already have deleted the dialog; the QPointer is then null and
    // the delete does nothing.
    ~MsgDlgAlert() override { delete dialog_.data(); }
    void runModal(const std::string& message) override {
        dialog_->setMessageText(message);
        dialog_->setMode(0);
        dialog_->DoModal();
    }
    // Called from inside the nested loop, since runModal blocks; does nothing once the dialog is
    // hidden or gone.
    void end() override {
        if (dialog_ && dialog_->isVisible())
            dialog_->done(QDialog::Accepted);
    }

private:
    QPointer<CKXMsgDlg> dialog_;
};

}  // namespace

CKXMsgDlg::CKXMsgDlg(QWidget* parent)
    : QDialog(parent),
      parent_(parent),
      icon_(new QLabel(this)),
      messageLabel_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    messageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps Qt from detecting markup in a message and rendering it as rich text.
    messageLabel_->setTextFormat(Qt::PlainText);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    const QFontMetrics fm(font());
    const DluScale s{fm.averageCharWidth(), fm.height()};
    resize(s.x(235), s.y(81));
    icon_->setGeometry(s.x(5), s.y(15), s.x(20), s.y(20));
    ok_->setGeometry(s.x(180), s.y(58), s.x(50), s.y(16));
    messageLabel_->setGeometry(s.x(28), s.y(15), s.x(205), s.y(38));
}

void CKXMsgDlg::OnInitDialog() {
    messageLabel_->setText(QString::fromStdString(message_));
    icon_->resize(32, 32);

    const QFontMetrics fm(font());
    std::vector<int> widths;
    // One width per piece, in the order of msgDlgLines, measured with the same font that gives the
    // line height.
    for (const std::string& piece : msgDlgLines(message_))
        widths.push_back(fm.boundingRect(QString::fromStdString(piece)).width());
    const int lineHeight = fm.height();
    const QRect m = messageLabel_->geometry(), b = ok_->geometry();
    const MsgDlgLayout lay =
        layoutMsgDlg(message_, widths, lineHeight, {m.x(), m.y(), m.width(), m.height()},
                     {b.x(), b.y(), b.width(), b.height()}, 0, 0);
    messageLabel_->resize(lay.message.width, lay.message.height);
    // Must precede the centring below, which reads the dialog's new width and height.
    resize(lay.dialogWidth, lay.dialogHeight);
    if (mode_ == 0) {
        icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
        ok_->show();
        ok_->move(lay.okButton.left, lay.okButton.top);
    }
    if (parent_) {
        const QRect p = parent_->frameGeometry();
        // An owner at left 100, 800 wide, puts a 400 wide dialog at 100 + 400 - 200 = 300.
        move(p.left() + p.width() / 2 - width() / 2, p.top() + p.height() / 2 - height() / 2);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect d = screen->availableGeometry();
        move(d.center().x() - width() / 2, d.center().y() - height() / 2);
    }
    setWindowTitle(QString::fromStdString(title_.empty() ? kDefaultTitle : title_));
}

int CKXMsgDlg::DoModal() {
    OnInitDialog();
    return exec();
}

ErrorAlertDialogFactory makeMsgDlgAlertFactory() {
    return [](QWidget* owner) -> std::unique_ptr<ErrorAlertDialog> {
        // Looked up per alert, not when the factory is made; if no window is active either, the
        // dialog has no parent and centres on the primary screen.
        if (!owner)
            owner = QApplication::activeWindow();
        return std::make_unique<MsgDlgAlert>(owner);
    };
}

}  // namespace kxl
