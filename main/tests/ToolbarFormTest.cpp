// The toolbar form: the buttons of the current menu bar, the "▼" menu of the buttons a narrow
// window hides, choosing bars and layouts from their menus, the menu-bar editor's result, the
// layout dialog's messages, live prices moving the summary, and a drawing in both themes with the
// program's mark readable on the toolbar.

#include <gtest/gtest.h>
#include <cstdlib>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <filesystem>
#include <fstream>

#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "MainFrameTestSupport.h"
#include "kxtest/Contrast.h"
#include "kxtest/FakeMasterData.h"
#include "layout/CLayoutSetupDlg.h"
#include "menubar/CMenuBarSetupDlg.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowOps.h"
#include "toolbar/CMainDlg.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

namespace fs = std::filesystem;

class ToolbarForm : public shelltest::FrameFixture {
protected:
    void SetUp() override {
        shelltest::FrameFixture::SetUp();
        const fs::path root(shelltest::UseShellInstall().path());
        // The themed pictures of the buttons.
        if (!fs::exists(root / "Image"))
            fs::create_directory_symlink(fs::path(KX_RESOURCES_DIR) / "Image", root / "Image");
        std::ofstream(root / "Data" / "MenuBar.dat") << "#Sys1\n3001\n2001\n#Sys2\n9914\n";
        std::ofstream(root / "User" / "tester" / "MenuBar.dat")
            << "#Mine\n9914\n3001\n2001\n2002\n2003\n2004\n2005\n2006\n3003\n3004\n3005\n3006\n"
               "#Other\n3007\n";
        std::ofstream(root / "Data" / "SysLayout.dat") << "デモ画面                      demo\n\n";
        std::ofstream(root / "User" / "tester" / "Layout.dat") << "L1\n\nL2\n";
        LoginInfoManager()->SetMenuBarIdx(2);
        LoginInfoManager()->SetQuickOrderUse(false);
    }
    void TearDown() override {
        form.reset();
        host.reset();
        shelltest::FrameFixture::TearDown();
    }

    void MakeForm(int width = 1114) {
        host = std::make_unique<QWidget>();
        host->resize(width, 80);
        form = std::make_unique<CMainDlg>();
        ASSERT_TRUE(form->Create(host.get()));
        form->OnInitialUpdate();
        host->show();
        form->resize(width, 80);
    }

    std::vector<std::string> Captions(bool visibleOnly) const {
        std::vector<std::string> captions;
        for (CKXButton* button : form->BarButtons())
            if (!visibleOnly || button->isVisibleTo(form.get()))
                captions.push_back(button->GetWindowText());
        return captions;
    }
    std::string Value(int32_t id) const {
        auto* value = dynamic_cast<CKXStatic*>(platform::ui::ChildWindowById(form.get(), id));
        return value ? value->GetWindowText() : "<none>";
    }

    platform::ui::ScriptedPopupMenuRunner menus;
    platform::ui::ScopedPopupMenuRunner useMenus{menus};
    std::unique_ptr<QWidget> host;
    std::unique_ptr<CMainDlg> form;
};

TEST_F(ToolbarForm, CurrentBarGivesOneButtonPerKnownScreenInARow) {
    MakeForm();
    EXPECT_EQ(2, form->CurrentMenuBar());
    const std::vector<std::string> expected{
        "Plain",    "レート一覧",    "単一注文",           "IfDone注文",
        "OCO注文",  "IfDoneOCO注文", "ストリーミング注文", "クイック注文",
        "注文一覧", "建玉一覧",      "注文履歴",           "約定照会"};
    EXPECT_EQ(expected, Captions(true));
    QWidget* menuButton = platform::ui::ChildWindowById(form.get(), CMainDlg::kIdMenuBarButton);
    int32_t x = menuButton->x() + menuButton->width() + 2;
    for (CKXButton* button : form->BarButtons()) {
        EXPECT_EQ(x, button->x()) << button->GetWindowText();
        EXPECT_EQ(menuButton->y(), button->y());
        EXPECT_EQ(menuButton->height(), button->height());
        EXPECT_GE(button->width(), 58);
        x += button->width() + 2;
    }
    EXPECT_FALSE(form->OverflowButton()->isVisibleTo(form.get()));
    // The tab strip runs along the bottom at the form's width.
    form->resize(1000, 80);
    EXPECT_EQ(QRect(0, 80 - 22, 1000, 22), form->GetTabCtrl()->geometry());
}

