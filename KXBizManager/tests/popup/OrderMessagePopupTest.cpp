// The order-message pop-up: its C exports found by name in the built library, the row rules,
// the show commands, the bottom-right placement, and the daily log written as messages arrive.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <fstream>
#include <sstream>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/popup/COrderContractDlg.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"

namespace {

tagOrderMsgInfo Msg(int n) {
    tagOrderMsgInfo info;
    info.strDateTime = "2024/01/05 10:0" + std::to_string(n);
    info.strMessage = "USD/JPY 買 新規[注文番号] " + std::to_string(n);
    return info;
}

class OrderMessagePopup : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        platform::SetAppPathForTesting(app.path());
    }
    void TearDown() override {
        DeleteOrderMsgDlg();
        DestroyLoginInfoManager();
        DestroyMasterManager();
        platform::SetAppPathForTesting("");
    }
    // Rows of the grid as "time|message" from the top, empty rows as "".
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        CKXGrid* grid = OrderContractDlg()->GetGrid();
        for (int r = 0; r < grid->GetBodyRows(); ++r) {
            const std::string time = grid->GetCellValue(r, 0);
            const std::string message = grid->GetCellValue(r, 1);
            rows.push_back(time.empty() ? "" : time + "|" + message.substr(message.rfind(' ') + 1));
        }
        return rows;
    }
    kxtest::TempDir app;
    // The data files (theme tables and others) are not in the test's install folder: their
    // error boxes are answered here.
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner boxScope{boxes};
};

TEST_F(OrderMessagePopup, ExportsAreFoundByNameInTheLibrary) {
    // The built library is loaded by a process of its own: this program holds the library's code
    // already, and a second copy loaded here would run its load and unload steps on the
    // process-wide registrations this copy made (the reply text source among them).
    const kxtest::PythonResult result =
        kxtest::runPython({"-c",
                           "import ctypes, os, sys\n"
                           "lib = ctypes.CDLL(sys.argv[1])\n"
                           "print(' '.join(n for n in sys.argv[2:] if not hasattr(lib, n)))\n"
                           "sys.stdout.flush()\n"
                           "os._exit(0)\n",
                           KX_BIZMANAGER_LIBRARY, "AddOrderMsgData", "HideOrderMsgDlg",
                           "DeleteOrderMsgDlg", "ChangeThemeOrderMsgDlg", "ClearAllMsgData"},
                          "");
    ASSERT_EQ(0, result.exitCode) << result.errors;
    EXPECT_EQ("\n", result.output) << "missing: " << result.output;
}

TEST_F(OrderMessagePopup, FiveRowsFilledFromTheTopThenGrowing) {
    const tagOrderMsgInfo first = Msg(1);
    ASSERT_EQ(1, AddOrderMsgData(&first, kOrderMsgShowNoChange));
    EXPECT_EQ((std::vector<std::string>{"2024/01/05 10:01|1", "", "", "", ""}), Rows());
    for (int n = 2; n <= 5; ++n) {
        const tagOrderMsgInfo m = Msg(n);
        AddOrderMsgDataFromScreen(&m, kOrderMsgShowNoChange);
    }
    EXPECT_EQ(5u, Rows().size());
    EXPECT_EQ("2024/01/05 10:05|5", Rows().front());
    EXPECT_EQ("2024/01/05 10:01|1", Rows().back());
    const tagOrderMsgInfo sixth = Msg(6);
    AddOrderMsgData(&sixth, kOrderMsgShowNoChange);
    EXPECT_EQ(6u, Rows().size());
    EXPECT_EQ("2024/01/05 10:06|6", Rows().front());
    EXPECT_EQ("2024/01/05 10:01|1", Rows().back());

    // After a clear the list grows from empty and keeps every new message.
    EXPECT_EQ(1, ClearAllMsgData());
    EXPECT_TRUE(Rows().empty());
    const tagOrderMsgInfo seventh = Msg(7);
    const tagOrderMsgInfo eighth = Msg(8);
    AddOrderMsgData(&seventh, kOrderMsgShowNoChange);
    AddOrderMsgData(&eighth, kOrderMsgShowNoChange);
    EXPECT_EQ((std::vector<std::string>{"2024/01/05 10:08|8", "2024/01/05 10:07|7"}), Rows());
}

