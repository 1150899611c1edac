#include "KXDodivIdDlg.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <system_error>

#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr const char* kProgramName = "Quorvex Zentiq";
constexpr const char* kLaunchArgument = "/OK";
constexpr const char* kStartingText = "クオルヴェクスZentiqを起動中...";
constexpr const char* kStartFailedText = "[Quorvex Zentiq.exe] 起動に失敗しました。";
constexpr const char* kRunFailedText = "バージョン処理に失敗しました。";
constexpr const char* kCancelledText = "ファイルのダウンロード処理を中断しました。";
constexpr const char* kRetryText = "バージョン処理を再実施します。";

constexpr int kWidth = 398;
constexpr int kHeight = 180;
// Presses this close to the top drag the window.
constexpr int kDragBandHeight = 26;
const QColor kBarColor(0, 78, 162);

// The progress bar: a solid bar on white with the percentage centred, white over the filled
// part and in the bar's colour over the empty part.
class LauncherProgressBar final : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = rect();
        painter.fillRect(area, Qt::white);
        const int span = maximum() - minimum();
        const int filled = span > 0 ? area.width() * (value() - minimum()) / span : 0;
        const QRect bar(area.left(), area.top(), filled, area.height());
        painter.fillRect(bar, kBarColor);
        const QString text =
            QString::asprintf("%d%%", span > 0 ? 100 * (value() - minimum()) / span : 0);
        painter.setPen(kBarColor);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        painter.setFont(font());
        painter.setClipRect(bar);
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter, text);
        painter.setClipRect(
            QRect(bar.right() + 1, area.top(), area.width() - filled, area.height()));
        painter.setPen(kBarColor);
        painter.drawText(area, Qt::AlignCenter, text);
    }
};

QPushButton* MakeButton(QWidget* parent, const char* text, int dialogX, int dialogY,
                        const platform::ui::DialogBaseUnits& units) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(
        "QPushButton { background: white; border: 1px solid rgb(0, 78, 162); border-radius: 3px;"
        " color: rgb(0, 78, 162); }"
        "QPushButton:hover { background: rgb(230, 238, 248); }"
        "QPushButton:pressed { background: rgb(0, 78, 162); color: white; }"
        "QPushButton:disabled { color: rgb(160, 160, 160); border-color: rgb(190, 190, 190); }");
    button->setGeometry(platform::ui::DialogXToPixels(units, dialogX),
                        platform::ui::DialogYToPixels(units, dialogY), 86, 20);
    return button;
}

}  // namespace

bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingFolder) {
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), list,
                                   QString::fromStdString(workingFolder));
}

