// The rate board's panel display with a stand-in panel library: panels made, marked as hosted,
// given their pairs (never the excluded ones), laid out in rows, priced and passed the theme and
// the session; a product-list change, saved pairs, and a library that does not load.

#include <gtest/gtest.h>

#include <QComboBox>
#include <map>
#include <optional>

#include "KXBizManager/kit/BoardHostedPanel.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "RateBoardTestSupport.h"
#include "platform/core/IniFile.h"

namespace {

using namespace boardtest;

const std::vector<std::string> kSeven = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY",
                                         "NZD/JPY", "CAD/JPY", "CHF/JPY"};

int Count(QWidget* form, const char* name) {
    return form->property(name).toInt();
}
std::string Text(QWidget* form, const char* name) {
    return form->property(name).toString().toStdString();
}

struct PanelFixture : BoardFixture {
    explicit PanelFixture(const std::string& data) : BoardFixture(data) {
        loader.SetReporter([](const std::string&) {});
        board->SetPanelLoader(&loader);
    }
    ScreenLoader loader{KX_FAKE_PANEL_DIR};
};

TEST(RateBoardPanels, SevenProductsInRowsOfThreeWithoutTheExcludedPairs) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"CNY/JPY"});
    AddProducts(master, kSeven);
    AddProducts(master, {"INR/JPY"});
    PanelFixture f("[DATA]\nSELBTN=3\n");
    f.Load();
    TestBoard& board = *f.board;
    EXPECT_EQ(board.GetDisplay(), 3);
    EXPECT_TRUE(board.DisplayButton(Scr3001Form::kIdPanelButton)->isChecked());
    EXPECT_TRUE(board.OneRowGrid()->isHidden());
    EXPECT_TRUE(board.TwoRowGrid()->isHidden());
    ASSERT_TRUE(board.PanelsLoaded());
    ASSERT_EQ(board.Panels().size(), 7u);
    EXPECT_EQ(board.PanelCount(), 7);
    EXPECT_EQ(board.PanelsPerRow(), 3);

    std::map<int, int> perRowY;
    for (std::size_t i = 0; i < kSeven.size(); ++i) {
        BoardHostedPanel* panel = board.Panels()[i];
        QWidget* form = panel->Form();
        EXPECT_EQ(panel->IsBoardHosted(), 1);
        EXPECT_EQ(Count(form, "initialUpdates"), 1);
        EXPECT_EQ(panel->GetCurrencyPair(), kSeven[i]);
        // The board prices the panels itself: their own request is skipped.
        EXPECT_EQ(Count(form, "skippedRequests"), 1);
        EXPECT_EQ(Count(form, "ownRequests"), 0);
        EXPECT_FALSE(form->isHidden());
        QComboBox* combo = panel->GetCodeCombo();
        EXPECT_EQ(combo->count(), 7);
        EXPECT_EQ(combo->findData(QString("CNY/JPY")), -1);
        EXPECT_EQ(combo->findData(QString("INR/JPY")), -1);
        ++perRowY[form->geometry().top()];
        EXPECT_GE(board.height(), form->geometry().bottom());
        EXPECT_GE(board.width(), form->geometry().right());
    }
    std::vector<int> rows;
    for (const auto& [y, n] : perRowY) {
        rows.push_back(n);
    }
    EXPECT_EQ(rows, (std::vector<int>{3, 3, 1}));
    // The three columns sit side by side with the panels' gap.
    const QRect first = board.Panels()[0]->Form()->geometry();
    const QRect second = board.Panels()[1]->Form()->geometry();
    EXPECT_EQ(second.left(), first.right() + 1 + 4);

    // One request for every product; its reply prices every panel.
    ASSERT_FALSE(board.requests.empty());
    EXPECT_EQ(board.RequestedIds(board.requests.size() - 1).size(), 7u);
    board.onReply(
        LatestPriceReply({{"USD/JPY", "150.123", "150.127"}, {"CHF/JPY", "170.1", "170.2"}}),
        board.requests.back(), nullptr);
    EXPECT_EQ(Text(board.Panels()[0]->Form(), "bid"), "150.123");
    EXPECT_EQ(Text(board.Panels()[6]->Form(), "bid"), "170.100");
    EXPECT_FALSE(board.IsSubscribed());

    board.ChangeTheme(1);
    board.TradingSessionStatus("12");
    for (BoardHostedPanel* panel : board.Panels()) {
        EXPECT_EQ(Count(panel->Form(), "theme"), 1);
        EXPECT_EQ(Text(panel->Form(), "session"), "12");
    }

    board.SaveScreenData(f.iniPath, "DATA");
    platform::IniFile ini(f.iniPath);
    EXPECT_EQ(ini.GetInt("DATA", "SELBTN", 0), 3);
    EXPECT_EQ(ini.GetInt("DATA", "CURRENCY_CNT", 0), 7);
    EXPECT_EQ(ini.GetString("DATA", "CURRENCY_6", ""), "CHF/JPY");

    // Back to a grid: the panels stay, hidden, for the next return.
    board.OnClickDisplay(1);
    EXPECT_TRUE(board.Panels()[0]->Form()->isHidden());
    board.OnClickDisplay(3);
    EXPECT_EQ(board.Panels().size(), 7u);
    EXPECT_FALSE(board.Panels()[0]->Form()->isHidden());
    EXPECT_EQ(Count(board.Panels()[0]->Form(), "initialUpdates"), 1);
}

