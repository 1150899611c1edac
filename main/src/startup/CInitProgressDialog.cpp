/*
 * Shows a ring of fading dots while the start-up load keeps the UI thread busy. Two sources drive
 * the same Step: a timer in the ordinary loop and an idle hook in nested request loops; Step
 * advances the frame and paints at once. InitProgress runs the dialog modally and keeps a pointer
 * to it, through which Close reaches Stop, and Stop shuts off both sources before it ends the
 * modal loop.
 */
#include "startup/CInitProgressDialog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Dialog.h"

namespace {

constexpr int kStepMs = 80;
// Entries of Data/ColorInfo.dat: the form background, the accent of hot buttons for the dots,
// and the value text for the caption.
constexpr int32_t kProgressBackgroundColor = 11;
constexpr int32_t kDotColor = 23;
constexpr int32_t kTextColor = 16;

// A colour of the current theme; fallback when the colour table gave nothing (0).
QColor ThemeColour(int32_t index, QColor fallback) {
    // The theme colour holds red in its lowest byte, then green, then blue: 0x6E3A1F becomes
    // QColor(0x1F, 0x3A, 0x6E).
    const ThemeColor c = ThemeManager()->GetColor(index);
    if (c == 0 || c == platform::ui::kNoColor) {
        return fallback;
    }
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

CInitProgressDialog::CInitProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setFixedSize(kWidth, kHeight);
}

platform::MessageResult CInitProgressDialog::OnMessage(const platform::Message& message) {
    if (message.message == platform::kTimerMessage && m_timer.isFor(message.wParam)) {
        Step();
    }
    return 0;
}

// The idle hook captures this, so a dialog destroyed without an earlier Stop must still remove it
// here.
CInitProgressDialog::~CInitProgressDialog() {
    Stop();
}

void CInitProgressDialog::InitDialog() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_timer.start(std::chrono::milliseconds(kStepMs));
    platform::MessageQueue::ui().setLoopIdleHook([this] { Step(); },
                                                 std::chrono::milliseconds(kStepMs));
}

void CInitProgressDialog::Stop() {
    if (m_bStop) {
        return;
    }
    // Set before anything else, so a second Stop, such as the destructor's after Close, returns
    // early and Step does nothing from here on.
    m_bStop = true;
    m_timer.stop();
    platform::MessageQueue::ui().setLoopIdleHook(nullptr);
    done(platform::ui::kIdOkButton);
}

void CInitProgressDialog::Step() {
    if (m_bStop) {
        return;
    }
    m_nFrame = (m_nFrame + 1) % kFrameCount;
    if (isVisible()) {
        // repaint() paints before it returns; update() would only queue a paint event, which
        // nested loops that run only their own messages would not deliver.
        repaint();
    }
}

void CInitProgressDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor background = ThemeColour(kProgressBackgroundColor, Qt::white);
    const QColor ink = ThemeColour(kDotColor, QColor(0x1F, 0x3A, 0x6E));
    const QColor caption = ThemeColour(kTextColor, Qt::black);
    painter.fillRect(rect(), background);
    painter.setRenderHint(QPainter::Antialiasing);
    // A ring of dots; the brightest one walks round, the others fade behind it.
    const QPointF centre(width() / 2.0, height() / 2.0 - 16);
    constexpr double kRadius = 42;
    constexpr double kDot = 7;
    for (int i = 0; i < kFrameCount; ++i) {
        // The subtraction of a quarter turn puts dot 0 at the top; as y grows downwards, higher
        // numbers follow clockwise.
        const double angle = 2 * M_PI * i / kFrameCount - M_PI / 2;
        // Steps since dot i was the brightest: at frame 2, dot 2 has age 0 and dot 11 has (2 - 11
        // + 12) % 12 = 3. Opacity falls from 1.0 at age 0 to 0.2 at age 11.
        const int age = (m_nFrame - i + kFrameCount) % kFrameCount;
        QColor dot = ink;
        dot.setAlphaF(1.0 - 0.8 * age / (kFrameCount - 1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(centre + QPointF(kRadius * std::cos(angle), kRadius * std::sin(angle)),
                            kDot, kDot);
    }
    painter.setPen(caption);
    painter.drawText(QRect(0, static_cast<int>(centre.y() + kRadius + 24), width(), 24),
                     Qt::AlignCenter, QString::fromUtf8("Loading..."));
}

int32_t InitProgress::Run(QWidget* parent) {
    if (m_pDialog != nullptr) {
        return 1;
    }
    CInitProgressDialog dialog(parent);
    // The dialog lives on the stack, so the pointer is valid only while the modal run lasts and is
    // cleared right after it.
    m_pDialog = &dialog;
    dialog.InitDialog();
    platform::ui::CurrentModalRunner().run(dialog);
    m_pDialog = nullptr;
    return 1;
}

int32_t InitProgress::Close() {
    if (m_pDialog != nullptr) {
        m_pDialog->Stop();
    }
    return 0;
}