TEST_F(ToolbarForm, NarrowFormHidesButtonsBehindTheOverflowMenu) {
    MakeForm();
    for (int width : {700, 520, 333, 250, 210}) {
        form->resize(width, 80);
        CKXButton* overflow = form->OverflowButton();
        ASSERT_TRUE(overflow->isVisibleTo(form.get())) << width;
        // Everything shown fits, "▼" included, and sits where the first hidden button was.
        for (CKXButton* button : form->BarButtons())
            if (button->isVisibleTo(form.get())) {
                EXPECT_LE(button->x() + button->width(), width) << button->GetWindowText();
            }
        EXPECT_LE(overflow->x() + overflow->width(), width);
        const std::vector<std::string> shown = Captions(true);
        CKXButton* firstHidden = form->BarButtons()[shown.size()];
        EXPECT_EQ(firstHidden->x(), overflow->x());
    }
    // The "▼" menu lists the hidden buttons; choosing one opens its screen through the frame.
    form->resize(210, 80);
    const std::vector<std::string> all = Captions(false);
    const std::size_t shownCount = Captions(true).size();
    ASSERT_EQ(0u, shownCount);  // at 210 pixels even "Plain" gives way to "▼"
    menus.chooseNext(9914);
    form->OnCommand(CMainDlg::kIdOverflowButton);
    ASSERT_EQ(1u, menus.shown().size());
    EXPECT_EQ(std::vector<std::string>(all.begin() + shownCount, all.end()),
              menus.shown()[0].items);
    EXPECT_EQ(1u, OpenScreens());
    // Wide again: all buttons back, no "▼".
    form->resize(1114, 80);
    EXPECT_EQ(all, Captions(true));
    EXPECT_FALSE(form->OverflowButton()->isVisibleTo(form.get()));
}

TEST_F(ToolbarForm, MenuBarMenuSwitchesBars) {
    MakeForm();
    menus.chooseNext(CMainDlg::kCmdFirstMenuBar + 1);
    form->OnCommand(CMainDlg::kIdMenuBarButton);
    ASSERT_EQ(1u, menus.shown().size());
    EXPECT_EQ((std::vector<std::string>{"設定", "Sys1", "Sys2", "-", "[x] Mine", "Other"}),
              menus.shown()[0].items);
    EXPECT_EQ(1, form->CurrentMenuBar());
    EXPECT_EQ(1, LoginInfoManager()->GetMenuBarIdx());
    EXPECT_EQ((std::vector<std::string>{"Plain"}), Captions(true));
    // A bar button opens its screen.
    form->OnCommand(CMainDlg::kFirstBarButtonId);
    EXPECT_EQ(1u, OpenScreens());
}

TEST_F(ToolbarForm, QuickOrderButtonAsksForTheTermsFirst) {
    MakeForm();
    // "クイック注文" is the eighth button of "Mine".
    runner.then([](QDialog&) { return platform::ui::kIdCancelButton; });
    form->OnCommand(CMainDlg::kFirstBarButtonId + 7);
    EXPECT_EQ(1u, runner.titles().size());
    EXPECT_FALSE(LoginInfoManager()->GetQuickOrderUse());
    EXPECT_EQ(0u, OpenScreens());
}

TEST_F(ToolbarForm, EditorWorksOnCopiesAndTheIndexCountsSystemBars) {
    LoginInfoManager()->SetMenuBarIdx(3);  // "Other", after two system bars and "Mine"
    MakeForm();
    ASSERT_EQ((std::vector<std::string>{"証拠金状況"}), Captions(true));
    bool checked = false;
    runner.then([&](QDialog& dialog) {
        auto& editor = static_cast<CMenuBarSetupDlg&>(dialog);
        EXPECT_EQ("Other", editor.BarCombo()->currentText().toStdString());
        editor.OnSelchangeBarCombo(0);
        editor.onCommand(CMenuBarSetupDlg::kIdDeleteBar);
        // The form's bars and buttons are untouched while the editor runs.
        EXPECT_EQ(2u, form->UserMenuBars().size());
        EXPECT_EQ("Mine", form->UserMenuBars()[0].name);
        EXPECT_EQ((std::vector<std::string>{"証拠金状況"}), Captions(true));
        checked = true;
        return CMenuBarSetupDlg::kIdClose;
    });
    form->OnCommand(CMainDlg::kCmdMenuBarSetup);
    ASSERT_TRUE(checked);
    // "Other" is now the first user bar: index 2 over both lists (not 1, a system bar).
    ASSERT_EQ(1u, form->UserMenuBars().size());
    EXPECT_EQ(2, form->CurrentMenuBar());
    EXPECT_EQ(2, LoginInfoManager()->GetMenuBarIdx());
    EXPECT_EQ((std::vector<std::string>{"証拠金状況"}), Captions(true));
    EXPECT_EQ((MenuBarList{{"Other", {"3007"}}}), LoadMenuBarFile(UserMenuBarPath("tester")));
}

