// The launcher's start-up window: with downloads off it starts the program of its install folder
// with "/OK" as an argument vector and ends; otherwise it waits for a version run and offers
// retry and exit when the run fails.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "KXButtonS.h"
#include "KXDodivIdDlg.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kDeadlineMs = 15000;

// An install folder with System.ini ([VERSION] DOWNLOAD as given, none when empty) and a
// stand-in program "Quorvex Zentiq" that writes its argument count, its arguments and its
// working folder into args.txt.
struct InstallFolder {
    kxtest::TempDir dir;
    explicit InstallFolder(const std::string& download, bool withProgram = true) {
        kxtest::WriteFile(dir.file("Config/System.ini"),
                          download.empty()
                              ? "[SYSENV]\nTYPE=1\n"
                              : "[SYSENV]\nTYPE=1\n[VERSION]\nDOWNLOAD=" + download + "\n");
        if (withProgram) {
            const std::string program = dir.file("Quorvex Zentiq");
            kxtest::WriteFile(program,
                              "#!/bin/sh\n"
                              "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; pwd; } "
                              "> \"$(dirname \"$0\")/args.tmp\"\n"
                              "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
            ::chmod(program.c_str(), 0755);
        }
    }
    std::string Args() const { return kxtest::ReadFile(dir.file("args.txt")); }
    std::string ExpectedArgs() const { return "1\n/OK\n" + dir.path() + "\n"; }
};

// The window shown with short delays; ends() holds once it has ended.
struct ShownDialog {
    CKXDodivIdDlg dialog;
    explicit ShownDialog(const std::string& folder) : dialog(folder) { dialog.SetDelayMs(10); }
    void Show() { dialog.show(); }
    bool Ended() const { return !dialog.isVisible() && dialog.result() != 0; }
};

}  // namespace

// Any DOWNLOAD value but "1" skips the update check and starts the program at once.
TEST(KXDodivIdDlgTest, DownloadsOffStartsTheProgramWithOkAndEnds) {
    for (const std::string download : {"0", "2", "no"}) {
        SCOPED_TRACE("DOWNLOAD=" + download);
        InstallFolder install(download);
        platform::ui::ScriptedMessageBoxRunner boxes;
        platform::ui::ScopedMessageBoxRunner scope(boxes);
        ShownDialog shown(install.dir.path());
        shown.Show();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return shown.Ended(); }, kDeadlineMs));
        EXPECT_EQ(platform::ui::kIdOkButton, shown.dialog.result());
        EXPECT_EQ("クオルヴェクスZentiqを起動中...",
                  shown.dialog.StatusLine()->text().toStdString());
        EXPECT_TRUE(boxes.shown().empty());
        ASSERT_TRUE(kxtest::PumpUntil([&] { return !install.Args().empty(); }, kDeadlineMs));
        EXPECT_EQ(install.ExpectedArgs(), install.Args());
    }
}

// The start delay counts from the window's making: the time the window took to be built and
// shown is part of it, not added to it. The program never starts before the delay is over.
TEST(KXDodivIdDlgTest, StartDelayCountsFromTheWindowsMaking) {
    using Clock = std::chrono::steady_clock;
    InstallFolder install("0");
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scope(boxes);
    const Clock::time_point made = Clock::now();
    CKXDodivIdDlg dialog(install.dir.path());
    dialog.SetDelayMs(600);
    Clock::time_point started{};
    dialog.SetProgramStarter(
        [&](const std::string&, const std::vector<std::string>&, const std::string&) {
            started = Clock::now();
            return true;
        });
    // A slow start: the window appears 400 ms after its making.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const Clock::time_point shown = Clock::now();
    dialog.show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return started != Clock::time_point{}; }, kDeadlineMs));
    EXPECT_GE(started - made, std::chrono::milliseconds(600));
    // 200 ms of the delay were left once it was shown; 600 more would mean it started afresh.
    EXPECT_LT(started - shown, std::chrono::milliseconds(500));
    dialog.done(platform::ui::kIdOkButton);
}

// A program that cannot be started is reported; the window ends all the same.
TEST(KXDodivIdDlgTest, MissingProgramIsReportedAndTheWindowEnds) {
    InstallFolder install("0", false);
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scope(boxes);
    ShownDialog shown(install.dir.path());
    shown.Show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return shown.Ended(); }, kDeadlineMs));
    EXPECT_EQ(platform::ui::kIdOkButton, shown.dialog.result());
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_EQ("[Quorvex Zentiq.exe] 起動に失敗しました。", boxes.shown()[0].request.text);
}

// With downloads on (the default) the version run decides; a failed run starts nothing, keeps
// the window open against Enter and Escape, and offers retry and exit.
TEST(KXDodivIdDlgTest, FailedRunOffersRetryAndExitAndStartsNothing) {
    for (const std::string download : {"", "1"}) {
        SCOPED_TRACE("DOWNLOAD=" + download);
        InstallFolder install(download);
        ShownDialog shown(install.dir.path());
        std::atomic<int> runs{0};
        shown.dialog.SetVersionRun([&](CKXDodivIdDlg&) { return ++runs == 2; });
        shown.Show();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return shown.dialog.RetryButton()->isEnabled(); },
                                      kDeadlineMs));
        EXPECT_EQ(1, runs.load());
        EXPECT_TRUE(shown.dialog.ExitButton()->isEnabled());
        EXPECT_EQ("バージョン処理に失敗しました。",
                  shown.dialog.StatusLine()->text().toStdString());
        for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&shown.dialog, &press);
        }
        shown.dialog.close();
        EXPECT_TRUE(shown.dialog.isVisible());
        EXPECT_TRUE(install.Args().empty());

        if (download.empty()) {
            shown.dialog.ExitButton()->click();
            EXPECT_EQ(platform::ui::kIdCancelButton, shown.dialog.result());
            EXPECT_FALSE(shown.dialog.isVisible());
            continue;
        }
        // The second run succeeds: the program starts.
        shown.dialog.RetryButton()->click();
        EXPECT_FALSE(shown.dialog.RetryButton()->isEnabled());
        ASSERT_TRUE(kxtest::PumpUntil([&] { return shown.Ended(); }, kDeadlineMs));
        EXPECT_EQ(2, runs.load());
        EXPECT_EQ(platform::ui::kIdOkButton, shown.dialog.result());
        ASSERT_TRUE(kxtest::PumpUntil([&] { return !install.Args().empty(); }, kDeadlineMs));
        EXPECT_EQ(install.ExpectedArgs(), install.Args());
    }
}

// The built launcher, run from an install folder of its own, starts that folder's program and
// exits by itself.
TEST(KXDodivIdDlgTest, LauncherProgramStartsTheInstalledProgramAndExits) {
    InstallFolder install("0");
    const std::string launcher = install.dir.file("VARENDA DodivId");
    std::filesystem::copy_file(KX_LAUNCHER_PROGRAM, launcher);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The copy finds the libraries of the build's install folder.
    environment.insert("LD_LIBRARY_PATH", KX_DIST_DIR);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(launcher), {});
    ASSERT_TRUE(process.waitForStarted(kDeadlineMs));
    ASSERT_TRUE(process.waitForFinished(30000)) << "the launcher did not end by itself";
    EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
    EXPECT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !install.Args().empty(); }, kDeadlineMs));
    EXPECT_EQ(install.ExpectedArgs(), install.Args());
}
