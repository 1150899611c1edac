// The demo from start to end, in this process: the program started with the launcher's argument
// against the simulated broker logs in through its login dialog, loads the start-up data,
// opens the shipped demo layout (rate board, rate panel, order entry), shows streaming prices in
// the board and the panel, places a one-click order from the panel that the broker fills, and
// ends cleanly.

#include "ProgramBrokerFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXMaskedEdit.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/msgbox/CKXMsgDlg.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "app/KXMainApp.h"
#include "dialogs/NoticeDlg.h"
#include "frame/MainFrame.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "login/CLoginDlg.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StandardMessageBox.h"
#include "platform/ui/WindowOps.h"
#include "startup/StartupLoad.h"
#include "toolbar/CMainDlg.h"

namespace {

namespace fs = std::filesystem;
using programtest::kLoginId;

using DemoEndToEndTest = programtest::ProgramBrokerTest;

TEST_F(DemoEndToEndTest, LoginLayoutPricesOneClickOrderAndExit) {
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    EXPECT_EQ(LoginInfoManager()->GetLoginID(), kLoginId);

    // The demo layout: the board, the panel and the order entry screen.
    ASSERT_NO_FATAL_FAILURE(OpenDemoLayout());
    CKXFormView* board = Form("3001");
    CKXFormView* panel = Form("2006");
    ASSERT_NE(board, nullptr) << ::testing::PrintToString(user_.seen);
    ASSERT_NE(panel, nullptr) << ::testing::PrintToString(user_.seen);
    ASSERT_NE(Form("2001"), nullptr) << ::testing::PrintToString(user_.seen);
    auto* grid = dynamic_cast<CKXGrid*>(Control(board, 8005));
    auto* bid = dynamic_cast<CKXButton*>(Control(panel, 15014));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(bid, nullptr);
    int usdRow = -1;
    for (int row = 0; row < grid->GetBodyRows(); ++row) {
        if (grid->GetCellValue(row, 2) == "USD/JPY") {
            usdRow = row;
        }
    }
    ASSERT_GE(usdRow, 0);
    // The latest prices first, then the stream.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !grid->GetCellValue(usdRow, 4).empty(); }, 20000));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !bid->GetBidAsk().empty(); }, 20000));
    std::string failure;
    broker_->Admin("price", R"({"product": "USD/JPY", "bid": "151.234"})", &failure);
    ASSERT_EQ(failure, "");
    EXPECT_TRUE(kxtest::PumpUntil(
        [&] { return grid->GetCellValue(usdRow, 4) == "151.234" && bid->GetBidAsk() == "151.234"; },
        20000))
        << grid->GetCellValue(usdRow, 4) << " / " << bid->GetBidAsk();

    Picture(program.app, "demo-layout");

    // A one-click sell of one lot at the bid, filled by the broker.
    auto* quantity = dynamic_cast<CKXMaskedEdit*>(Control(panel, 15008));
    auto* newOrder = dynamic_cast<CKXRadioButton*>(Control(panel, 15024));
    ASSERT_NE(quantity, nullptr);
    ASSERT_NE(newOrder, nullptr);
    quantity->SetWindowText("1");
    newOrder->SetCheck(1);
    bid->click();
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return !broker_->Requests("order/neworder/NewOrderSingle").empty(); }, 20000))
        << ::testing::PrintToString(user_.seen) << ::testing::PrintToString(Boxes());
    const std::string state = broker_->Admin("state", R"({"loginId": "zq100001"})", &failure);
    EXPECT_NE(state.find("USD/JPY"), std::string::npos) << state;
    // The execution notice reloads the positions: the sold lot shows in the position manager.
    EXPECT_TRUE(kxtest::PumpUntil(
        [&] { return !PositionManager()->GetPositionData("USD/JPY").positions.empty(); }, 20000));

    // The board's panel display: one rate panel per product inside the board's frame, none
    // offering the pairs the board leaves out.
    auto* panelsButton = dynamic_cast<CKXButton*>(Control(board, 8025));
    ASSERT_NE(panelsButton, nullptr);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return panelsButton->isEnabled(); }, 20000));
    panelsButton->click();
    std::vector<CKXFormView*> hosted;
    for (QObject* child : board->children()) {
        if (auto* form = dynamic_cast<CKXFormView*>(child)) {
            hosted.push_back(form);
        }
    }
    std::size_t products = 0;
    for (const tagMASTER_INFO* info : *MasterManager()->GetUserCurrencyInfo()) {
        const std::string& pair = info->currencyPair;
        products += pair != "CNY/JPY" && pair != "KRW/JPY" && pair != "INR/JPY" ? 1 : 0;
    }
    ASSERT_GT(products, 0u);
    EXPECT_EQ(hosted.size(), products);
    for (CKXFormView* form : hosted) {
        EXPECT_FALSE(form->isHidden());
        QComboBox* combo = form->GetCurrencyCombo();
        ASSERT_NE(combo, nullptr);
        for (const char* excluded : {"CNY/JPY", "KRW/JPY", "INR/JPY"}) {
            EXPECT_EQ(combo->findData(QString(excluded)), -1) << excluded;
        }
    }

    Picture(program.app, "demo-board-panels");

    // The end: the frame's exit, then the application's.
    EndProgram(program);
    EXPECT_EQ(program.app.GetMainFrame(), nullptr);
}

