// Pictures of the start-up window in each state (waiting with progress, failed, retrying, the
// maintenance notice up) and of its picture buttons in each state, under a light and a dark
// application palette (the window is white in both). Kept as PNG files in $KX_RENDER_DIR when it
// is set; the colours that matter are checked on the pixels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "KXButtonS.h"
#include "KXDodivIdDlg.h"
#include "ProxyDlg.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace {

// Limit in milliseconds for each PumpUntil here; the ASSERT_TRUE around the wait turns a state
// that never comes into a failure instead of a hang.
constexpr int kPictureDeadlineMs = 15000;

// The dark grounds lie far from white (30 against 255 in red), so a widget that took its ground
// from the palette would miss the white checks, whose tolerances are 2 to 4.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 32, 36));
    dark.setColor(QPalette::WindowText, QColor(232, 235, 240));
    dark.setColor(QPalette::Base, QColor(38, 41, 46));
    dark.setColor(QPalette::Text, QColor(232, 235, 240));
    dark.setColor(QPalette::Button, QColor(50, 54, 61));
    dark.setColor(QPalette::ButtonText, QColor(232, 235, 240));
    return dark;
}

void Keep(const QImage& image, const std::string& name) {
    // Without the variable nothing is written and the pixel checks still run. A state "waiting"
    // under parameter 1 becomes launcher-waiting-theme1.png.
    if (const char* dir = std::getenv("KX_RENDER_DIR"))
        image.save(QString::fromStdString(std::string(dir) + "/launcher-" + name + ".png"));
}

QImage Shot(QWidget& widget) {
    // Pending events are handled first so that the picture shows the widget's present state; RGB32
    // has no alpha, which leaves plain channels to compare.
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Each channel is compared by itself and the limit is inclusive: with tolerance 2 against (0, 78,
// 162), (2, 76, 164) passes and (3, 78, 162) does not.
bool Near(QRgb pixel, QColor expected, int tolerance = 24) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// A message box runner that hands each box to the test while it is up.
class PictureBoxRunner final : public platform::ui::MessageBoxRunner {
public:
    std::function<void()> whileUp;
    int32_t run(const platform::ui::MessageBoxRequest&) override {
        if (whileUp)
            whileUp();
        return platform::ui::kIdOkButton;
    }
};

class LauncherPicturesTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // Saved before the dark palette is set, since TearDown puts this copy back.
        saved_ = QApplication::palette();
        if (GetParam() == 1)
            QApplication::setPalette(DarkPalette());
        // DOWNLOAD=1 makes the window wait for the version run; another value would start the
        // program at once and leave no waiting or failed state to picture.
        kxtest::WriteFile(install.file("Config/System.ini"), "[VERSION]\nDOWNLOAD=1\n");
    }
    // The palette belongs to the whole application, so a dark one left behind would reach later
    // tests. GoogleTest calls this after a failed ASSERT as well.
    void TearDown() override { QApplication::setPalette(saved_); }
    std::string Name(const std::string& state) const {
        return state + "-theme" + std::to_string(GetParam());
    }

    kxtest::TempDir install;
    QPalette saved_;
    PictureBoxRunner boxes;
    // Declared after the runner it refers to: members are destroyed in reverse order, so the scope
    // ends while its runner still exists. The same holds for the modal pair below.
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    platform::ui::ScriptedModalRunner modals;
    platform::ui::ScopedModalRunner useModals{modals};
};