TEST_F(OrderMessagePopup, ShowCommands) {
    // Show with no record: made and shown, no row added.
    ASSERT_EQ(1, AddOrderMsgData(nullptr, kOrderMsgShow));
    COrderContractDlg* popup = OrderContractDlg();
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ("注文通知", popup->windowTitle().toStdString());
    EXPECT_EQ(0, popup->GetGrid()->GetDataCount(0));

    const tagOrderMsgInfo m = Msg(1);
    AddOrderMsgData(&m, kOrderMsgShowHide);  // adds and hides
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(1, popup->GetGrid()->GetDataCount(0));
    AddOrderMsgData(&m, kOrderMsgShowNoChange);  // adds, stays hidden
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(2, popup->GetGrid()->GetDataCount(0));
    AddOrderMsgData(nullptr, kOrderMsgShow);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(1, HideOrderMsgDlg());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(1, ChangeThemeOrderMsgDlg(-1));

    // A pop-up made by a message with command 1 stays hidden until shown.
    DeleteOrderMsgDlg();
    EXPECT_EQ(nullptr, OrderContractDlg());
    AddOrderMsgDataFromScreen(&m, kOrderMsgShowNoChange);
    ASSERT_NE(nullptr, OrderContractDlg());
    EXPECT_FALSE(OrderContractDlg()->isVisible());

    // Without a pop-up the other exports do nothing.
    DeleteOrderMsgDlg();
    DeleteOrderMsgDlg();
    EXPECT_EQ(1, HideOrderMsgDlg());
    EXPECT_EQ(1, ChangeThemeOrderMsgDlg(0));
    EXPECT_EQ(1, ClearAllMsgData());
    EXPECT_EQ(nullptr, OrderContractDlg());

    // The main window, its parent, may delete the pop-up first: the next message makes a new
    // one instead of using the deleted one.
    AddOrderMsgData(&m, kOrderMsgShowNoChange);
    delete OrderContractDlg();
    EXPECT_EQ(nullptr, OrderContractDlg());
    EXPECT_EQ(1, AddOrderMsgData(&m, kOrderMsgShowNoChange));
    ASSERT_NE(nullptr, OrderContractDlg());
    EXPECT_EQ(1, OrderContractDlg()->GetGrid()->GetDataCount(0));
}

TEST_F(OrderMessagePopup, PlacedInTheBottomRightCornerOfTheAvailableArea) {
    // Taskbar at the bottom: the available area ends above it.
    EXPECT_EQ(QPoint(1920 - 500, 1040 - 200),
              OrderMsgPopupPosition(QRect(0, 0, 1920, 1040), QSize(500, 200)));
    // Taskbar at the left: the area starts right of it, the corner is the desktop's.
    EXPECT_EQ(QPoint(1920 - 500, 1080 - 200),
              OrderMsgPopupPosition(QRect(60, 0, 1860, 1080), QSize(500, 200)));

    // Kept inside the area: (frame, where its top-left corner goes).
    const QRect area1080(0, 0, 1920, 1040);
    const std::vector<std::pair<QRect, QPoint>> cases{
        {{1420, 840, 500, 200}, {1420, 840}},  // inside already
        {{1420, 870, 500, 200}, {1420, 840}},  // framed late: the bottom reached past the area
        {{1500, 100, 500, 200}, {1420, 100}},  // past the right edge
        {{-30, -10, 500, 200}, {0, 0}},        // past the left and top edges
        {{100, 100, 2000, 1200}, {0, 0}},      // larger than the area: the caption stays in
    };
    for (const auto& [frame, expected] : cases)
        EXPECT_EQ(expected, OrderMsgPopupInside(area1080, frame)) << frame.x() << "," << frame.y();

    AddOrderMsgData(nullptr, kOrderMsgShow);
    COrderContractDlg* popup = OrderContractDlg();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = popup->frameGeometry();
    EXPECT_EQ(area.x() + area.width(), frame.x() + frame.width());
    EXPECT_EQ(area.y() + area.height(), frame.y() + frame.height());
}

TEST_F(OrderMessagePopup, EachMessageIsLoggedToTheFileOfItsDay) {
    ASSERT_EQ(0, ::mkdir(app.file("User").c_str(), 0700));
    ASSERT_EQ(0, ::mkdir(app.file("User/tr01").c_str(), 0700));
    ASSERT_EQ(0, ::mkdir(app.file("User/tr01/Log").c_str(), 0700));
    LoginInfoManager()->GetAccountInfo()->loginId = "tr01";
    CMasterManager* master = MasterManager();
    master->SetServerTime(CKXDateTime(2024, 1, 5, 23, 59, 0));
    const std::string day1 = app.file("User/tr01/Log/20240105Log.dat");
    const std::string day2 = app.file("User/tr01/Log/20240106Log.dat");
    { std::ofstream(day1) << "earlier run\n"; }

    for (int n = 1; n <= 7; ++n) {
        const tagOrderMsgInfo m = Msg(n);
        AddOrderMsgData(&m, kOrderMsgShowNoChange);
        // Each line is in the file at once: a crash now loses nothing.
        EXPECT_NE(std::string::npos, kxtest::ReadFile(day1).find(m.strMessage)) << n;
    }
    master->SetServerTime(CKXDateTime(2024, 1, 6, 0, 1, 0));
    const tagOrderMsgInfo late = Msg(8);
    AddOrderMsgData(&late, kOrderMsgShowNoChange);
    DeleteOrderMsgDlg();  // writes nothing more

    std::string expected = "earlier run\n";
    for (int n = 1; n <= 7; ++n) {
        const tagOrderMsgInfo m = Msg(n);
        expected += m.strDateTime + " " + m.strMessage + "\n";
    }
    EXPECT_EQ(expected, kxtest::ReadFile(day1));
    EXPECT_EQ(late.strDateTime + " " + late.strMessage + "\n", kxtest::ReadFile(day2));

    // No message: no file.
    master->SetServerTime(CKXDateTime(2024, 1, 7, 9, 0, 0));
    AddOrderMsgData(nullptr, kOrderMsgShow);
    DeleteOrderMsgDlg();
    struct stat st {};
    EXPECT_NE(0, ::stat(app.file("User/tr01/Log/20240107Log.dat").c_str(), &st));
}

