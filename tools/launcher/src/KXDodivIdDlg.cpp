#include "KXDodivIdDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <system_error>

#include "KXButtonS.h"
#include "KXMsgDlg.h"
#include "ProxyDlg.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProgramStart.h"
#include "platform/core/ProxySettings.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOps.h"

namespace {

constexpr const char* kProgramName = "Quorvex Zentiq";
constexpr const char* kRestartToolName = "VARENDA VodazarEv";
constexpr const char* kLaunchArgument = "/OK";

constexpr int kWidth = 398;
constexpr int kHeight = 180;
// Presses this close to the top drag the window.
constexpr int kDragBandHeight = 26;
const QColor kBarColor(0, 78, 162);

// The progress bar: a solid bar on white with the percentage centred, white over the filled
// part and in the bar's colour over the empty part ("%d%%", "Arial" 10 pixels, weight 100).
class LauncherProgressBar final : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = rect();
        painter.fillRect(area, Qt::white);
        const int span = maximum() - minimum();
        const int done = std::clamp(value() - minimum(), 0, std::max(span, 0));
        const int filled = span > 0 ? area.width() * done / span : 0;
        const QRect bar(area.left(), area.top(), filled, area.height());
        painter.fillRect(bar, kBarColor);
        const QString text = QString::asprintf("%d%%", span > 0 ? 100 * done / span : 0);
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

}  // namespace

bool IsConnectionFailure(int32_t networkError) {
    return networkError == kNetErrorNameNotResolved || networkError == kNetErrorCannotConnect ||
           networkError == kNetErrorConnectStep;
}

int ProgressPercent(uint64_t received, uint64_t total) {
    if (total == 0)
        return 0;
    if (received >= total)
        return 100;
    // 128 bits: received * 100 cannot overflow.
    return static_cast<int>(static_cast<unsigned __int128>(received) * 100 / total);
}

CKXDodivIdDlg::CKXDodivIdDlg(std::string installFolder, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      CVersionProcess(std::move(installFolder)),
      m_startProgram(platform::StartDetachedProgram),
      m_moveWindow([](QWindow* window) { return window && window->startSystemMove(); }) {
    setWindowTitle(QStringLiteral("VARENDA DodivId"));
    // Read as a bitmap without asking every image plug-in whether it knows the contents.
    QImageReader icon(LauncherBitmapPath(128), "bmp");
    icon.setAutoDetectImageFormat(false);
    setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
    setFixedSize(kWidth, kHeight);
    QFont dialogFont(QStringLiteral("MS Shell Dlg"));
    dialogFont.setPixelSize(11);
    setFont(dialogFont);

    // Positions come from the window's template in dialog units ("MS Shell Dlg" 8).
    const platform::ui::DialogBaseUnits units = platform::ui::BaseUnitsFor("MS Shell Dlg", 8);
    const auto place = [&units](QWidget* widget, int x, int y, int cx, int cy) {
        const platform::ui::Rect r = platform::ui::DialogItemToPixels(units, x, y, cx, cy);
        widget->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };

    m_background = new CKXButtonS(this);
    m_background->SetButtonImages(130, 0, 0, 0);
    m_background->setGeometry(0, 0, kWidth, kHeight);
    platform::ui::SetControlId(m_background, kIdBackgroundButton);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_status->setAutoFillBackground(true);
    QPalette statusColours = m_status->palette();
    statusColours.setColor(QPalette::Window, Qt::white);
    statusColours.setColor(QPalette::WindowText, Qt::black);
    m_status->setPalette(statusColours);
    place(m_status, 10, 49, 245, 20);
    platform::ui::SetControlId(m_status, kIdStatusStatic);

    m_progress = new LauncherProgressBar(this);
    QFont barFont(QStringLiteral("Arial"));
    barFont.setPixelSize(10);
    barFont.setWeight(QFont::Thin);
    // Drawn without smoothing, so the thin strokes stay white over the bar (smoothed, they
    // blended with it into a pale blue that hardly stood out) and in the bar's colour beside it.
    barFont.setStyleStrategy(QFont::NoAntialias);
    m_progress->setFont(barFont);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    place(m_progress, 10, 71, 245, 10);
    platform::ui::SetControlId(m_progress, kIdProgressBar);

    const auto makeButton = [this, &units](int32_t id, const char* caption, int x,
                                           std::array<int32_t, 4> bitmaps) {
        auto* button = new CKXButtonS(this);
        button->setText(QString::fromUtf8(caption));
        button->SetButtonImages(bitmaps[0], bitmaps[1], bitmaps[2], bitmaps[3]);
        button->setGeometry(platform::ui::DialogXToPixels(units, x),
                            platform::ui::DialogYToPixels(units, 92), 86, 20);
        platform::ui::SetControlId(button, id);
        return button;
    };
    m_proxy = makeButton(kIdProxyButton, "接続設定", 76, {141, 142, 144, 143});
    m_retry = makeButton(kIdRetryButton, "再試行", 138, {145, 146, 148, 147});
    m_exit = makeButton(kIdExitButton, "終了", 200, {137, 138, 140, 139});
    m_proxy->hide();
    m_retry->setEnabled(false);
    m_exit->setEnabled(false);
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        m_retry->setEnabled(false);
        m_exit->setEnabled(false);
        QTimer::singleShot(0, this, [this] { OnRetry(); });
    });
    connect(m_exit, &QAbstractButton::clicked, this, [this] { OnExitClicked(); });
    connect(m_proxy, &QAbstractButton::clicked, this, [this] { OnProxyClicked(); });

    // Presses on any part of the window reach the drag check first.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