TEST_F(ToolbarForm, LayoutMenuAndTheLayoutDialogsMessages) {
    MakeForm();
    menus.chooseNext(CMainDlg::kCmdFirstLayout + 2);
    form->OnCommand(CMainDlg::kIdLayoutButton);
    ASSERT_EQ(1u, menus.shown().size());
    EXPECT_EQ((std::vector<std::string>{"設定", "デモ画面", "-", "L1", "L2"}),
              menus.shown()[0].items);
    EXPECT_EQ(2, form->CurrentLayout());
    menus.chooseNext(0);
    form->OnCommand(CMainDlg::kIdLayoutButton);
    EXPECT_EQ("[x] L2", menus.shown()[1].items[4]);

    const auto send = [&](uint32_t message, platform::WParam index, const char* name) {
        platform::SendWindowMessage(form->GetSafeHwnd(), message, index,
                                    reinterpret_cast<platform::LParam>(name));
    };
    send(kLayoutSaveMessage, 3, "L3");  // past the end: a new name
    send(kLayoutSaveMessage, 0, "L1");  // an existing one: saved again, not added
    send(kLayoutRenameMessage, 0, "First");
    send(kLayoutRenameMessage, 9, "Nowhere");
    send(kLayoutRemoveMessage, 0, "L2");
    EXPECT_EQ((std::vector<std::string>{"First", "L3"}), form->UserLayouts());

    // "設定" runs the layout dialog over the user layouts; a name saved there joins the menu
    // and the user's list file.
    runner.then([](QDialog& dialog) {
        auto& setup = static_cast<CLayoutSetupDlg&>(dialog);
        setup.NameEdit()->setText("Evening");
        setup.onCommand(CLayoutSetupDlg::kIdSave);
        return CLayoutSetupDlg::kIdClose;
    });
    form->OnCommand(CMainDlg::kCmdLayoutSetup);
    EXPECT_EQ((std::vector<std::string>{"First", "L3", "Evening"}), form->UserLayouts());
    EXPECT_EQ("First\nL3\nEvening\n",
              kxtest::ReadFile(shelltest::UseShellInstall().path() + "/User/tester/Layout.dat"));
}

TEST_F(ToolbarForm, FrameHostsTheFormAndItsScreenTabs) {
    frame->makeToolbarForm = MakeToolbarForm;
    frame->toolbarTabs = ToolbarTabs;
    frame->OnPostStartupSetup();
    auto* toolbar = dynamic_cast<CMainDlg*>(frame->ToolbarForm());
    ASSERT_NE(nullptr, toolbar);
    EXPECT_EQ(2, toolbar->CurrentMenuBar());
    EXPECT_EQ(toolbar->GetTabCtrl(), frame->GetScreenTabCtrl());
    EXPECT_EQ(toolbar->GetTabCtrl(), ScreenManager()->GetScreenTabCtrl());
    // A bar button opens its screen, which gets a tab.
    toolbar->OnCommand(CMainDlg::kFirstBarButtonId);
    EXPECT_EQ(1u, OpenScreens());
    EXPECT_EQ(1, toolbar->GetTabCtrl()->GetTabsNum());
    // The frame's menu items for layouts and menu bars open the toolbar's dialogs.
    platform::SendWindowMessage(frame->handle(), kCommandMessage, 1001, 0);
    platform::SendWindowMessage(frame->handle(), kCommandMessage, 1002, 0);
    EXPECT_EQ((std::vector<std::string>{"レイアウト設定", "メニューバー設定"}), runner.titles());
}

