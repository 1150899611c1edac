/*
 * Shows a modal message box whose size follows its text. KXMessageBoxEx creates the dialog from a
 * fixed template; onInitDialog measures the message with the dialog's font, lets LayoutKXMsgDlg
 * compute a plan and applies that plan to the controls. The style number selects the buttons,
 * their labels and the icon.
 */
#include "KXCommonLib/msgbox/CKXMsgDlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <cstdint>

#include "platform/ui/Icon.h"
#include "platform/ui/MessageBoxLayout.h"
#include "platform/ui/StandardMessageBox.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

// Passes the length along, because a string_view need not end in a zero byte.
QString Q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// How many lines the message takes at the width, wrapped as the standard message box wraps
// its text.
int32_t WrappedLineCount(const std::vector<std::string>& pieces, const QFont& font, int width) {
    int32_t lines = 0;
    for (const std::string& piece : pieces)
        lines += static_cast<int32_t>(platform::ui::WrapMessageText(Q(piece), font, width).size());
    return lines;
}

}  // namespace

const DialogTemplate& KXMsgDlgTemplate() {
    // Built once and shared by all dialogs. Its sizes are only a start: the layout keeps the
    // text's top left corner and the button sizes, and recomputes the dialog size.
    static const DialogTemplate dialogTemplate = [] {
        DialogTemplate t;
        t.id = kKXMsgDlgTemplateId;
        t.cx = 235;
        t.cy = 81;
        t.fontFace = "MS UI Gothic";
        t.fontPoints = 9;
        t.items = {
            {kKXMsgDlgIconId, ControlKind::Static, 7, 8, 20, 20, kStyleNone, "", ""},
            {kKXMsgDlgTextId, ControlKind::Static, 32, 15, 201, 38, kStyleNone, "", ""},
            {kIdOkButton, ControlKind::PushButton, 125, 58, 50, 14, kStyleDefault, "OK", ""},
            {kIdCancelButton, ControlKind::PushButton, 180, 58, 50, 14, kStyleNone, "キャンセル",
             ""},
        };
        return t;
    }();
    return dialogTemplate;
}

// The Qt parent is the owner's top-level window, while owner_ keeps the widget itself for placing
// the box.
CKXMsgDlg::CKXMsgDlg(QWidget* owner, std::string caption, std::string message, int32_t style)
    : TemplateDialog(KXMsgDlgTemplate(), owner ? owner->window() : nullptr),
      owner_(owner),
      caption_(std::move(caption)),
      message_(std::move(message)),
      style_(style) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Lets the white background drawn by paintEvent show through the text label.
    textStatic()->setAttribute(Qt::WA_TranslucentBackground);
    textStatic()->setAutoFillBackground(false);
}

QLabel* CKXMsgDlg::iconStatic() const {
    // The cast gives null if the template's control is of another kind. Callers use the four
    // accessors unchecked, so ids and kinds in the template must match them.
    return qobject_cast<QLabel*>(control(kKXMsgDlgIconId));
}

QLabel* CKXMsgDlg::textStatic() const {
    return qobject_cast<QLabel*>(control(kKXMsgDlgTextId));
}

QPushButton* CKXMsgDlg::okButton() const {
    return qobject_cast<QPushButton*>(control(kIdOkButton));
}

QPushButton* CKXMsgDlg::cancelButton() const {
    return qobject_cast<QPushButton*>(control(kIdCancelButton));
}

int32_t CKXMsgDlg::DoModal() {
    return runModal();
}

// The order matters: the template's geometry is read as input first, then the plan is computed,
// and only then are the controls moved.
void CKXMsgDlg::onInitDialog() {
    QLabel* icon = iconStatic();
    QLabel* text = textStatic();
    icon->resize(32, 32);

    const QFontMetrics metrics(font());
    const std::vector<std::string> pieces = KXMsgDlgLines(message_);
    KXMsgDlgInput in;
    in.emptyMessage = message_.empty();
    for (const std::string& piece : pieces)
        in.widestLine = std::max(in.widestLine, metrics.horizontalAdvance(Q(piece)));
    in.lineHeight = metrics.height();
    // One less than the number of pieces, as the layout adds the one back.
    in.newlineCount = static_cast<int32_t>(pieces.size()) - 1;
    in.text = RectOf(text->geometry());
    in.first = RectOf(okButton()->geometry());
    in.second = RectOf(cancelButton()->geometry());
    in.style = style_;
    // Uses the same two functions as the layout, so the lines are counted at the width the label
    // really gets.
    const int32_t textWidth =
        KXMsgDlgTextWidth(KXMsgDlgWidth(in.widestLine, in.text.left), in.text.left);
    // An uncapped dialog leaves the text 30 more than its widest line, so wrapping is counted only
    // when the width was capped.
    if (!in.emptyMessage && in.widestLine > textWidth)
        in.wrappedLines = WrappedLineCount(pieces, font(), textWidth);
    plan_ = LayoutKXMsgDlg(in);

    // Keeps Qt from reading markup in the message; it appears as typed.
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(in.wrappedLines > 0);
    text->setText(Q(message_));
    text->setGeometry(QRectOf(plan_.text));
    okButton()->setGeometry(QRectOf(plan_.first));
    cancelButton()->setGeometry(QRectOf(plan_.second));
    cancelButton()->setVisible(plan_.secondVisible);
    // An empty label in the plan means the template's own text stays.
    if (!plan_.firstText.empty())
        okButton()->setText(Q(plan_.firstText));
    if (!plan_.secondText.empty())
        cancelButton()->setText(Q(plan_.secondText));
    if (plan_.icon != KXMsgDlgIcon::None) {
        const StandardIcon glyph = plan_.icon == KXMsgDlgIcon::Question ? StandardIcon::Question
                                                                        : StandardIcon::Exclamation;
        icon->setPixmap(QPixmap::fromImage(StandardIconImage(glyph, 32)));
    }
    // Fixed before the box is placed, since the placing works with the final size.
    setFixedSize(plan_.dialog.cx, plan_.dialog.cy);

    // Without an owner an empty rectangle goes into the placing.
    const Rect owner = owner_ ? WindowRectOnScreen(owner_) : Rect{};
    const Point at = PlaceMessageBox(plan_.dialog, owner, WorkArea(), DesktopRect());
    move(at.x, at.y);
    setWindowTitle(Q(caption_.empty() ? kKXMsgDlgDefaultCaption : std::string_view(caption_)));
}

void CKXMsgDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

// Shows the box and waits for the answer. An empty message shows nothing and returns 0. Style 0
// has a single visible button, so it returns 1 however the box was closed; other styles return the
// dialog's own result.
int32_t KXMessageBoxEx(QWidget* owner, std::string_view message, std::string_view caption,
                       int32_t style) {
    if (message.empty())
        return 0;
    CKXMsgDlg dialog(owner, std::string(caption), std::string(message), style);
    const int32_t pressed = dialog.DoModal();
    return style == 0 ? 1 : pressed;
}