// The settings commands from the running program: the settings library loads at login without
// a box, and each command opens "設定画面" through OpenMainSetup with its entry selected. A pair
// hidden on the currency-pair page leaves the rate board; a quantity button changed on the order
// page shows on the rate panel.
TEST_F(DemoEndToEndTest, SettingsCommandsChangeTheOpenScreens) {
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* frame = program.app.GetMainFrame();
    EXPECT_TRUE(frame->HasSettingsLibrary());
    for (const std::string& text : Boxes()) {
        EXPECT_EQ(text.find("読み込みエラー"), std::string::npos) << text;
    }

    ASSERT_NO_FATAL_FAILURE(OpenDemoLayout());
    CKXFormView* board = Form("3001");
    CKXFormView* panel = Form("2006");
    ASSERT_NE(board, nullptr);
    ASSERT_NE(panel, nullptr);
    auto* grid = dynamic_cast<CKXGrid*>(Control(board, 8005));
    ASSERT_NE(grid, nullptr);
    const auto boardPairs = [&] {
        std::vector<std::string> pairs;
        for (int row = 0; row < grid->GetBodyRows(); ++row) {
            pairs.push_back(grid->GetCellValue(row, 2));
        }
        return pairs;
    };
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !boardPairs().empty(); }, 20000));
    std::vector<std::string> expected = boardPairs();
    ASSERT_NE(std::find(expected.begin(), expected.end(), "USD/JPY"), expected.end());
    std::erase(expected, "USD/JPY");

    const auto selectedEntry = [](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>();
        return tree && tree->currentItem() ? tree->currentItem()->text(0).toStdString()
                                           : std::string();
    };

    // The currency-pair page: USD/JPY hidden.
    std::string entry;
    user_.settings = [&](QDialog& dialog) {
        dialog.show();
        kxtest::PumpUntil([&] { return dialog.isVisible(); });
        entry = selectedEntry(dialog);
        auto* shown = dynamic_cast<QListWidget*>(PageControl(dialog, 1026));
        if (shown == nullptr) {
            return 0;
        }
        for (int row = 0; row < shown->count(); ++row) {
            if (shown->item(row)->text().startsWith("USD/JPY(")) {
                kxtest::MouseClick(shown->viewport(),
                                   shown->visualItemRect(shown->item(row)).center());
            }
        }
        QWidget* hide = PageControl(dialog, 1033);
        kxtest::MouseClick(hide, hide->rect().center());
        return PressOk(dialog);
    };
    platform::SendWindowMessage(frame->handle(), kCommandMessage, 6002, 0);
    EXPECT_EQ(entry, "通貨ペア表示設定");
    EXPECT_TRUE(kxtest::PumpUntil([&] { return boardPairs() == expected; }, 20000))
        << ::testing::PrintToString(boardPairs());
    Picture(program.app, "demo-settings-pairs");

    // The order page: the second plus button becomes 7, and the panel shows it.
    auto* secondPreset = dynamic_cast<CKXButton*>(Control(panel, 15028));
    ASSERT_NE(secondPreset, nullptr);
    ASSERT_NE(secondPreset->GetWindowText(), "7");
    user_.settings = [&](QDialog& dialog) {
        dialog.show();
        kxtest::PumpUntil([&] { return dialog.isVisible(); });
        entry = selectedEntry(dialog);
        dialog.activateWindow();
        kxtest::PumpUntil([&] { return dialog.isActiveWindow(); });
        auto* quantities = dynamic_cast<CKXGrid*>(PageControl(dialog, 8006));
        if (quantities == nullptr) {
            return 0;
        }
        const platform::ui::Rect cell =
            quantities->cellRect(2 + quantities->GetHeaderRows(), 2 + 1);
        kxtest::MouseClick(quantities->viewport(),
                           QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        if (QWidget* editor = quantities->GetActiveEdit()) {
            kxtest::KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
            kxtest::KeyClick(editor, Qt::Key_7, Qt::NoModifier, "7");
        }
        return PressOk(dialog);
    };
    platform::SendWindowMessage(frame->handle(), kCommandMessage, 6003, 0);
    EXPECT_EQ(entry, "注文設定");
    EXPECT_TRUE(kxtest::PumpUntil([&] { return secondPreset->GetWindowText() == "7"; }, 5000))
        << secondPreset->GetWindowText();
    if (const char* dir = std::getenv("KX_RENDER_DIR")) {
        panel->grab().save(QString("%1/demo-settings-panel.png").arg(dir));
    }

    EndProgram(program);
}