TEST_F(ToolbarForm, PriceNoticesMoveTheSummaryWhileSubscribed) {
    kxtest::FakeMasterData master;
    master.Add("USD/JPY", 3, 10000);
    CPositionManager* positions = PositionManager();
    const_cast<PagedListLoader&>(positions->MarginLoader()).SetInit(true);
    CShokokinJyokyoData& status = *positions->GetShokokinJyokyoData();
    status = {};
    status.receivedMargin = "1000000";
    status.effectiveMargin = "1000000";
    status.marginBuyingPower = "900000";
    status.positionRequiredMargin = "40000";
    status.withdrawalLimit = "960000";
    status.unsettledPL = "0";
    MakeForm();
    EXPECT_EQ("2,500.00%", Value(CMainDlg::kIdEffectiveRatio));  // separated as on margin status
    EXPECT_EQ("1,000,000 円", Value(CMainDlg::kIdEffectiveMargin));

    PositionSet held;
    CPositionData* buy = held.positions.emplace_back(std::make_unique<CPositionData>()).get();
    buy->buySellType = "3";
    buy->executionPrice = "110.000";
    buy->noSettledAmount = 1;
    CPositionSumData* sum = held.sums.emplace_back(std::make_unique<CPositionSumData>()).get();
    sum->currencyPair = "USD/JPY";
    sum->buyPositions.push_back(buy);
    held.sumMap[sum->currencyPair] = sum;
    form->Account().SetPositionSums(std::move(held));
    CPositionMargin::MarginProductList products;
    products.push_back(std::make_unique<CMarginProductData>());
    products.back()->currencyPair = "USD/JPY";
    form->Account().SetMarginProducts(products);

    kxl::RefCountedPtr<kxl::MappedMessage> notice(new kxl::MappedMessage());
    notice->header().setMessageTypeId("price");
    notice->setFieldValue("symbolCode", std::string("USD/JPY"));
    notice->setFieldValue("bidPrice", std::string("108.000"));
    notice->setFieldValue("askPrice", std::string("108.010"));
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage> message(notice.get());

    PriceFeed().Publish(message);  // not subscribed: ignored
    EXPECT_EQ("0 円", Value(CMainDlg::kIdTotalPL));
    form->SubscribePrices(true);
    EXPECT_EQ((std::vector<std::string>{"USD/JPY"}), form->SubscribedPairs());
    // The latest prices value the position first: mid 110.005, 50 yen.
    CPriceInfo latest;
    latest.currencyPair = "USD/JPY";
    latest.bidStreamingPrice = "110.000";
    latest.askStreamingPrice = "110.010";
    form->OnLatestPrices({latest});
    EXPECT_EQ("50 円", Value(CMainDlg::kIdTotalPL));
    PriceFeed().Publish(message);
    // (108.005 - 110.000) x 10,000 = -19,950 yen.
    EXPECT_EQ("-19,950 円", Value(CMainDlg::kIdTotalPL));
    EXPECT_EQ("980,050 円", Value(CMainDlg::kIdEffectiveMargin));
    EXPECT_EQ("880,050 円", Value(CMainDlg::kIdBuyingPower));
    const CColorInfo* color = form->GetCtrlManager().GetColorInfo(CMainDlg::kIdTotalPL);
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(186, color->nColor1);

    // A "tradeprice" notice is not the form's business.
    notice->header().setMessageTypeId("tradeprice");
    notice->setFieldValue("bidPrice", std::string("120.000"));
    notice->setFieldValue("askPrice", std::string("120.010"));
    PriceFeed().Publish(message);
    EXPECT_EQ("-19,950 円", Value(CMainDlg::kIdTotalPL));
    form->SubscribePrices(false);
    EXPECT_FALSE(form->IsPriceSubscribed());
    const_cast<PagedListLoader&>(positions->MarginLoader()).SetInit(false);
    status = {};
}

