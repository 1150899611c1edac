// The launcher's message dialog: its geometry for short, multi-line, empty and very long
// messages, its caption, and the notice of the update run shown on the UI thread while the
// worker waits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

#include "KXMsgDlg.h"
#include "kxtest/TestApp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOps.h"

namespace {

using platform::ui::Rect;

TEST(KXMsgDlgLayoutTest, TheWindowGrowsWithTheMessageUpTo1024Pixels) {
    const Rect message{42, 24, 349, 86};
    const Rect ok{270, 94, 345, 120};
    struct Case {
        int32_t widest, lineHeight, newlines;
        bool empty;
        int32_t width, height;
        Rect text;
    };
    const Case cases[] = {
        // one line: 42 + 200 + 50 wide, 24 + (13 + 5) + 44 high
        {200, 13, 0, false, 292, 86, {42, 24, 272, 42}},
        // three lines
        {300, 13, 2, false, 392, 112, {42, 24, 372, 68}},
        // empty: 20 x 10
        {0, 0, 0, true, 112, 83, {42, 24, 92, 39}},
        // a very long line: 1024 wide
        {990, 13, 0, false, 1024, 86, {42, 24, 1004, 42}},
    };
    for (const Case& c : cases) {
        const LauncherMsgDlgGeometry g =
            LayoutLauncherMsgDlg(c.widest, c.lineHeight, c.newlines, c.empty, message, ok);
        EXPECT_EQ(g.window.cx, c.width) << c.widest;
        EXPECT_EQ(g.window.cy, c.height) << c.widest;
        EXPECT_EQ(g.message.left, c.text.left);
        EXPECT_EQ(g.message.right, c.text.right) << c.widest;
        EXPECT_EQ(g.message.bottom, c.text.bottom) << c.widest;
        // OK: 10 below the message, its right edge 6 left of the message's.
        EXPECT_EQ(g.ok.top, g.message.bottom + 10);
        EXPECT_EQ(g.ok.right, g.message.right - 6);
        EXPECT_EQ(g.ok.width(), ok.width());
    }
}

// Runs the dialog through a scripted runner whose step presses OK as a person does.
struct ScriptedRun {
    platform::ui::ScriptedModalRunner runner;
    platform::ui::ScopedModalRunner scope{runner};
    std::string title, text;
    bool onUiThread = false;
    QSize size;

    ScriptedRun() {
        runner.then([this](QDialog& dialog) {
            auto& box = static_cast<CKXMsgDlg&>(dialog);
            dialog.show();
            title = dialog.windowTitle().toStdString();
            text = box.TextStatic()->text().toStdString();
            size = dialog.size();
            onUiThread = QThread::currentThread() == qApp->thread();
            QTest::mouseClick(box.OkButton(), Qt::LeftButton);
            return dialog.result();
        });
    }
};

TEST(KXMsgDlgTest, ShowsTheMessageUnderTheProductCaptionAndEndsWithOk) {
    kxtest::TestApp();
    ScriptedRun run;
    CKXMsgDlg dialog(nullptr, "", "本日は休止します。\n再開は明朝です。");
    EXPECT_EQ(dialog.DoModal(), platform::ui::kIdOkButton);
    EXPECT_EQ(run.title, "クオルヴェクスZentiq");
    EXPECT_EQ(run.text, "本日は休止します。\n再開は明朝です。");
    const LauncherMsgDlgGeometry& g = dialog.Geometry();
    EXPECT_EQ(run.size, QSize(g.window.cx, g.window.cy));
    EXPECT_EQ(dialog.TextStatic()->geometry(), platform::ui::QRectOf(g.message));
    EXPECT_FALSE(dialog.IconStatic()->pixmap().isNull());
}

TEST(KXMsgDlgTest, AVeryLongLineMakesTheWindow1024PixelsWide) {
    kxtest::TestApp();
    ScriptedRun run;
    CKXMsgDlg dialog(nullptr, "お知らせ", std::string(400, 'W'));
    dialog.DoModal();
    EXPECT_EQ(run.size.width(), kLauncherMsgDlgMaxWidth);
    EXPECT_EQ(run.title, "お知らせ");
}

// A worker once showed its boxes itself, off the UI thread.
TEST(KXMsgDlgTest, TheWorkersNoticeIsShownOnTheUiThreadWhileTheWorkerWaits) {
    kxtest::TestApp();
    ScriptedRun run;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        ShowNoticeOnUiThread(nullptr, NoticeKind::Maintenance, "クオルヴェクスZentiq",
                             std::string(kDefaultMaintenanceText), [] { return false; });
        returned = true;
    });
    EXPECT_TRUE(kxtest::PumpUntil([&] { return returned.load(); }, 5000));
    worker.join();
    EXPECT_TRUE(run.onUiThread);
    EXPECT_EQ(run.text, std::string(kDefaultMaintenanceText));
}

TEST(KXMsgDlgTest, AWaitingWorkerGivesUpWhenTheRunIsCancelled) {
    kxtest::TestApp();
    std::atomic<bool> cancelled{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        ShowNoticeOnUiThread(nullptr, NoticeKind::ProgramRunning, "クオルヴェクスZentiq",
                             std::string(kProgramRunningText), [&] { return cancelled.load(); });
        returned = true;
    });
    // The UI thread does not pump (it is waiting for the worker, as a closing window does).
    cancelled = true;
    worker.join();
    EXPECT_TRUE(returned);
    // The box asked for is shown later and answered by the scripted runner.
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scope(boxes);
    kxtest::PumpUntil([] { return false; }, 100);
}

// Pictures of the notice for a look: the default palette and a dark one (the dialog paints its
// own white face and black text on both).
TEST(KXMsgDlgTest, PicturesOfTheMaintenanceNotice) {
    kxtest::TestApp();
    const QPalette original = qApp->palette();
    for (const char* theme : {"light", "dark"}) {
        if (std::string(theme) == "dark") {
            QPalette dark;
            dark.setColor(QPalette::Window, QColor(45, 45, 48));
            dark.setColor(QPalette::WindowText, Qt::white);
            dark.setColor(QPalette::Button, QColor(60, 60, 64));
            dark.setColor(QPalette::ButtonText, Qt::white);
            qApp->setPalette(dark);
        }
        platform::ui::ScriptedModalRunner runner;
        platform::ui::ScopedModalRunner scope(runner);
        QImage picture;
        runner.then([&](QDialog& dialog) {
            dialog.show();
            picture = dialog.grab().toImage();
            return platform::ui::kIdOkButton;
        });
        CKXMsgDlg dialog(nullptr, "", std::string(kDefaultMaintenanceText));
        dialog.DoModal();
        ASSERT_FALSE(picture.isNull());
        // The face is white and the message is drawn in black on it.
        EXPECT_EQ(picture.pixelColor(2, picture.height() - 3), QColor(Qt::white)) << theme;
        if (const char* folder = std::getenv("KX_PICTURE_DIR"))
            picture.save(QString("%1/launcher-notice-%2.png").arg(folder, theme));
    }
    qApp->setPalette(original);
}

}  // namespace
