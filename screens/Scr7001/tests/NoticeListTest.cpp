// The customer notices against the simulated broker: which grid each notice goes to, newest
// first; a double-click after a header sort opens that row's notice; long titles make rows
// taller, again after a font change; an empty list; a refused request.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/news/NewsRecords.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr7001Form.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"

namespace {

// Spliced unescaped into the JSON of LongTitleNotices, so it must hold no double quote, backslash
// or line break. It also has to stay too long for one line of the title column, or the row height
// test loses its point.
constexpr const char* kLongTitle =
    "重要：取引時間の変更とロスカットルールの改定、スワップポイントの計算方法の見直し、"
    "および取引画面の表示項目の追加についての詳しいお知らせ（必ずお読みください）";

// Each test gets a form that is already open and filled: simulated broker, bridge and login come
// first, then the form is made, opened and waited for. A derived fixture changes only the broker's
// replies, through GatewayScript.
class NoticeListTest : public ::testing::Test {
protected:
    // GatewayScript is called here and not in a constructor, where a derived fixture's override
    // would not be in force yet. The bridge has to run before the login, and both before the form
    // opens, because the form sends its request at opening.
    void SetUp() override {
        kxtest::TestApp();
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_,
            std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "gwmessagedef.txt",
                                     "SystemErrors.txt", "FontInfo.dat", "ColorInfo.dat",
                                     "ImageInfo.dat"},
            GatewayScript());
        ASSERT_EQ("", broker_->error());
        platform::SetAppPathForTesting(app_.path());
        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn());
        frame_.resize(800, 900);
        frame_.show();
        form_ = new Scr7001Form();
        ASSERT_TRUE(form_->CreateForm(&frame_));
        form_->OnInitialUpdate();
        form_->OnOpenScreenAfter();
        // The list arrives through the message loop. Once no continuation is pending and the wait
        // count is back at 0 the grids are filled, so the tests read them without waiting again.
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return form_->PendingContinuations() == 0 && form_->GetWaitCount() == 0; },
            15000));
    }
    // gtest runs this even after a fatal failure in SetUp, when form_ may still be null. The form
    // goes before the broker session ends and before frame_, its parent, is destroyed.
    void TearDown() override {
        if (form_) {
            form_->OnDestroy();
            delete form_;
        }
        kxtest::EndBrokerSession();
    }
    // "{}" scripts no reply, so the broker answers with its own notices, whose dates and titles
    // the first tests expect.
    virtual std::string GatewayScript() const { return "{}"; }

    CKXGrid& Grid(Scr7001Form::Sender sender) { return *form_->Grid(sender); }
    // Reads the rows in the order the grid has them at the call, so the result follows a sort by
    // the user.
    std::vector<std::string> Column(Scr7001Form::Sender sender, uint32_t col) {
        std::vector<std::string> texts;
        for (int row = 0; row < Grid(sender).GetDataCount(0); ++row)
            texts.push_back(Grid(sender).GetCellValue(static_cast<uint32_t>(row), col));
        return texts;
    }
    // CellScreenPoint gives a screen position, while the mouse helper takes one in the viewport,
    // hence the mapping. An ASSERT in here leaves only this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void DoubleClickRow(Scr7001Form::Sender sender, uint32_t row) {
        const std::optional<QPoint> at = Grid(sender).CellScreenPoint(row, 1);
        ASSERT_TRUE(at.has_value());
        QWidget* viewport = Grid(sender).viewport();
        kxtest::MouseDoubleClick(viewport, viewport->mapFromGlobal(*at + QPoint(8, 0)));
    }

    kxtest::TempDir app_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    // What the main window was asked to open. The notice is a copy taken while the message is
    // handled, so the checks don't depend on how long the link item lives.
    struct Opened {
        std::string screenNo;
        bool handedOver = false;
        CAnnouncementInfo notice;
    };
    // Declared before mainWindow_, whose handler writes into it: members are destroyed in reverse
    // order, so the list outlives the window.
    std::vector<Opened> opened_;
    // Stands in for the program's main window: it records each request to open a screen and opens
    // nothing. wParam points to the screen number's text and lParam to the key of the handed-over
    // item.
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        if (m.message == kOpenScreenMessage) {
            Opened open;
            open.screenNo = reinterpret_cast<const char*>(m.wParam);
            void* item = nullptr;
            DataLinkManager()->GetLinkDataItemPtr(reinterpret_cast<const char*>(m.lParam), item);
            // A key without an item leaves handedOver false, which tells "nothing handed over"
            // from a notice with empty fields.
            if (item != nullptr) {
                open.handedOver = true;
                open.notice = *static_cast<const CAnnouncementInfo*>(item);
            }
            opened_.push_back(open);
        }
        return platform::MessageResult(0);
    }};
    // The bridge gets the addresses of this table and of the text below. As members they last
    // beyond TearDown, which ends the session.
    CPriceInfoTable prices_;
    std::string reloginText_;
    // Records the message boxes, so a test can check their text or that none came. It must be
    // declared before useBoxes_, which refers to it and is destroyed first.
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    QWidget frame_;
    Scr7001Form* form_ = nullptr;
};