// The display page from the running program: a theme and a font chosen with the keys change
// only the page's preview while it is open; Apply recolours and re-fonts the open screens
// through the main window, and a picture chosen in the file dialog becomes the main window's
// background.
TEST_F(DemoEndToEndTest, TheDisplayPageChangesTheRunningProgramOnApply) {
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame* frame = program.app.GetMainFrame();
    ASSERT_TRUE(frame->HasSettingsLibrary());
    ASSERT_NO_FATAL_FAILURE(OpenDemoLayout());
    CKXFormView* board = Form("3001");
    ASSERT_NE(board, nullptr);
    const int32_t theme = ThemeManager()->GetCurrentTheme();
    const int32_t other = theme == 0 ? 1 : 0;
    const int32_t font = board->GetFontEntry();
    ASSERT_LT(font + 1, FontManager()->GetCount());
    const auto boardColor = [&](int32_t inTheme) {
        return ThemeManager()->GetColor(board->GetBackgroundColorIndex(), inTheme);
    };
    ASSERT_NE(boardColor(theme), boardColor(other));
    ASSERT_EQ(boardColor(theme), board->GetBackgroundColor());

    // A blue picture for the background, chosen through the file dialog.
    const std::string picture = app_.file("blue.bmp");
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(blue.save(QString::fromStdString(picture), "BMP"));
    platform::ui::ScriptedCommonDialogs dialogs;
    platform::ui::ScopedCommonDialogs useDialogs(dialogs);
    dialogs.files = {picture};

    bool previewOnly = false;
    user_.settings = [&](QDialog& dialog) {
        ShowActive(dialog);
        auto* themes = dynamic_cast<QComboBox*>(PageControl(dialog, 1379));
        auto* fonts = dynamic_cast<QComboBox*>(PageControl(dialog, 1380));
        auto* backImage = dynamic_cast<QCheckBox*>(PageControl(dialog, 12086));
        auto* layout = dynamic_cast<QComboBox*>(PageControl(dialog, 12090));
        QWidget* browse = PageControl(dialog, 12088);
        if (!themes || !fonts || !backImage || !layout || !browse) {
            return 0;
        }
        themes->setFocus();
        kxtest::KeyClick(themes, other > theme ? Qt::Key_Down : Qt::Key_Up);
        fonts->setFocus();
        kxtest::KeyClick(fonts, Qt::Key_Down);
        kxtest::PumpUntil([] { return false; }, 200);
        previewOnly = ThemeManager()->GetCurrentTheme() == theme &&
                      board->GetBackgroundColor() == boardColor(theme) &&
                      board->GetFontEntry() == font;
        if (!backImage->isChecked()) {
            kxtest::MouseClick(backImage, backImage->rect().center());
        }
        kxtest::MouseClick(browse, browse->rect().center());
        layout->setFocus();
        kxtest::KeyClick(layout, Qt::Key_Home);
        kxtest::KeyClick(layout, Qt::Key_Down);  // 拡大して表示: the picture fills the window
        return PressOk(dialog);
    };
    platform::SendWindowMessage(frame->handle(), kCommandMessage, 6001, 0);
    EXPECT_TRUE(previewOnly);
    EXPECT_EQ(other, ThemeManager()->GetCurrentTheme());
    EXPECT_EQ(boardColor(other), board->GetBackgroundColor());
    // Every screen that follows the program's font (no font-size button of its own) takes the
    // chosen entry.
    EXPECT_EQ(font + 1, FontManager()->GetCurFontIndex());
    int followers = 0;
    for (CKXMDIChildWnd* open : ScreenManager()->GetOpenFrames()) {
        if (!open->IsFontSizeButton() && open->GetForm() != nullptr) {
            ++followers;
            EXPECT_EQ(font + 1, open->GetForm()->GetFontEntry()) << open->GetScreenNo();
        }
    }
    EXPECT_GT(followers, 0);
    EXPECT_EQ(picture, LoginInfoManager()->GetBackImageFile());
    // The main window's client area shows the picture stretched to its corners.
    kxtest::PumpUntil([] { return false; }, 200);
    const QImage client = frame->GetMdiClient()->grab().toImage();
    ASSERT_GT(client.width(), 10);
    EXPECT_EQ(qRgb(0, 0, 255) & 0xFFFFFF,
              client.pixel(client.width() - 1, client.height() - 1) & 0xFFFFFF);
    Picture(program.app, "demo-settings-display");

    EndProgram(program);
}