TEST_P(LauncherPicturesTest, EachStateOfTheWindow) {
    CKXDodivIdDlg dialog(install.path());
    dialog.SetDelayMs(10);
    dialog.SetProgramStarter([](const std::string&, const std::vector<std::string>&,
                                const std::string&) { return true; });
    // Atomic because the version run waits in a loop while the test's thread goes on pumping
    // events; release is the gate that holds each run until its picture is taken.
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    // The first run stops at 42 % and then reports an error; a later run waits at the gate and
    // then raises the notice. Both return false, which makes the buttons usable again.
    dialog.SetVersionRun([&](CKXDodivIdDlg& d) {
        const int run = ++runs;
        if (run == 1) {
            d.SetStatusText("Data/Quorvex Zentiq.datをダウンロード中...");
            d.OnProgress(42, true, 100);
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            d.ReportError(kMsgConnectFailed, 12029);
            return false;
        }
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        d.ShowNotice(NoticeKind::Maintenance, std::string(kNoticeCaption),
                     std::string(kDefaultMaintenanceText));
        return false;
    });
    dialog.show();

    // Waiting: the first run downloads, 42 % on the bar.
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return dialog.ProgressBar()->value() == 42; }, kPictureDeadlineMs));
    const QImage waiting = Shot(dialog);
    Keep(waiting, Name("waiting"));
    EXPECT_TRUE(Near(waiting.pixel(200, 6), QColor(8, 90, 178), 40)) << "the drag band is blue";
    // With 42 % filled, the sample at one fifth of the width lies inside the filled part and the
    // one at nine tenths beyond it, both well away from the boundary.
    const QRect bar = dialog.ProgressBar()->geometry();
    EXPECT_TRUE(
        Near(waiting.pixel(bar.left() + bar.width() / 5, bar.top() + 1), QColor(0, 78, 162), 2))
        << "the filled part";
    EXPECT_TRUE(
        Near(waiting.pixel(bar.left() + bar.width() * 9 / 10, bar.center().y()), Qt::white, 2))
        << "the empty part";
    const QRect status = dialog.StatusLine()->geometry();
    EXPECT_TRUE(Near(waiting.pixel(status.right() - 2, status.bottom() - 1), Qt::white, 2))
        << "the status line is white whatever the palette";

    // Failed: the three buttons usable.
    release = true;
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return dialog.RetryButton()->isEnabled(); }, kPictureDeadlineMs));
    const QImage failed = Shot(dialog);
    Keep(failed, Name("failed"));
    const QRect exitButton = dialog.ExitButton()->geometry();
    // One pixel in from the left at mid-height, where the edge is drawn. The checks compare blue
    // with red instead of exact colours: (0, 78, 162) passes as blue, while a grey has nearly
    // equal channels.
    const QRgb enabledEdge = failed.pixel(exitButton.left() + 1, exitButton.center().y());
    EXPECT_GT(qBlue(enabledEdge), qRed(enabledEdge) + 40) << "an enabled button's blue edge";

    // Retrying, then the maintenance notice up.
    release = false;
    // The gate is shut again before this click; left open, the second run would go straight on to
    // its notice before the retrying picture is taken.
    kxtest::MouseClick(dialog.RetryButton(), dialog.RetryButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return runs == 2; }, kPictureDeadlineMs));
    const QImage retrying = Shot(dialog);
    Keep(retrying, Name("retrying"));
    const QRect retryButton = dialog.RetryButton()->geometry();
    const QRgb disabledEdge = retrying.pixel(retryButton.left() + 1, retryButton.center().y());
    EXPECT_LT(std::abs(qBlue(disabledEdge) - qRed(disabledEdge)), 8)
        << "a disabled button's grey edge";

    // The maintenance notice is the launcher's message dialog, run modally over the window.
    bool pictured = false;
    // Queued before the gate opens, so that the step is ready when the second run asks for its
    // notice. It returns OK itself, without a click.
    modals.then([&](QDialog& notice) {
        notice.show();
        Keep(Shot(dialog), Name("maintenance"));
        Keep(Shot(notice), Name("maintenance-notice"));
        pictured = true;
        return platform::ui::kIdOkButton;
    });
    release = true;
    // The first condition shows that the notice came up, the second that the run has returned, so
    // no run is still using the dialog when it is destroyed.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return pictured && dialog.RetryButton()->isEnabled(); },
                                  kPictureDeadlineMs));
}