// The expected order can be read off the texts: year first and fixed width, so "2024/03/01
// 09:00:00" sorts above "2024/02/28 17:00:00" as text and as time.
TEST_F(NoticeListTest, EachSendersNoticesInItsGridNewestFirst) {
    EXPECT_EQ((std::vector<std::string>{"2024/03/01 09:00:00", "2024/02/28 17:00:00",
                                        "2024/02/27 12:00:00", "2024/02/26 09:00:00",
                                        "2024/02/25 09:00:00", "2024/02/22 09:00:00"}),
              Column(Scr7001Form::kCompany, 0));
    EXPECT_EQ((std::vector<std::string>{"取引所からのお知らせ：祝日の取引について"}),
              Column(Scr7001Form::kExchange, 1));
    EXPECT_EQ((std::vector<std::string>{"取引所システムのメンテナンス"}),
              Column(Scr7001Form::kExchangeSystem, 1));
    // Type "8" and sub-system "2" are nowhere.
    for (auto sender :
         {Scr7001Form::kCompany, Scr7001Form::kExchange, Scr7001Form::kExchangeSystem}) {
        for (const std::string& title : Column(sender, 1)) {
            EXPECT_EQ(std::string::npos, title.find("表示されません")) << title;
        }
    }
    // The core counts columns from 1 and GetCellValue from 0, so the core's column 3 is column 2
    // here, the one with the notice's place. Width 0 means the user doesn't see it.
    EXPECT_EQ(0, Grid(Scr7001Form::kCompany).core().shownColWidth(3));
    EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(NoticeListTest, AfterAHeaderSortADoubleClickOpensThatRowsNotice) {
    // The user sorts the company grid oldest first by its date header.
    CKXGrid& grid = Grid(Scr7001Form::kCompany);
    const std::optional<QPoint> header = grid.CellScreenPoint(0, 0);
    ASSERT_TRUE(header.has_value());
    // The header has no body row number, so the point is taken from body row 0: 20 pixels above it
    // lies in the header, 8 to the right inside the date column.
    const QPoint headerPoint = grid.viewport()->mapFromGlobal(*header + QPoint(8, -20));
    kxtest::MouseClick(grid.viewport(), headerPoint);
    // A condition that is never true makes this a plain wait of 100 ms in which the sort and its
    // repaint can run.
    kxtest::PumpUntil([] { return false; }, 100);
    if (Column(Scr7001Form::kCompany, 0).front() == "2024/03/01 09:00:00")
        kxtest::MouseClick(grid.viewport(), headerPoint);  // the first click kept descending
    ASSERT_EQ("2024/02/22 09:00:00", Column(Scr7001Form::kCompany, 0).front());
    // Read before the double-click, as the title that the handed-over notice must carry.
    const std::string title = Column(Scr7001Form::kCompany, 1).front();

    ASSERT_NO_FATAL_FAILURE(DoubleClickRow(Scr7001Form::kCompany, 0));
    // The viewer is asked for only after the body's reply has come, so the double-click returns
    // long before opened_ has an entry.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 15000));
    ASSERT_EQ(1u, opened_.size());
    EXPECT_EQ("7002", opened_[0].screenNo);
    ASSERT_TRUE(opened_[0].handedOver);
    EXPECT_EQ(title, opened_[0].notice.title);
    EXPECT_EQ("2024/02/22 09:00:00", opened_[0].notice.startDateTime);
    EXPECT_NE(std::string::npos, opened_[0].notice.body.find("<"));
    // The handed-over notice has no id. Which notice was asked for is therefore checked below,
    // comparing the request with the list entry that the row's hidden column names.
    EXPECT_EQ("", opened_[0].notice.messageId);
    const std::vector<std::string> asked = broker_->Requests("info/GetComInfoMessage");
    ASSERT_EQ(1u, asked.size());
    // The notice of that row, whatever its place in the list.
    EXPECT_EQ(
        form_
            ->Notices(
                Scr7001Form::kCompany)[static_cast<std::size_t>(std::stoi(grid.GetCellValue(0, 2)))]
            .messageId,
        kxtest::JsonText(asked[0], "messageId"));
}

TEST_F(NoticeListTest, PicturesInBothThemes) {
    for (int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        form_->ChangeTheme(theme);
        // Gives the repaints after the theme change 50 ms before the picture is taken.
        kxtest::PumpUntil([] { return false; }, 50);
        const QImage shot = form_->grab().toImage();
        const platform::ui::ColorRef back = ThemeManager()->GetColor(11, theme);
        // A ColorRef has red in its lowest byte, then green, then blue: 0x00336699 gives
        // QColor(0x99, 0x66, 0x33). The pixel near the top right corner shows the form's bare
        // background.
        EXPECT_EQ(QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF),
                  shot.pixelColor(form_->width() - 4, 4));
        // The pictures are written only when KX_RENDER_DIR is set; the colour check runs either
        // way.
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/notices-theme%2.png").arg(dir).arg(theme));
    }
    // The theme manager is shared beyond this form, so theme 0 is put back for whatever runs next.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

// Both types, "1" and "2", belong to the company grid. The long title has the later date, 2 March
// against 1 March, so it takes row 0 and the short one row 1.
class LongTitleNotices : public NoticeListTest {
protected:
    std::string GatewayScript() const override {
        return std::string(R"({"replies": {"info/GetCustInformationForAccountId": [{"body": {
            "custInformationList": [
              {"subSystemType": "1", "messageId": "L1", "messageType": "1",
               "messageTitle": ")") +
               kLongTitle + R"(", "messageStartDatetime": "20240302090000"},
              {"subSystemType": "1", "messageId": "S1", "messageType": "2",
               "messageTitle": "短い", "messageStartDatetime": "20240301090000"}]}}]}})";
    }
};