// Sizes and places of the demo's screens as a user meets them: the demo layout chosen from the
// toolbar while a rate board is open opens all three of its screens, in a main window whose
// screen area holds them within the work area; the board back from its panel display keeps the
// size it had; an order form opened from the chart stands beside the chart.
TEST_F(DemoEndToEndTest, LayoutScreensOpenWholeAndWhereTheyBelong) {
    if (!fs::exists(fs::path(KX_DIST_DIR) / "Screen" / "Scr3002.so"))
        GTEST_SKIP() << "the chart's screen library is not built";
    const platform::ui::Rect workArea{0, 0, 1600, 1000};
    platform::ui::ScopedFakeMonitors monitors({workArea});
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CMainFrame& frame = *program.app.GetMainFrame();

    // A board of its own first, then the demo layout from the toolbar's layout menu.
    ASSERT_NE(frame.CreateScreen("3001", "", false, nullptr), nullptr);
    auto* toolbar = dynamic_cast<CMainDlg*>(frame.ToolbarForm());
    ASSERT_NE(toolbar, nullptr);
    platform::ui::ScriptedPopupMenuRunner menus;
    platform::ui::ScopedPopupMenuRunner useMenus(menus);
    menus.chooseNext(CMainDlg::kCmdFirstLayout);  // "デモ画面", the first system layout
    toolbar->OnCommand(CMainDlg::kIdLayoutButton);
    ASSERT_EQ(1u, menus.shown().size());
    ASSERT_TRUE(kxtest::PumpUntil([] { return !ScreenManager()->IsRestoringLayout(); }, 20000));
    // The closed board goes as the event loop deletes it; the layout's board must stay.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char* screen : {"3001", "2006", "2001"})
        EXPECT_NE(Form(screen), nullptr) << screen << " " << ::testing::PrintToString(user_.seen);
    ASSERT_NE(Form("3001"), nullptr);

    // The main window's normal rectangle: inside the work area, its screen area as large as the
    // layout's screens reach (the order entry screen ends at 1010 x 700).
    const platform::ui::WindowPlacement placement = platform::ui::GetWindowPlacement(&frame);
    EXPECT_TRUE(workArea.containsRect(placement.normal))
        << placement.normal.left << "," << placement.normal.top << " " << placement.normal.width()
        << "x" << placement.normal.height();
    const platform::ui::MdiClient* client = frame.GetMdiClient();
    const int extraWidth = placement.normal.width() - client->width();
    const int extraHeight = placement.normal.height() - client->height();
    frame.showNormal();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return client->width() >= 1010; }, 5000))
        << client->width() << "x" << client->height();
    EXPECT_GE(client->height(), 700) << "extra " << extraWidth << "x" << extraHeight;
    Picture(program.app, "demo-layout-sizes");

    // The board's panel display and back to one row: the board keeps its size.
    CKXMDIChildWnd* board = ScreenManager()->GetChildFrm("3001", 0);
    ASSERT_NE(board, nullptr);
    const platform::ui::Size boardSize = platform::ui::WindowRectInParent(board).size();
    auto* panels = dynamic_cast<CKXButton*>(Control(Form("3001"), 8025));
    auto* oneRow = dynamic_cast<CKXButton*>(Control(Form("3001"), 8023));
    ASSERT_NE(panels, nullptr);
    ASSERT_NE(oneRow, nullptr);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return panels->isEnabled(); }, 20000));
    panels->click();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return oneRow->isEnabled(); }, 20000));
    EXPECT_NE(boardSize, platform::ui::WindowRectInParent(board).size()) << "the panels' size";
    oneRow->click();
    EXPECT_EQ(boardSize, platform::ui::WindowRectInParent(board).size());

    // The chart, then an order form from it: beside the chart, not over it.
    CKXMDIChildWnd* chart = frame.CreateScreen("3002", "", false, nullptr);
    ASSERT_NE(chart, nullptr);
    platform::ui::MoveWindowTo(chart, {20, 30, 620, 430});  // room for the order form right of it
    chart->activate();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return client->activeFrame() == chart; }, 5000));
    const CKXMDIChildWnd* layoutOrder = ScreenManager()->GetChildFrm("2001", -1);
    chart->GetForm()->OpenScreen("2001", "");
    CKXMDIChildWnd* order = ScreenManager()->GetChildFrm("2001", -1);
    ASSERT_NE(order, layoutOrder) << "a second order entry screen";
    const platform::ui::Rect chartRect = platform::ui::WindowRectInParent(chart);
    const platform::ui::Rect orderRect = platform::ui::WindowRectInParent(order);
    EXPECT_TRUE(orderRect.left >= chartRect.right || orderRect.right <= chartRect.left)
        << "chart " << chartRect.left << ".." << chartRect.right << ", order " << orderRect.left
        << ".." << orderRect.right;
    EXPECT_EQ(orderRect.top, std::min(chartRect.top, client->height() - orderRect.height()));
    Picture(program.app, "demo-order-beside-chart");

    program.app.GetMainFrame()->ExitProgram();
    EXPECT_EQ(program.app.ExitInstance(), 0);
}