CKXDodivIdDlg::~CKXDodivIdDlg() {
    // The run ends within a fraction of a second once asked to exit; it waits for nothing of
    // the window's.
    RequestExit();
    if (m_worker.joinable())
        m_worker.join();
}

void CKXDodivIdDlg::PostToWindow(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

// --- notifications of the run (worker thread) ----------------------------------------------------

void CKXDodivIdDlg::SetStatusText(const std::string& text) {
    PostToWindow([this, text] { ShowStatus(text); });
}

void CKXDodivIdDlg::ReportError(int32_t messageId, int32_t /*errorCode*/) {
    std::string text = VersionMessageText(messageId);
    PostToWindow([this, text = std::move(text)] { m_strError = text; });
}

void CKXDodivIdDlg::OnInternetStatus(int32_t status) {
    if ((status != kStatusConnecting && status != kStatusConnected) ||
        m_connectionPosted.exchange(true))
        return;
    PostToWindow([this, status] {
        if (m_bConnectionShown)
            return;
        ShowStatus(
            VersionMessageText(status == kStatusConnecting ? kMsgConnecting : kMsgConnected));
        m_bConnectionShown = true;
    });
}

void CKXDodivIdDlg::OnProgress(uint64_t received, bool show, uint64_t total) {
    if (!show)
        return;
    const int percent = ProgressPercent(received, total);
    PostToWindow([this, percent] {
        if (percent == m_nLastPercent)
            return;
        m_progress->setValue(percent);
        m_nLastPercent = percent;
    });
}

void CKXDodivIdDlg::ShowNotice(NoticeKind kind, const std::string& caption,
                               const std::string& text) {
    // The worker waits for the notice only while the window wants the run: an exit ends the
    // wait.
    ShowNoticeOnUiThread(this, kind, caption, text, [this] { return IsCancelRequested(); });
}

// --- runs (UI thread) ----------------------------------------------------------------------------

void CKXDodivIdDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // What of the start delay is left once the window is up.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - m_createdAt);
    const auto left = std::max<std::chrono::milliseconds::rep>(0, m_delayMs - elapsed.count());
    QTimer::singleShot(static_cast<int>(left), this, [this] { StartFirstRun(); });
}

void CKXDodivIdDlg::StartFirstRun() {
    m_strError.clear();
    m_nLastPercent = -1;
    const platform::IniFile system(
        platform::JoinPath(InstallFolder(), platform::kConfigFolder, "System.ini"));
    if (system.GetString("VERSION", "DOWNLOAD", "1") == "1") {
        m_progress->setValue(0);
        StartWorker();
        return;
    }
    // No update check: the install counts as current.
    PostToWindow([this] { OnVersionFinished(true); });
}

void CKXDodivIdDlg::StartWorker() {
    m_strError.clear();
    m_running = true;
    const auto work = [this] {
        const bool result = m_versionRun ? m_versionRun(*this) : RunVersionProcess();
        PostToWindow([this, result] { OnVersionFinished(result); });
    };
    try {
        m_worker = std::thread(work);
    } catch (const std::system_error&) {
        // No thread for the run: the launcher ends without starting anything.
        m_running = false;
        done(platform::ui::kIdCancelButton);
    }
}

void CKXDodivIdDlg::OnVersionFinished(bool result) {
    // The worker's last act was posting this: joining it waits for nothing.
    if (m_worker.joinable())
        m_worker.join();
    m_running = false;
    if (result)
        m_strError.clear();
    else
        ShowStatus(IsConnectionFailure(LastNetworkError()) ? kConnectionFailedText
                                                           : kRunFailedText);

    if (m_bExitRequested) {
        ShowFailedState();
        ShowStatus(VersionMessageText(kMsgCancelled));
        done(platform::ui::kIdCancelButton);
        return;
    }
    if (m_retryPending) {
        // A retry asked for while the run went on (a changed proxy): it starts now.
        m_retryPending = false;
        BeginRetry();
        return;
    }
    if (!m_strError.empty()) {
        ShowFailedState();
        platform::ui::ShowMessageBox(this, m_strError, {}, platform::ui::kMessageBoxOk);
        return;
    }
    if (!result) {
        ShowFailedState();
        if (MaintenanceShown())
            done(platform::ui::kIdCancelButton);
        return;
    }
    StartNextProgram();
}