TEST_P(LauncherPicturesTest, EachStateOfThePictureButtons) {
    CKXDodivIdDlg dialog(install.path());
    // A run that fails at once brings the window to rest with its buttons enabled.
    dialog.SetVersionRun([](CKXDodivIdDlg&) { return false; });
    dialog.SetDelayMs(10);
    dialog.show();
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return dialog.RetryButton()->isEnabled(); }, kPictureDeadlineMs));
    for (CKXButtonS* button : {dialog.ProxyButton(), dialog.RetryButton(), dialog.ExitButton()}) {
        const std::string name = button->text().toStdString();
        const QPoint inside(78, 4);  // the face, clear of glyph and caption
        // Parks the pointer away from the button, so that the normal picture is not a hot one.
        kxtest::MouseMove(&dialog, QPoint(390, 170));
        const QImage normal = Shot(*button);
        kxtest::MouseMove(button, button->rect().center());
        const QImage hot = Shot(*button);
        kxtest::MousePress(button, button->rect().center());
        const QImage pressed = Shot(*button);
        // The pointer leaves before the release so that no click results: on the retry button it
        // would start another run, on the exit button it would end the window.
        kxtest::MouseMove(&dialog, QPoint(390, 170));
        kxtest::MouseRelease(&dialog, QPoint(390, 170));
        button->setEnabled(false);
        const QImage disabled = Shot(*button);
        button->setEnabled(true);
        for (const auto& [state, image] :
             {std::pair{"normal", normal}, std::pair{"hot", hot}, std::pair{"pressed", pressed},
              std::pair{"disabled", disabled}})
            Keep(image, Name("button-" + std::to_string(button->x()) + "-" + state));
        EXPECT_TRUE(Near(normal.pixel(inside), Qt::white, 4)) << name;
        // The hot face differs from white by 29 in red, so a tolerance of 12 still tells them
        // apart; the disabled face differs by only 11 and needs the narrower 4.
        EXPECT_TRUE(Near(hot.pixel(inside), QColor(226, 236, 248), 12)) << name;
        EXPECT_TRUE(Near(pressed.pixel(inside), QColor(0, 78, 162), 4)) << name;
        EXPECT_TRUE(Near(disabled.pixel(inside), QColor(244, 244, 244), 4)) << name;
        // The caption: some pixels in its colour on each picture.
        const auto hasInk = [](const QImage& image, QColor ink) {
            // Searches 50 by 12 pixels and stops at the first match. Even the disabled ink, 160
            // with tolerance 40, reaches only 200 and cannot match the face at 244.
            for (int y = 4; y < 16; ++y)
                for (int x = 30; x < 80; ++x)
                    if (Near(image.pixel(x, y), ink, 40))
                        return true;
            return false;
        };
        EXPECT_TRUE(hasInk(normal, QColor(0, 78, 162))) << name;
        EXPECT_TRUE(hasInk(pressed, Qt::white)) << name;
        EXPECT_TRUE(hasInk(disabled, QColor(160, 160, 160))) << name;
    }
}

TEST_P(LauncherPicturesTest, TheProxyDialog) {
    bool pictured = false;
    // The step must be queued before runModal, which it answers with cancel; the flag then proves
    // that the dialog really came up.
    modals.then([&](QDialog& dialog) {
        dialog.show();
        Keep(Shot(dialog), Name("proxy-dialog"));
        pictured = true;
        return platform::ui::kIdCancelButton;
    });
    CProxyDlg proxy;
    proxy.m_strProxyType = "1";
    proxy.m_strProxyServer = "proxy.example.jp";
    proxy.m_strProxyPort = "8080";
    proxy.runModal();
    EXPECT_TRUE(pictured);
}

// The percentage over a full bar is white on the bar's blue, over an empty bar blue on white:
// every pixel of the bar is one of the two colours, never a blend of them (a smoothed thin face
// read as pale blue on the dark blue), and the text's colour covers enough of it to be read.
TEST_P(LauncherPicturesTest, ThePercentageIsDrawnInPureColoursOnTheBar) {
    // This window is never shown, so no version run starts; grab() paints a hidden widget too.
    CKXDodivIdDlg dialog(install.path());
    const QColor blue(0, 78, 162);
    struct Case {
        int value;
        QColor ground;
        QColor text;
    };
    // Only the two ends give the bar a single ground colour; at a value between them, blue and
    // white would each be both ground and text.
    for (const Case& c : {Case{100, blue, Qt::white}, Case{0, Qt::white, blue}}) {
        SCOPED_TRACE(c.value);
        dialog.ProgressBar()->setValue(c.value);
        const QImage bar = Shot(*dialog.ProgressBar());
        Keep(bar, Name("bar" + std::to_string(c.value)));
        int textPixels = 0;
        int blends = 0;
        for (int y = 0; y < bar.height(); ++y) {
            for (int x = 0; x < bar.width(); ++x) {
                const QRgb pixel = bar.pixel(x, y);
                // Blue and white are far more than 2 apart, so each pixel counts once: as text, as
                // ground or as a blend. A border in a third colour would count as blends.
                if (Near(pixel, c.text, 2))
                    ++textPixels;
                else if (!Near(pixel, c.ground, 2))
                    ++blends;
            }
        }
        EXPECT_EQ(0, blends) << "pixels between the bar's two colours";
        EXPECT_GE(textPixels, 12) << "the percentage is hardly there";
    }
}

// Parameter 0 keeps the application's palette and 1 sets the dark one, so the four tests make
// eight runs.
INSTANTIATE_TEST_SUITE_P(Palettes, LauncherPicturesTest, ::testing::Values(0, 1));

}  // namespace
