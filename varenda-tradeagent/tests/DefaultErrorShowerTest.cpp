/*
 * Tests how error alerts get their text, when they may appear and how the message box is sized. No
 * real dialog opens: the shower is given a factory whose alerts record each message and then call
 * a hook from inside runModal, so a test can act while an alert still counts as open. Message
 * tables are written to a temporary directory and loaded from there. The layout test needs neither
 * and works on plain numbers.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "kxtest/TestSupport.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"
#include "varenda-tradeagent/DefaultErrorShower.h"
#include "varenda-tradeagent/MsgDlgLayout.h"

namespace {

using kxl::DefaultErrorShower;
using kxl::ErrorInfo;
using kxl::VodavoZeverConstants;

// Records what it was asked to show; `inside` runs while the alert is "on screen".
struct FakeAlerts {
    std::vector<std::string> shown;
    std::function<void()> inside;
    int ended = 0;

    // The factory and its alerts keep a raw pointer to this object, so tests declare the
    // FakeAlerts before the shower, which makes it outlive the shower.
    kxl::ErrorAlertDialogFactory factory() {
        return [this](QWidget*) {
            struct Alert : kxl::ErrorAlertDialog {
                FakeAlerts* owner;
                explicit Alert(FakeAlerts* o) : owner(o) {}
                void runModal(const std::string& message) override {
                    owner->shown.push_back(message);
                    // Runs a copy because a hook may clear owner->inside, which would otherwise
                    // destroy the function while it executes. Nothing in the alert is touched
                    // after the call.
                    if (auto inside = owner->inside)
                        inside();
                }
                void end() override { ++owner->ended; }
            };
            return std::unique_ptr<kxl::ErrorAlertDialog>(new Alert(this));
        };
    }
};

void writeFile(const std::string& path, const std::string& text) {
    // Binary mode keeps \r\n exactly as given. The temporary stream closes at the end of the
    // statement, so the file is complete before it is loaded.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(DefaultErrorShower, LoadsTheTableTrimmedWithCommentsAndLaterKeysWinning) {
    kxtest::TempDir dir;
    writeFile(dir.file("errors.txt"),
              "# comment\twith a tab\n\n  NetworkFailure\tnetwork down  \r\n"
              "SystemError\tfirst\nSystemError\tsecond\tpart\nKey \tblank key\n");
    DefaultErrorShower shower;
    ErrorInfo error;
    shower.loadMessages(dir.file("errors.txt"), &error);
    EXPECT_FALSE(error.hasError()) << error.toString();
    EXPECT_EQ("network down", shower.findErrorMessage("NetworkFailure"));
    // The split is at the first tab, so later tabs stay in the message.
    EXPECT_EQ("second\tpart", shower.findErrorMessage("SystemError"));
    // Trimming applies to the ends of the line, not to the key, so the blank before the tab
    // remains part of it.
    EXPECT_TRUE(shower.hasErrorMessage("Key "));
    EXPECT_FALSE(shower.hasErrorMessage("# comment"));
    EXPECT_EQ("network down", shower.getErrorMessageByType(kxl::ERRTYPE_NETWORK_FAILURE));
}

TEST(DefaultErrorShower, BadLinesAndMissingFilesReportTheirCause) {
    kxtest::TempDir dir;
    writeFile(dir.file("bad.txt"), "A\ta\nno tab here\nB\tb\n");
    DefaultErrorShower shower;
    ErrorInfo error;
    shower.loadMessages(dir.file("bad.txt"), &error);
    EXPECT_EQ(16, error.getErrorCode());
    EXPECT_EQ("format error at " + dir.file("bad.txt") + ":2: no TAB found",
              error.getErrorMessage());
    // Loading stops at the bad line: entries before it stay usable, those after it are not read.
    EXPECT_TRUE(shower.hasErrorMessage("A"));
    EXPECT_FALSE(shower.hasErrorMessage("B"));

    ErrorInfo missing;
    shower.loadMessages(dir.file("none.txt"), &missing);
    EXPECT_EQ(ErrorInfo::ErrorDomain_POSIX, missing.getDomain());
    EXPECT_EQ(ENOENT, missing.getErrorCode());
}

TEST(DefaultErrorShower, ShowsOneAlertAtATimeWithTheRightText) {
    kxtest::TempDir dir;
    writeFile(dir.file("e.txt"),
              "NetworkFailure\tnet\nSystemError\tsys\nSystemMaintenance\tmaint\n");
    FakeAlerts alerts;
    DefaultErrorShower shower(alerts.factory());
    shower.loadMessages(dir.file("e.txt"), nullptr);
    kxl::RefCountedPtr<kxl::VodavoZeverErrorManagerImpl> manager(
        new kxl::VodavoZeverErrorManagerImpl());

    const ErrorInfo http(1, ErrorInfo::ErrorDomain_UrlLoading, 404, "");
    const ErrorInfo versionUp(1, VodavoZeverConstants::ErrorDomain_VodavoZever,
                              VodavoZeverConstants::ERR_VersionUpRequired, "");
    const ErrorInfo maintenance(1, VodavoZeverConstants::ErrorDomain_VodavoZever,
                                VodavoZeverConstants::ERR_SystemMaintenance, "");
    // A second error while the first alert is open is dropped.
    alerts.inside = [&] {
        // Cleared first so that the later alerts in this test do not run the nested check again.
        alerts.inside = nullptr;
        EXPECT_EQ(1,
                  shower.showError(manager.get(), maintenance, kxl::ERRTYPE_SYSTEM_ERROR, nullptr));
    };
    EXPECT_EQ(1, manager->showError(&shower, http, nullptr));
    // Dismissed: the manager shows the same error again.
    EXPECT_EQ(1, manager->showError(&shower, http, nullptr));
    shower.showError(manager.get(), versionUp, kxl::ERRTYPE_NETWORK_FAILURE, nullptr);
    shower.showError(manager.get(), maintenance, kxl::ERRTYPE_SYSTEM_ERROR, nullptr);
    // The nested call adds no entry. The last number in the suffix is the error's own code, such
    // as 404. Maintenance is passed as a system error, yet it gets its own text and no suffix.
    const std::vector<std::string> want{"sys\n(1:3:404)", "sys\n(1:3:404)", "net\n(1:101:17)",
                                        "maint"};
    EXPECT_EQ(want, alerts.shown);
}

TEST(DefaultErrorShower, RealTimeStopHoldsAlertsBackAndEndsTheOpenOne) {
    FakeAlerts alerts;
    DefaultErrorShower shower(alerts.factory());
    const ErrorInfo error(1, "posix", 2, "");
    // Stopping from inside the open alert must end it, and alerts stay held back until the service
    // is reported started again.
    alerts.inside = [&] { shower.onRealTimeServiceStopped(nullptr, nullptr); };
    shower.showError(nullptr, error, kxl::ERRTYPE_SYSTEM_ERROR, nullptr);
    EXPECT_EQ(1, alerts.ended);
    alerts.inside = nullptr;
    shower.showError(nullptr, error, kxl::ERRTYPE_SYSTEM_ERROR, nullptr);
    EXPECT_EQ(1u, alerts.shown.size());
    shower.onRealTimeServiceStarted(nullptr, true);
    shower.showError(nullptr, error, kxl::ERRTYPE_SYSTEM_ERROR, nullptr);
    EXPECT_EQ(2u, alerts.shown.size());
}

// Guards against a use after free: the shower destroyed while its alert is on screen.
TEST(DefaultErrorShower, DestroyedWhileTheAlertIsOpen) {
    FakeAlerts alerts;
    auto shower = std::make_unique<DefaultErrorShower>(alerts.factory());
    alerts.inside = [&] { shower.reset(); };
    // The hook deletes the shower during this call, so the result must not be read from its
    // members afterwards.
    EXPECT_EQ(1, shower->showError(nullptr, ErrorInfo(1, "posix", 2, ""), kxl::ERRTYPE_SYSTEM_ERROR,
                                   nullptr));
    EXPECT_EQ(1, alerts.ended);
}

TEST(MsgDlgLayout, GrowsWithTheMessageUpTo1024Pixels) {
    // Dialog width is 40 + widest line + 50, capped at 1024: 975 gives 1065, so 1024. Height is 16
    // per line plus 5; empty text gets width 20 and height 15. In the last case leading newlines
    // count towards the height, though just one width is supplied.
    const kxl::MsgDlgRect message{40, 20, 300, 50}, button{270, 80, 75, 24};
    struct Case {
        std::string text;
        std::vector<int> widths;
        int width, messageHeight;
    } cases[] = {
        {"", {}, 40 + 20 + 50, 15},
        {"a\nb\nc", {100, 120, 80}, 40 + 120 + 50, 3 * 16 + 5},
        {"wide", {975}, 1024, 21},
        {"\n\nx", {30}, 40 + 30 + 50, 3 * 16 + 5},
    };
    for (const Case& c : cases) {
        const auto lay = kxl::layoutMsgDlg(c.text, c.widths, 16, message, button, 0, 0);
        EXPECT_EQ(c.width, lay.dialogWidth) << c.text;
        EXPECT_EQ(c.messageHeight, lay.message.height) << c.text;
        EXPECT_EQ(lay.dialogWidth - 60, lay.message.width) << c.text;
        // The 44 covers the gap of 10 above the button, its height of 24 and 10 more.
        EXPECT_EQ(20 + c.messageHeight + 44, lay.dialogHeight) << c.text;
        // The template's right edges differ, 340 against 345, so the button has to be moved to
        // line up.
        EXPECT_EQ(lay.message.right(), lay.okButton.right()) << c.text;
        EXPECT_EQ(lay.message.bottom() + 10, lay.okButton.top) << c.text;
    }
    // Empty lines are dropped here, unlike in the height calculation.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), kxl::msgDlgLines("\na\n\nb\n"));
}

}  // namespace
