/*
 * Builds and runs the launcher's one-button message box, and carries a notice from the update
 * worker to the UI thread. The constructor makes the controls from a fixed template and sets the
 * colours; onInitDialog measures the message, passes the sizes to LayoutLauncherMsgDlg, which is
 * arithmetic only, and applies the rectangles it gets back before placing the window.
 * ShowNoticeOnUiThread picks this dialog or the standard box by the kind of notice. From a worker
 * it queues the box and polls a future, so that a cancel can end the wait while the box is still
 * open.
 */
#include "KXMsgDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <future>
#include <memory>

#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxLayout.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

const DialogTemplate& LauncherMsgDlgTemplate() {
    // Built on the first call and kept for the life of the process, since callers get a reference
    // to it.
    static const DialogTemplate dialogTemplate = [] {
        DialogTemplate t;
        t.id = kLauncherMsgDlgTemplateId;
        t.cx = 235;
        t.cy = 80;
        t.fontFace = "MS UI Gothic";
        t.fontPoints = 9;
        // Only part of this layout survives onInitDialog: the icon's position, the message's top
        // left corner and the size of OK. The rest is computed from the message.
        t.items = {
            {kLauncherMsgDlgIconId, ControlKind::Static, 5, 15, 20, 20, kStyleNone, "", ""},
            {kLauncherMsgDlgTextId, ControlKind::Static, 28, 15, 205, 38, kStyleNone, "", ""},
            {kIdOkButton, ControlKind::PushButton, 180, 58, 50, 16, kStyleDefault, "OK", ""},
        };
        return t;
    }();
    return dialogTemplate;
}

}  // namespace

// Example without caption and frame: a message static at (50, 20), a widest line of 300, a line
// height of 12 and one line break give a width of 400, a block of 2 x 12 + 5 = 29, a message 330
// wide and a window height of 20 + 29 + 44 = 93.
LauncherMsgDlgGeometry LayoutLauncherMsgDlg(int32_t widestLine, int32_t lineHeight,
                                            int32_t newlines, bool empty, const Rect& message,
                                            const Rect& ok, int32_t captionHeight, int32_t frame) {
    if (empty) {
        widestLine = 20;
        lineHeight = 10;
    }
    const int32_t width = widestLine + 50 > kLauncherMsgDlgMaxWidth
                              ? kLauncherMsgDlgMaxWidth
                              : message.left + widestLine + 50;
    const int32_t block = (newlines + 1) * lineHeight + 5;
    LauncherMsgDlgGeometry geometry;
    geometry.message =
        Rect::fromPointSize({message.left, message.top}, {width - message.left - 20, block});
    geometry.window = {width, captionHeight + frame + message.top + block + 44};
    geometry.ok = Rect::fromPointSize(
        {geometry.message.right - 6 - ok.width(), geometry.message.bottom + 10}, ok.size());
    return geometry;
}

// A null parent is allowed. The dialog belongs to the parent's top-level window, while m_parent
// keeps the widget itself, which onInitDialog reads for the placement; it must still exist then.
CKXMsgDlg::CKXMsgDlg(QWidget* parent, std::string caption, std::string message)
    : TemplateDialog(LauncherMsgDlgTemplate(), parent ? parent->window() : nullptr),
      m_parent(parent),
      m_caption(std::move(caption)),
      m_message(std::move(message)) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The launcher's windows are white with black text whatever the desktop's colours are, and
    // the button keeps the light face that belongs to them.
    QPalette light = palette();
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Button, QColor(240, 240, 240));
    light.setColor(QPalette::ButtonText, Qt::black);
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    setPalette(light);
    // The static paints no background of its own, so the white from paintEvent shows behind the
    // text.
    TextStatic()->setAutoFillBackground(false);
    TextStatic()->setAttribute(Qt::WA_TranslucentBackground);
}