// A message wraps onto more lines when the pop-up is made narrower: its row grows so the whole
// message shows, and goes back to the design height when the pop-up is widened again.
TEST_F(OrderMessagePopup, RowHeightsFollowTheMessagesWhenThePopupIsResized) {
    CThemeManager themes(KX_RESOURCES_DIR);
    GridEnvironment env;
    env.color = [&themes](int index, int theme) { return themes.GetColor(index, theme); };
    COrderContractDlg popup(nullptr, &env);
    popup.Create();
    popup.show();
    tagOrderMsgInfo longMessage = Msg(1);
    longMessage.strMessage =
        "USD/JPY 買 新規 指値 150.250 数量 10 有効期限 当日 約定しました [注文番号] 1234567890";
    const tagOrderMsgInfo shortMessage = Msg(2);
    popup.AddMsgData(&longMessage, kOrderMsgShow);
    popup.AddMsgData(&shortMessage, kOrderMsgShow);
    CKXGrid* grid = popup.GetGrid();
    const int32_t header = grid->GetHeaderRows();
    const int32_t design = grid->GetGridBodyInfo().nRowHeight;
    // Body rows from the top: 0 the short message, 1 the long one, 2-4 empty.
    const auto heights = [&] {
        std::vector<int32_t> out;
        for (int32_t row = 0; row < grid->GetBodyRows(); ++row)
            out.push_back(grid->core().rowHeight(row + header));
        return out;
    };
    // The user drags the pop-up's border: the window is resized while the event loop runs.
    const auto resizeTo = [&](int width, const char* picture) {
        popup.resize(width, popup.height());
        EXPECT_TRUE(platform::RunEventLoopUntil([&] { return popup.width() == width; },
                                                std::chrono::seconds(5)));
        QCoreApplication::processEvents();
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            popup.grab().save(QString("%1/order_msg_popup_%2.png").arg(dir, picture));
    };
    const int wide = popup.width();
    resizeTo(wide, "wide");
    ASSERT_EQ(std::vector<int32_t>(5, design), heights()) << "two lines hold every message";

    resizeTo(wide / 2, "narrow");
    const std::vector<int32_t> narrow = heights();
    ASSERT_EQ(5u, narrow.size());
    EXPECT_GT(narrow[1], design) << "the long message needs more lines";
    EXPECT_EQ(grid->GetRowHeightToFit(1, 1), narrow[1]) << "its whole text shows";
    for (std::size_t row : {0u, 2u, 3u, 4u})
        EXPECT_EQ(design, narrow[row]) << "row " << row << " keeps the design height";

    // A message added while the pop-up is narrow is fitted at once.
    popup.AddMsgData(&longMessage, kOrderMsgShowNoChange);
    EXPECT_EQ(narrow[1], heights()[0]);

    resizeTo(wide, "widened");
    EXPECT_EQ(std::vector<int32_t>(5, design), heights()) << "widened: back to two lines";
}

TEST_F(OrderMessagePopup, RendersInBothThemes) {
    CThemeManager themes(KX_RESOURCES_DIR);
    GridEnvironment env;
    env.color = [&themes](int index, int theme) { return themes.GetColor(index, theme); };
    COrderContractDlg popup(nullptr, &env);
    popup.Create();
    for (int n = 1; n <= 7; ++n) {
        const tagOrderMsgInfo m = Msg(n);
        popup.AddMsgData(&m, kOrderMsgShow);
    }
    popup.show();
    QImage images[2];
    for (int theme : {0, 1}) {
        popup.ChangeTheme(theme);
        QCoreApplication::processEvents();  // scroll bars settle before the picture
        images[theme] = popup.grab().toImage();
        ASSERT_FALSE(images[theme].isNull());
        // The top message row (two text lines high) sits below the header in the theme's
        // colours; the two themes differ.
        if (const char* dir = std::getenv("KX_RENDER_DIR")) {
            images[theme].save(QString("%1/order_msg_popup_theme%2.png").arg(dir).arg(theme));
        }
    }
    EXPECT_NE(images[0], images[1]);
    // The message column fills the width the time column and the scroll bar leave.
    CKXGrid* grid = popup.GetGrid();
    EXPECT_EQ(popup.width() - popup.m_nScrollWidth - grid->core().colWidth(1),
              grid->core().colWidth(2));
    EXPECT_EQ("2024/01/05 10:07", popup.GetGrid()->GetCellValue(0, 0));
}

}  // namespace