TEST(RateBoardPanels, ResizingReflowsAndFontEntryThreeWidensTheForm) {
    kxtest::FakeMasterData master;
    AddProducts(master, kSeven);
    PanelFixture f("[DATA]\nSELBTN=3\nFontIdx=3\n");
    f.host.show();  // size changes reach a shown window at once
    f.Load();
    TestBoard& board = *f.board;
    ASSERT_EQ(board.Panels().size(), 7u);
    const double s = board.ScreenScale();
    const int cellWidth = 272 + 4 + 4;
    EXPECT_EQ(board.width(), static_cast<int>(cellWidth * 3 * s) + 2);

    // Room for four panels: four to a row, the form keeps the size it was given.
    const int panelWidth = board.Panels()[0]->Form()->width();
    board.resize(4 * (panelWidth + 4) + 10, 600);
    EXPECT_EQ(board.PanelsPerRow(), 4);
    EXPECT_EQ(board.width(), 4 * (panelWidth + 4) + 10);
    // The second row starts one scaled panel height and the gap below the first.
    EXPECT_EQ(
        board.Panels()[4]->Form()->geometry().top() - board.Panels()[0]->Form()->geometry().top(),
        static_cast<int>(114 * s) + 4);
    EXPECT_EQ(board.Panels()[3]->Form()->geometry().top(),
              board.Panels()[0]->Form()->geometry().top());
    // Narrower than one panel: still one to a row.
    board.resize(panelWidth / 2, 600);
    EXPECT_EQ(board.PanelsPerRow(), 1);
}

TEST(RateBoardPanels, ProductListChangesResyncThePanels) {
    std::optional<kxtest::FakeMasterData> master(std::in_place);
    AddProducts(*master, {"USD/JPY", "EUR/JPY", "GBP/JPY"});
    PanelFixture f("[DATA]\nSELBTN=3\n");
    f.Load();
    TestBoard& board = *f.board;
    ASSERT_EQ(board.Panels().size(), 3u);
    QWidget* kept = board.Panels()[1]->Form();

    // EUR/JPY removed: the last panel goes and the others take the new order.
    master.reset();
    master.emplace();
    AddProducts(*master, {"USD/JPY", "GBP/JPY"});
    board.OnChangeCurrencyList();
    ASSERT_EQ(board.Panels().size(), 2u);
    EXPECT_EQ(board.Panels()[1]->Form(), kept);
    EXPECT_EQ(board.Panels()[1]->GetCurrencyPair(), "GBP/JPY");
    EXPECT_EQ(Count(kept, "listChanges"), 1);
    EXPECT_EQ(board.PanelCount(), 2);
    // A panel that kept its pair is not told to skip its next own price request.
    EXPECT_EQ(Count(board.Panels()[0]->Form(), "skippedRequests"), 1);

    // Products added while a grid is shown make their panels when display 3 comes back.
    board.OnClickDisplay(1);
    master.reset();
    master.emplace();
    AddProducts(*master, {"USD/JPY", "GBP/JPY", "AUD/JPY", "NZD/JPY"});
    board.OnChangeCurrencyList();
    EXPECT_EQ(board.Panels().size(), 2u);
    board.OnClickDisplay(3);
    ASSERT_EQ(board.Panels().size(), 4u);
    EXPECT_EQ(board.Panels()[3]->GetCurrencyPair(), "NZD/JPY");
    EXPECT_EQ(Count(board.Panels()[3]->Form(), "initialUpdates"), 1);
    EXPECT_FALSE(board.Panels()[3]->Form()->isHidden());
}

TEST(RateBoardPanels, SavedPairsAreGivenToThePanelsThatOfferThem) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"USD/JPY", "EUR/JPY", "GBP/JPY"});
    PanelFixture f(
        "[DATA]\nSELBTN=3\nCURRENCY_VER=4\nCURRENCY_CNT=2\nCURRENCY_0=GBP/JPY\n"
        "CURRENCY_1=XYZ/JPY\n");
    f.Load();
    TestBoard& board = *f.board;
    ASSERT_EQ(board.Panels().size(), 3u);
    EXPECT_EQ(board.Panels()[0]->GetCurrencyPair(), "GBP/JPY");
    EXPECT_EQ(Count(board.Panels()[0]->Form(), "ownRequests"), 1);
    EXPECT_EQ(board.Panels()[1]->GetCurrencyPair(), "EUR/JPY");
}

TEST(RateBoardPanels, AMissingLibraryIsReportedAndShowsNoPanels) {
    kxtest::FakeMasterData master;
    AddProducts(master, {"USD/JPY"});
    BoardFixture f("[DATA]\nSELBTN=3\n");
    kxtest::TempDir empty;
    ScreenLoader loader(empty.path());
    loader.SetReporter([](const std::string&) {});
    f.board->SetPanelLoader(&loader);
    f.Load();
    EXPECT_FALSE(f.board->PanelsLoaded());
    EXPECT_TRUE(f.board->Panels().empty());
    ASSERT_EQ(f.boxes.shown().size(), 1u);
    const std::string& text = f.boxes.shown()[0].request.text;
    EXPECT_EQ(text, "Loading Error 2 : Scr2006.dll");
    // Saving keeps nothing that was not there.
    f.board->SaveScreenData(f.iniPath, "DATA");
    EXPECT_EQ(platform::IniFile(f.iniPath).GetInt("DATA", "CURRENCY_CNT", -1), 0);
}

}  // namespace