// Guards against the summary's labels and amounts being cut ("ロスカット基..."): at every font
// size the user can choose, each label and each amount shows whole, and no text runs into the
// one beside it or into "更新".
TEST_F(ToolbarForm, SummaryTextsShowWholeInEveryFontSize) {
    CPositionManager* positions = PositionManager();
    const_cast<PagedListLoader&>(positions->MarginLoader()).SetInit(true);
    CShokokinJyokyoData& status = *positions->GetShokokinJyokyoData();
    status = {};
    // Amounts of a large account, negative where the form colours them.
    status.receivedMargin = "1234567890";
    status.effectiveMargin = "1234567890";
    status.marginBuyingPower = "-1234567890";
    status.positionRequiredMargin = "123456789";
    status.withdrawalLimit = "1234567890";
    status.unsettledPL = "-1234567890";
    const int entries = FontManager()->GetCount();
    ASSERT_GE(entries, 2);
    const int chosen = FontManager()->GetCurFontIndex();
    const std::vector<std::pair<int32_t, int32_t>> columns{
        {1003, CMainDlg::kIdEffectiveRatio},  {1004, CMainDlg::kIdLossCutRate},
        {1009, CMainDlg::kIdReceivedMargin},  {1010, CMainDlg::kIdLossCutAmount},
        {1017, CMainDlg::kIdEffectiveMargin}, {1018, CMainDlg::kIdBuyingPower},
        {1021, CMainDlg::kIdTotalPL},         {1022, CMainDlg::kIdWithdrawable}};
    for (int entry = 0; entry < entries; ++entry) {
        FontManager()->ChangeFont(entry);
        form.reset();
        host.reset();
        MakeForm();
        form->Account().SetLossCut(1.2345, true, "100");
        form->ShowSummary();
        const auto control = [&](int32_t id) {
            return dynamic_cast<CKXStatic*>(platform::ui::ChildWindowById(form.get(), id));
        };
        // A static finds out at its paint whether its text is cut, and then offers the whole
        // text as its tooltip.
        for (const auto& [labelId, valueId] : columns)
            for (int32_t id : {labelId, valueId})
                if (CKXStatic* text = control(id))
                    text->EnableFullTextTooltip(1);
        form->grab();
        for (const auto& [labelId, valueId] : columns) {
            CKXStatic* label = control(labelId);
            CKXStatic* value = control(valueId);
            ASSERT_TRUE(label && value) << labelId;
            EXPECT_TRUE(label->toolTip().isEmpty())
                << "font " << entry << ": label cut: " << label->GetWindowText();
            EXPECT_TRUE(value->toolTip().isEmpty())
                << "font " << entry << ": amount cut: " << value->GetWindowText();
            EXPECT_LE(label->geometry().right(), value->geometry().left()) << entry << labelId;
        }
        // Columns in a row never overlap, and "更新" comes after the last one.
        QWidget* refresh = platform::ui::ChildWindowById(form.get(), CMainDlg::kIdRefreshButton);
        for (std::size_t i = 0; i + 2 < columns.size(); ++i)
            EXPECT_LT(control(columns[i].second)->geometry().right(),
                      control(columns[i + 2].first)->geometry().left())
                << entry << " column " << i;
        for (std::size_t i = columns.size() - 2; i < columns.size(); ++i)
            EXPECT_LT(control(columns[i].second)->geometry().right(), refresh->x()) << entry;
        QWidget* logo = platform::ui::ChildWindowById(form.get(), CMainDlg::kIdLogoButton);
        EXPECT_LE(refresh->geometry().right(), logo->x()) << entry;
    }
    FontManager()->ChangeFont(chosen);
    const_cast<PagedListLoader&>(positions->MarginLoader()).SetInit(false);
    status = {};
}

TEST_F(ToolbarForm, DrawingInBothThemes) {
    CPositionManager* positions = PositionManager();
    const_cast<PagedListLoader&>(positions->MarginLoader()).SetInit(true);
    CShokokinJyokyoData& status = *positions->GetShokokinJyokyoData();
    status = {};
    status.receivedMargin = "1000000";
    status.effectiveMargin = "985000";
    status.marginBuyingPower = "-12000";
    status.positionRequiredMargin = "40000";
    status.withdrawalLimit = "945000";
    status.unsettledPL = "-15000";
    // Wide enough for the mark at the right end.
    MakeForm(1280);
    form->Account().SetLossCut(0.5, true, "0");
    form->ShowSummary();
    for (int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        form->ChangeTheme(-1);
        const QImage image = form->grab().toImage();
        if (const char* dir = std::getenv("KX_RENDER_DIR")) {
            image.save(QString::fromStdString(std::string(dir) + "/toolbar_theme" +
                                              std::to_string(theme) + ".png"));
        }
        // The form's background is theme colour 12 where nothing is drawn over it.
        const platform::ui::ColorRef background = ThemeManager()->GetColor(12, theme);
        const QColor pixel = image.pixelColor(image.width() - 3, 23);
        EXPECT_EQ(QColor(platform::ui::RedOf(background), platform::ui::GreenOf(background),
                         platform::ui::BlueOf(background)),
                  pixel)
            << theme;
        // The program's mark and name at the right end sit on the toolbar itself and read on it
        // (drawn over the system's button face, the name was near-white on light grey in the
        // black theme).
        QWidget* logo = platform::ui::ChildWindowById(form.get(), CMainDlg::kIdLogoButton);
        ASSERT_NE(nullptr, logo);
        ASSERT_TRUE(logo->isVisible());
        const QRect logoArea = logo->geometry();
        EXPECT_EQ(pixel, image.pixelColor(logoArea.topLeft())) << theme;
        EXPECT_EQ(pixel, image.pixelColor(logoArea.topRight())) << theme;
        // The name, right of the mark.
        const QRgb ground = image.pixel(logoArea.topLeft());
        EXPECT_GE(kxtest::TextContrastIn(image, logoArea.adjusted(36, 0, 0, 0), ground), 4.5)
            << theme;
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
    const_cast<PagedListLoader&>(positions->MarginLoader()).SetInit(false);
    status = {};
}

}  // namespace