CKXDodivIdDlg::CKXDodivIdDlg(std::string installFolder, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      m_installFolder(std::move(installFolder)) {
    setWindowTitle(QStringLiteral("VARENDA DodivId"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(false);

    // Positions come from the window's template in dialog units ("MS Shell Dlg" 8).
    const platform::ui::DialogBaseUnits units = platform::ui::BaseUnitsFor("MS Shell Dlg", 8);
    const auto place = [&units](QWidget* widget, int x, int y, int cx, int cy) {
        const platform::ui::Rect r = platform::ui::DialogItemToPixels(units, x, y, cx, cy);
        widget->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_status->setStyleSheet("QLabel { background: white; color: black; }");
    place(m_status, 10, 49, 245, 20);

    m_progress = new LauncherProgressBar(this);
    QFont barFont(QStringLiteral("Arial"));
    barFont.setPixelSize(10);
    barFont.setWeight(QFont::Thin);
    m_progress->setFont(barFont);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    place(m_progress, 10, 71, 245, 10);

    m_proxy = MakeButton(this, "接続設定", 76, 92, units);
    m_retry = MakeButton(this, "再試行", 138, 92, units);
    m_exit = MakeButton(this, "終了", 200, 92, units);
    // The proxy dialog is not part of this build: its button stays hidden.
    m_proxy->hide();
    m_retry->setEnabled(false);
    m_exit->setEnabled(false);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        m_retry->setEnabled(false);
        m_exit->setEnabled(false);
        QTimer::singleShot(0, this, [this] { OnRetry(); });
    });
    connect(m_exit, &QPushButton::clicked, this, [this] { OnExitClicked(); });
}

CKXDodivIdDlg::~CKXDodivIdDlg() {
    m_cancelRequested = true;
    JoinWorker();
}

void CKXDodivIdDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    QTimer::singleShot(m_delayMs, this, [this] { StartFirstRun(); });
}

void CKXDodivIdDlg::StartFirstRun() {
    const platform::IniFile system(
        platform::JoinPath(m_installFolder, platform::kConfigFolder, "System.ini"));
    if (system.GetString("VERSION", "DOWNLOAD", "1") == "1") {
        m_progress->setValue(0);
        StartWorker();
        return;
    }
    // No update check: the install counts as current.
    QTimer::singleShot(0, this, [this] { OnVersionFinished(true); });
}

void CKXDodivIdDlg::StartWorker() {
    const auto work = [this] {
        const bool result = m_versionRun ? m_versionRun(*this) : false;
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                if (!result)
                    SetStatusText(kRunFailedText);
                OnVersionFinished(result);
            },
            Qt::QueuedConnection);
    };
    try {
        m_worker = std::thread(work);
    } catch (const std::system_error&) {
        // No thread for the run: the launcher ends without starting anything.
        done(platform::ui::kIdCancelButton);
    }
}

void CKXDodivIdDlg::JoinWorker() {
    if (m_worker.joinable())
        m_worker.join();
}

void CKXDodivIdDlg::OnVersionFinished(bool result) {
    JoinWorker();
    m_runReported = true;
    if (m_cancelRequested) {
        ShowFailedState();
        SetStatusText(kCancelledText);
        if (m_exitRequested)
            done(platform::ui::kIdCancelButton);
        return;
    }
    if (!result) {
        ShowFailedState();
        return;
    }
    SetStatusText(kStartingText);
    const std::string program = platform::JoinPath(m_installFolder, kProgramName);
    if (!m_startProgram(program, {kLaunchArgument}, m_installFolder))
        platform::ui::ShowMessageBox(this, kStartFailedText, "", platform::ui::kMessageBoxOk);
    QTimer::singleShot(m_delayMs, this, [this] { done(platform::ui::kIdOkButton); });
}

void CKXDodivIdDlg::OnRetry() {
    JoinWorker();
    SetStatusText(kRetryText);
    m_progress->setValue(0);
    QTimer::singleShot(m_delayMs, this, [this] { StartWorker(); });
}

void CKXDodivIdDlg::OnExitClicked() {
    m_exitRequested = true;
    if (m_runReported) {
        done(platform::ui::kIdCancelButton);
        return;
    }
    // The running worker sees the request and ends; its report then closes the window.
    m_cancelRequested = true;
}

void CKXDodivIdDlg::ShowFailedState() {
    m_retry->setEnabled(true);
    m_exit->setEnabled(true);
}

void CKXDodivIdDlg::SetStatusText(const std::string& text) {
    m_status->setText(QString::fromStdString(text));
}

void CKXDodivIdDlg::done(int result) {
    if (m_ended)
        return;
    m_ended = true;
    QDialog::done(result);
}

void CKXDodivIdDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape do nothing: only the buttons end the window.
    event->accept();
}

void CKXDodivIdDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().y() < kDragBandHeight) {
        if (QWindow* window = windowHandle())
            window->startSystemMove();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CKXDodivIdDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The background picture: the product name on a band that is also the drag handle.
    const QRect band(0, 0, kWidth, kDragBandHeight);
    painter.fillRect(band, kBarColor);
    QFont title = font();
    title.setPixelSize(14);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(kProgramName));
    painter.setPen(kBarColor);
    painter.drawRect(0, 0, kWidth - 1, kHeight - 1);
}