TEST_F(LongTitleNotices, ALongTitleMakesItsRowTallerAgainAfterAFontChange) {
    ASSERT_EQ(2, Grid(Scr7001Form::kCompany).GetDataCount(0));
    ASSERT_EQ(kLongTitle, Column(Scr7001Form::kCompany, 1)[0]);
    const int32_t tall = form_->RowHeight(Scr7001Form::kCompany, 0);
    const int32_t plain = form_->RowHeight(Scr7001Form::kCompany, 1);
    EXPECT_GT(tall, Scr7001Form::kPlainRowHeight);
    EXPECT_GT(tall, plain);
    // Compared with the height the grid itself measures for the title column, not with a fixed
    // number, since text metrics depend on the fonts installed.
    EXPECT_EQ(Grid(Scr7001Form::kCompany).GetRowHeightToFit(0, 1), tall);

    // A larger font: the row fits its title again.
    form_->ChangeFont(0, true);
    // Measured anew after the font change: the height kept from before would not show whether the
    // row was fitted again.
    const int32_t fitted = Grid(Scr7001Form::kCompany).GetRowHeightToFit(0, 1);
    EXPECT_GT(fitted, Scr7001Form::kPlainRowHeight);
    EXPECT_EQ(fitted, form_->RowHeight(Scr7001Form::kCompany, 0));
    if (const char* dir = std::getenv("KX_RENDER_DIR"))
        form_->grab().save(QString("%1/notices-long-title.png").arg(dir));
}

class EmptyNotices : public NoticeListTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"info/GetCustInformationForAccountId": [
            {"body": {"custInformationList": []}}]}})";
    }
};

TEST_F(EmptyNotices, AnEmptyListGivesThreeEmptyGrids) {
    for (auto sender :
         {Scr7001Form::kCompany, Scr7001Form::kExchange, Scr7001Form::kExchangeSystem}) {
        EXPECT_TRUE(form_->Notices(sender).empty());
        // A grid without notices may still have blank rows, so the test asks for empty texts and
        // not for a row count of 0.
        for (const std::string& text : Column(sender, 1))
            EXPECT_EQ("", text);
    }
    // Lands on a blank row, which has no notice behind it. The helper needs the cell to exist, so
    // the empty grid must keep at least one row.
    ASSERT_NO_FATAL_FAILURE(DoubleClickRow(Scr7001Form::kCompany, 0));
    // There is no event to wait for when nothing should happen, so a fixed 300 ms gives a wrong
    // request time to show up.
    kxtest::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(broker_->Requests("info/GetComInfoMessage").empty());
    EXPECT_TRUE(boxes_.shown().empty());
}

// Only the body request is refused. The list still comes from the broker's own notices, so the
// exchange grid has a row 0 to double-click.
class RefusedNotices : public NoticeListTest {
protected:
    std::string GatewayScript() const override {
        return R"({"replies": {"info/GetComInfoMessage": [{"status": "NG", "errors": [
            {"errorLevelType": "2", "errorCode": "XX-9990002",
             "errorMessage": "お知らせを取得できません"}]}]}})";
    }
};

TEST_F(RefusedNotices, ARefusedBodyShowsItsMessageAndOpensNothing) {
    ASSERT_NO_FATAL_FAILURE(DoubleClickRow(Scr7001Form::kExchange, 0));
    // Once the box is up the refusal has been handled, so an empty opened_ afterwards means that
    // the viewer was not asked for.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !boxes_.shown().empty(); }, 15000));
    EXPECT_EQ("お知らせを取得できません", boxes_.shown()[0].request.text);
    EXPECT_TRUE(opened_.empty());
}

}  // namespace