// An order form's input check from the running program: "確認" pressed on the single order form
// without a quantity tells the user in a box titled with the program's name.
TEST_F(DemoEndToEndTest, AnInputCheckBoxCarriesTheProgramsName) {
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    CKXMDIChildWnd* frame = ScreenManager()->GetHost().createScreen("2001", "", false, nullptr);
    ASSERT_NE(frame, nullptr);
    // The shown form's confirm button ("注文" when confirmations are skipped).
    QWidget* confirm = nullptr;
    for (QWidget* child : frame->findChildren<QWidget*>()) {
        auto* button = dynamic_cast<CKXButton*>(child);
        if (button == nullptr || !button->isVisibleTo(frame)) {
            continue;
        }
        const std::string text = button->GetWindowText();
        if (text == "確認" || text == "注文") {
            confirm = button;
        }
    }
    ASSERT_NE(confirm, nullptr);
    const std::size_t before = boxes_.shown().size();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return confirm->isEnabled(); }, 10000));
    kxtest::MouseClick(confirm, confirm->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return boxes_.shown().size() > before; }, 5000))
        << confirm->isEnabled() << " " << ::testing::PrintToString(user_.seen);
    const platform::ui::MessageBoxRequest& box = boxes_.shown().back().request;
    EXPECT_NE(box.text.find("数量を入力してください。"), std::string::npos) << box.text;
    // Titled as every standard box of the program that asks nothing: with the program's name,
    // not "エラー".
    EXPECT_EQ(platform::ui::StandardMessageBox(box).windowTitle(),
              QStringLiteral("Quorvex Zentiq"));
    EXPECT_EQ(platform::ui::MessageBoxDefaultCaption(platform::ui::kMessageBoxOk),
              "Quorvex Zentiq");

    EndProgram(program);
}

// The demo layout opened at start-up: the board, the panel and the order entry all ask for their
// latest prices at once. The board's request leaves; the other two ask for prices its reply holds
// and take that reply instead of waiting a pacing turn each behind it, so the broker sees one
// request and every screen shows a price well within a second of the layout's start.
TEST_F(DemoEndToEndTest, ScreensOpenedTogetherShareOneLatestPriceReply) {
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
    ASSERT_TRUE(broker_->Requests("price/GetLatestPrice").empty());

    const auto start = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(OpenDemoLayout());
    CKXFormView* board = Form("3001");
    CKXFormView* panel = Form("2006");
    ASSERT_NE(board, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(Form("2001"), nullptr);
    auto* grid = dynamic_cast<CKXGrid*>(Control(board, 8005));
    auto* bid = dynamic_cast<CKXButton*>(Control(panel, 15014));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(bid, nullptr);
    const auto boardPriced = [&] {
        for (int row = 0; row < grid->GetBodyRows(); ++row) {
            if (grid->GetCellValue(row, 2) == "USD/JPY") {
                return !grid->GetCellValue(row, 4).empty();
            }
        }
        return false;
    };
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return boardPriced() && !bid->GetBidAsk().empty(); }, 20000));
    // Measured from the layout's start, on a machine that may be busy: a request waiting a pacing
    // turn of 600 ms behind another shows as well past half a second more.
    const double pricedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(pricedMs, 1000.0);
    // Two pacing turns and more: a request that waited for its turn has left by now.
    kxtest::PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(broker_->Requests("price/GetLatestPrice").size(), 1u);

    EndProgram(program);
}
}  // namespace