void CKXDodivIdDlg::StartNextProgram() {
    ShowStatus(kStartingText);
    if (LauncherReplaced()) {
        const std::string tool = platform::JoinPath(InstallFolder(), kRestartToolName);
        if (!m_startProgram(tool, {kLaunchArgument}, InstallFolder()))
            platform::ui::ShowMessageBox(this, kRestartToolStartFailedText, {},
                                         platform::ui::kMessageBoxOk);
        done(platform::ui::kIdOkButton);
        return;
    }
    const std::string program = platform::JoinPath(InstallFolder(), kProgramName);
    if (!m_startProgram(program, {kLaunchArgument}, InstallFolder()))
        platform::ui::ShowMessageBox(this, kProgramStartFailedText, {},
                                     platform::ui::kMessageBoxOk);
    QTimer::singleShot(m_delayMs, this, [this] { done(platform::ui::kIdOkButton); });
}

void CKXDodivIdDlg::OnRetry() {
    if (m_pausing)
        return;  // a run starts in a moment anyway
    if (m_running) {
        m_retryPending = true;
        return;
    }
    BeginRetry();
}

void CKXDodivIdDlg::BeginRetry() {
    ShowStatus(kRetryText);
    m_progress->setValue(0);
    m_nLastPercent = -1;
    m_pausing = true;
    QTimer::singleShot(m_delayMs, this, [this] {
        m_pausing = false;
        if (m_bExitRequested) {
            done(platform::ui::kIdCancelButton);
            return;
        }
        StartWorker();
    });
}

void CKXDodivIdDlg::OnExitClicked() {
    m_bExitRequested = true;
    if (m_pausing)
        return;  // the pause's end closes the window
    if (!m_running) {
        done(platform::ui::kIdCancelButton);
        return;
    }
    // The run ends within a fraction of a second; its report closes the window.
    RequestExit();
}

void CKXDodivIdDlg::OnProxyClicked() {
    const std::string path = platform::InstallCommInfoPath(InstallFolder());
    const platform::ProxySetting stored = platform::ReadProxySetting(path);
    CProxyDlg dialog(this);
    dialog.m_strProxyType = stored.type;
    dialog.m_strProxyServer = stored.server;
    dialog.m_strProxyPort = stored.port;
    if (dialog.runModal() != platform::ui::kIdOkButton)
        return;
    const platform::ProxySetting chosen{dialog.m_strProxyType, dialog.m_strProxyServer,
                                        dialog.m_strProxyPort};
    const platform::Result<void> written = platform::WriteProxySetting(path, chosen);
    if (!written) {
        platform::ui::ShowMessageBox(this,
                                     "接続設定を保存できませんでした。\n" + written.error().message,
                                     {}, platform::ui::kMessageBoxOk);
        return;
    }
    if (m_pausing)
        return;  // the run about to start reads the new setting
    if (m_running) {
        // The run in progress still uses the old proxy: it stops, and the retry follows its
        // report (the next run starts without the cancel).
        RequestCancel();
        m_retryPending = true;
        return;
    }
    OnRetry();
}

void CKXDodivIdDlg::ShowFailedState() {
    m_proxy->show();
    m_retry->setEnabled(true);
    m_exit->setEnabled(true);
}

void CKXDodivIdDlg::ShowStatus(const std::string& text) {
    m_status->setText(QString::fromStdString(text));
    if (m_statusHistory.size() == 64)
        m_statusHistory.erase(m_statusHistory.begin());
    m_statusHistory.push_back(text);
}

void CKXDodivIdDlg::done(int result) {
    if (m_ended)
        return;
    m_ended = true;
    QDialog::done(result);
}

void CKXDodivIdDlg::closeEvent(QCloseEvent* event) {
    // Only the window's own paths end it.
    event->ignore();
}

void CKXDodivIdDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape do nothing: only the buttons end the window.
    event->accept();
}

bool CKXDodivIdDlg::DragFromPress(QPoint inWindow) {
    if (inWindow.y() >= kDragBandHeight)
        return false;
    QApplication::setOverrideCursor(Qt::SizeAllCursor);
    m_moveWindow(windowHandle());
    QApplication::restoreOverrideCursor();
    return true;
}

bool CKXDodivIdDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (press->button() == Qt::LeftButton && widget &&
            (widget == this || isAncestorOf(widget))) {
            const QPoint inWindow = widget->mapTo(this, press->position().toPoint());
            if (DragFromPress(inWindow))
                return true;  // the press is the drag's
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CKXDodivIdDlg::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect().adjusted(-1, -1, 1, 1), Qt::white);
}