// The three accessors give null when the template has no control of that id or it is of another
// class; onInitDialog uses them unchecked, so ids and kinds must match the template.
QLabel* CKXMsgDlg::IconStatic() const {
    return qobject_cast<QLabel*>(control(kLauncherMsgDlgIconId));
}

QLabel* CKXMsgDlg::TextStatic() const {
    return qobject_cast<QLabel*>(control(kLauncherMsgDlgTextId));
}

QPushButton* CKXMsgDlg::OkButton() const {
    return qobject_cast<QPushButton*>(control(kIdOkButton));
}

void CKXMsgDlg::onInitDialog() {
    QLabel* text = TextStatic();
    QLabel* icon = IconStatic();
    icon->resize(32, 32);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));

    // The widest of the message's non-empty lines and the height of that line.
    const QFontMetrics metrics(font());
    int32_t widest = 0;
    int32_t newlines = 0;
    std::size_t start = 0;
    // An empty line adds to the height but is not measured: "ab\n\ncd" measures "ab" and "cd" and
    // counts 2 breaks, so three lines of height. The test is <= so that a message ending in a
    // break, or an empty one, makes its last pass with start equal to the size and leaves by the
    // break below.
    while (start <= m_message.size()) {
        const std::size_t end = std::min(m_message.find('\n', start), m_message.size());
        if (end > start)
            widest = std::max<int32_t>(
                widest, metrics.horizontalAdvance(Q(m_message.substr(start, end - start))));
        if (end == m_message.size())
            break;
        ++newlines;
        start = end + 1;
    }
    m_geometry = LayoutLauncherMsgDlg(widest, metrics.height(), newlines, m_message.empty(),
                                      RectOf(text->geometry()), RectOf(OkButton()->geometry()));

    // Without this QLabel may take a message with tags for rich text and draw it unlike the
    // measured lines.
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setStyleSheet("QLabel { color: black; background: transparent; }");
    text->setText(Q(m_message));
    text->setGeometry(QRectOf(m_geometry.message));
    OkButton()->setGeometry(QRectOf(m_geometry.ok));
    setFixedSize(m_geometry.window.cx, m_geometry.window.cy);

    // Placing comes after the layout because it needs the final window size.
    const Rect owner = m_parent ? WindowRectOnScreen(m_parent) : Rect{};
    const Point at = PlaceMessageBox(m_geometry.window, owner, WorkArea(), DesktopRect());
    move(at.x, at.y);
    setWindowTitle(Q(m_caption.empty() ? std::string(kNoticeCaption) : m_caption));
}

void CKXMsgDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void ShowNoticeOnUiThread(QWidget* owner, NoticeKind kind, const std::string& caption,
                          const std::string& text, const std::function<bool()>& cancelled) {
    // The owner may be destroyed while the box waits in the queue; the pointer is then null and
    // the box opens without an owner.
    QPointer<QWidget> guarded(owner);
    // Captures copies, as the call may run after a cancelled worker has returned and its strings
    // are gone.
    const auto show = [guarded, kind, caption, text] {
        if (kind == NoticeKind::Maintenance) {
            CKXMsgDlg dialog(guarded.data(), caption, text);
            dialog.DoModal();
        } else {
            ShowMessageBox(guarded.data(), text, caption, kMessageBoxOk);
        }
    };
    QCoreApplication* application = QCoreApplication::instance();
    // On the UI thread a queued call could not run while this function waits for it, so the box is
    // shown directly.
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        show();
        return;
    }
    // Shared with the queued call, which may still set the promise after the worker has stopped
    // waiting.
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> shown = closed->get_future();
    QMetaObject::invokeMethod(
        application,
        [show, closed] {
            show();
            closed->set_value();
        },
        Qt::QueuedConnection);
    // Wakes every 50 ms to ask for a cancel. An empty cancelled function means waiting until the
    // box is closed.
    while (shown.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (cancelled && cancelled())
            return;
    }
}
