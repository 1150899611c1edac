// The notice and news viewer in its frame: what each mode shows of the record handed over, a
// second record in the open viewer, the HTML body without scripts and with only web links the
// user clicks, the body's place in the heading table's third row, and pictures of both modes in
// both themes (written to KX_RENDER_DIR when it is set).

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/news/NewsRecords.h"
#include "KXCommonLib/controls/CHtmlCtrl.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr7002Form.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"

namespace {

// The key under which the tests hand a record over. Open, HandOver and the form have to agree on
// it, or the form finds no record.
constexpr const char* kKey = "LINK_NEWSUPDATE_INFO";

QColor ThemeQColor(int32_t index, int32_t theme) {
    const platform::ui::ColorRef c = ThemeManager()->GetColor(index, theme);
    // ColorRef keeps red in the lowest byte and QColor takes red first, so 0x332211 becomes red
    // 0x11, green 0x22, blue 0x33.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Holds one viewer at a time, in its own frame. Message boxes go to a scripted runner and link
// openings to opened_, so a test can assert that neither happened.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        platform::SetAppPathForTesting(KX_RESOURCES_DIR);
        // The recorder captures this fixture, so TearDown has to replace it before the fixture is
        // gone.
        SetLinkOpenerForTesting([this](const QUrl& url) { opened_.push_back(url.toString()); });
    }
    void TearDown() override {
        // The form closes while the recorder is still in place; only then is the recorder swapped
        // for one that does nothing.
        Close();
        SetLinkOpenerForTesting([](const QUrl&) {});
        // The theme belongs to the shared manager and not to the fixture, so a test that changed
        // it would otherwise colour the next one.
        ThemeManager()->ChangeTheme(0);
    }

    // Opens the screen as the framework does for an opener that handed the record over.
    void Open(const std::string& screenNo, void* record) {
        // The record is passed as void*, so its type must fit the screen number: CNewsInfo for
        // "8004", CAnnouncementInfo for "7002". Neither the compiler nor this helper checks that.
        frame_ = std::make_unique<CKXMDIChildWnd>(nullptr);
        frame_->Create(screenNo == "8004" ? "ニュース詳細" : "お知らせ詳細", 0x40CF0000,
                       platform::ui::Rect{0, 0, 900, 600});
        // The number is set before the form is made and opened, because the form picks its mode
        // from the hosting frame.
        frame_->SetScreenNo(screenNo);
        DataLinkManager()->SetLinkDataItemPtr(0, kKey, record, 1, 0);
        form_ = new Scr7002Form();
        // A failed ASSERT leaves only this helper, not the test that called it, which is why
        // callers wrap Open in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(form_->CreateForm(frame_.get()));
        frame_->show();
        form_->OnInitialUpdate();
        // The record is withdrawn as soon as the opening is over, so whatever the tests read
        // afterwards must be the form's own copy.
        DataLinkManager()->SetLinkDataItemPtr(0, kKey, nullptr, 1, 0);
        // The condition never holds, so events are pumped until the limit of 50 is used up.
        kxtest::PumpUntil([] { return false; }, 50);
    }
    // An opener that finds the viewer open hands the next record over.
    void HandOver(void* record) {
        DataLinkManager()->SetLinkDataItemPtr(0, kKey, record, 1, 0);
        // The event is sent while the record is still under the key; the next line takes it away
        // again. A null record stands for an event with nothing behind it.
        form_->OnLinkDataEvent(kKey);
        DataLinkManager()->SetLinkDataItemPtr(0, kKey, nullptr, 1, 0);
    }
    void Close() {
        if (form_) {
            // The form goes before the frame that was given to it as parent. In the other order Qt
            // would delete the form with its parent, and form_ would dangle. A second call finds
            // both pointers empty and does nothing, so tests may close early and still run
            // TearDown.
            form_->OnDestroy();
            delete form_;
            form_ = nullptr;
        }
        frame_.reset();
    }
    std::string Heading(uint32_t row, uint32_t col) {
        return form_->HeadingGrid()->GetCellValue(row, col);
    }
    // Where the heading table's third row begins, in the form's coordinates.
    QRect ThirdRow(int32_t lastCol) {
        CKXGrid* grid = form_->HeadingGrid();
        const platform::grid::GridGeometry& g = grid->geometry();
        // The grid's offsets count from its viewport, while the body's position counts from the
        // form, so the viewport's origin is mapped first.
        const QPoint origin = grid->viewport()->mapTo(form_, QPoint(0, 0));
        // Only left, top and width carry meaning; the height of 1 is a filler. The width ends one
        // pixel short of the next column: offsets of 10 and 500 give 500 - 10 - 1 = 489.
        return QRect(origin.x() + g.colOffset(1), origin.y() + g.rowOffset(3),
                     g.colOffset(lastCol + 1) - g.colOffset(1) - 1, 1);
    }
    // Clicks the text of a link in the HTML view with the mouse.
    void ClickLinkText(const QString& text) {
        CHtmlCtrl* view = form_->HtmlView();
        const int at = view->toPlainText().indexOf(text);
        ASSERT_GE(at, 0) << text.toStdString();
        QTextCursor cursor(view->document());
        // One character into the text puts the caret between the first and second letters, so the
        // click lands inside the link and not on its edge.
        cursor.setPosition(at + 1);
        const QRect caret = view->cursorRect(cursor);
        kxtest::MouseClick(view->viewport(), caret.center());
    }

    // Members are destroyed in reverse order: useBoxes_ ends before the runner it refers to, and
    // the pump outlasts the frame.
    platform::QtMessagePump pump_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    std::vector<QString> opened_;
    std::unique_ptr<CKXMDIChildWnd> frame_;
    Scr7002Form* form_ = nullptr;
};

// Date and category are fixed, so a test that needs another category sets it afterwards.
CNewsInfo Article(const std::string& title, const std::string& body) {
    CNewsInfo article;
    article.dateTime = "2026/12/15 09:00:00";
    article.category = "外為";
    article.title = title;
    article.body = body;
    return article;
}

CAnnouncementInfo Notice(const std::string& title, const std::string& html) {
    CAnnouncementInfo notice;
    notice.title = title;
    notice.startDateTime = "2024/03/01 09:00:00";
    notice.body = html;
    return notice;
}

TEST_F(ViewerTest, NewsShowsTheHeadingsAndOneLinePerLineFeed) {
    CNewsInfo article = Article("ドル円、小幅高", "一行目\n二行目\r\n三行目\n\n五行目");
    ASSERT_NO_FATAL_FAILURE(Open("8004", &article));
    ASSERT_TRUE(form_->IsNewsMode());
    EXPECT_EQ(nullptr, form_->HtmlView());
    EXPECT_EQ("日時", Heading(0, 0));
    EXPECT_EQ("2026/12/15 09:00:00", Heading(0, 1));
    EXPECT_EQ("カテゴリー", Heading(0, 2));
    EXPECT_EQ("外為", Heading(0, 3));
    EXPECT_EQ("タイトル", Heading(1, 0));
    EXPECT_EQ("ドル円、小幅高", Heading(1, 1));
    QPlainTextEdit* body = form_->BodyEdit();
    ASSERT_TRUE(body->isVisible());
    EXPECT_TRUE(body->isReadOnly());
    EXPECT_FALSE(form_->Placeholder()->isVisible());
    const std::vector<QString> lines{"一行目", "二行目", "三行目", "", "五行目"};
    // The count is asserted first, because a block number past the end yields an invalid block
    // whose text is empty and could pass for the blank line. The five texts also show that "\r\n"
    // makes one break and that "\n\n" keeps an empty line.
    ASSERT_EQ(static_cast<int>(lines.size()), body->document()->blockCount());
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        EXPECT_EQ(lines[static_cast<std::size_t>(i)],
                  body->document()->findBlockByNumber(i).text());
    EXPECT_TRUE(boxes_.shown().empty());
}

TEST_F(ViewerTest, ASecondArticleReplacesTheFirstInTheSameWindow) {
    CNewsInfo first = Article("一本目", "最初の本文");
    ASSERT_NO_FATAL_FAILURE(Open("8004", &first));
    CNewsInfo second = Article("二本目", "次の本文\n二行");
    second.category = "株式";
    HandOver(&second);
    second = Article("変わった", "後から");  // the viewer keeps its own copy
    EXPECT_EQ("二本目", Heading(1, 1));
    EXPECT_EQ("株式", Heading(0, 3));
    EXPECT_EQ("次の本文\n二行", form_->BodyEdit()->toPlainText());
    // No record: the labels stay, what was shown stays.
    HandOver(nullptr);
    EXPECT_EQ("日時", Heading(0, 0));
    EXPECT_EQ("二本目", Heading(1, 1));
}

TEST_F(ViewerTest, ANoticeShowsItsHtmlWithoutRunningScriptsAndNoBrowserCheck) {
    CAnnouncementInfo notice = Notice("システムメンテナンスのお知らせ",
                                      "<html><body><p>メンテナンスを行います。</p>"
                                      "<script>document.write('スクリプト実行')</script>"
                                      "<img src=\"http://127.0.0.1:9/track.png\">"
                                      "<p onclick=\"alert(1)\">詳しくは</p></body></html>");
    ASSERT_NO_FATAL_FAILURE(Open("7002", &notice));
    ASSERT_FALSE(form_->IsNewsMode());
    ASSERT_NE(nullptr, form_->HtmlView());
    EXPECT_TRUE(form_->HtmlView()->isVisible());
    EXPECT_FALSE(form_->BodyEdit()->isVisible());
    EXPECT_FALSE(form_->Placeholder()->isVisible());
    EXPECT_EQ("2024/03/01 09:00:00", Heading(0, 1));
    EXPECT_EQ("システムメンテナンスのお知らせ", Heading(1, 1));
    const QString shown = form_->HtmlView()->toPlainText();
    EXPECT_TRUE(shown.contains("メンテナンスを行います。"));
    // The script's words must be missing both as its output and as plain content of the script
    // element.
    EXPECT_FALSE(shown.contains("スクリプト実行"));
    // Neither a composition nor a browser-runtime check, nor either of their failure texts.
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_TRUE(opened_.empty());
}

// The opening steps are spelled out here because Open would run OnInitialUpdate before the record
// could be handed over.
TEST_F(ViewerTest, ANoticeHandedOverBeforeTheViewExistsShowsOnceItIsMade) {
    frame_ = std::make_unique<CKXMDIChildWnd>(nullptr);
    frame_->Create("お知らせ詳細", 0x40CF0000, platform::ui::Rect{0, 0, 900, 600});
    frame_->SetScreenNo("7002");
    form_ = new Scr7002Form();
    ASSERT_TRUE(form_->CreateForm(frame_.get()));
    frame_->show();
    // An opener reaches the viewer before its first update.
    CAnnouncementInfo notice = Notice("先に届いたお知らせ", "<p>先に届いた本文</p>");
    HandOver(&notice);
    EXPECT_EQ(nullptr, form_->HtmlView());
    // HandOver has withdrawn the record by now, so the body that appears can only come from the
    // text the form kept.
    form_->OnInitialUpdate();
    ASSERT_NE(nullptr, form_->HtmlView());
    EXPECT_TRUE(form_->HtmlView()->toPlainText().contains("先に届いた本文"));
}

TEST_F(ViewerTest, OnlyWebLinksTheUserClicksOpenThroughTheOpener) {
    CAnnouncementInfo notice =
        Notice("リンク",
               "<p><a href=\"https://example.com/a\">HTTPSLINK</a></p>"
               "<p><a href=\"http://example.com/b?x=1&amp;y=2\">HTTPLINK</a></p>"
               "<p><a href=\"javascript:alert(document.cookie)\">SCRIPTLINK</a></p>"
               "<p><a href=\"file:///etc/passwd\">FILELINK</a></p>"
               "<p><a href=\"mailto:a@example.com\">MAILLINK</a></p>");
    ASSERT_NO_FATAL_FAILURE(Open("7002", &notice));
    EXPECT_TRUE(opened_.empty()) << "nothing opens by itself";
    for (const char* text : {"SCRIPTLINK", "FILELINK", "MAILLINK", "HTTPSLINK", "HTTPLINK"})
        ASSERT_NO_FATAL_FAILURE(ClickLinkText(text));
    // Comparing the whole list checks the refused links, the order and the number of openings at
    // once. The second address also shows that "&amp;" is decoded to "&" before it is opened.
    EXPECT_EQ((std::vector<QString>{"https://example.com/a", "http://example.com/b?x=1&y=2"}),
              opened_);
}

TEST_F(ViewerTest, TheBodyKeepsToTheThirdRowOfTheHeadingTable) {
    for (const char* screenNo : {"7002", "8004"}) {
        SCOPED_TRACE(screenNo);
        CNewsInfo article = Article("見出し", "本文");
        CAnnouncementInfo notice = Notice("見出し", "<p>本文</p>");
        const bool news = std::string(screenNo) == "8004";
        // The cast gives both branches the common type void*; without it the two unrelated pointer
        // types would not compile.
        ASSERT_NO_FATAL_FAILURE(Open(screenNo, news ? static_cast<void*>(&article) : &notice));
        QWidget* body = news ? static_cast<QWidget*>(form_->BodyEdit()) : form_->HtmlView();
        // One size equals the frame's opening size, one is larger and one smaller, so the body has
        // to follow in both directions.
        for (const QSize size : {QSize(900, 600), QSize(1300, 800), QSize(700, 500)}) {
            form_->resize(size);
            // The row is measured again after each resize, since the columns may have moved. The
            // news heading spans four columns and the notice heading two.
            const QRect row = ThirdRow(news ? 4 : 2);
            EXPECT_EQ(row.left(), body->x()) << size.width();
            EXPECT_EQ(row.top() + (news ? 1 : 0), body->y()) << size.width();
            EXPECT_EQ(row.width(), body->width()) << size.width();
        }
        form_->ChangeFont(0, true);
        // A font change may move the row without any resize, so the position is measured and
        // compared once more.
        const QRect row = ThirdRow(news ? 4 : 2);
        EXPECT_EQ(row.left(), body->x());
        EXPECT_EQ(row.top() + (news ? 1 : 0), body->y());
        EXPECT_EQ(row.width(), body->width());
        // Open overwrites form_ and frame_, so the viewer of this round is closed properly before
        // the next one.
        Close();
    }
}

TEST_F(ViewerTest, PicturesOfBothModesInBothThemes) {
    for (int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        // The theme is chosen before the form is built, and the open form is told again below.
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        for (const char* screenNo : {"8004", "7002"}) {
            CNewsInfo article = Article("東京外為市場、ドル円は150円台前半",
                                        "朝方の東京外為市場でドル円は150円10銭台で推移している。\n"
                                        "市場では「介入警戒感」との声も。\n（記者：山田）");
            CAnnouncementInfo notice =
                Notice("システムメンテナンスのお知らせ",
                       "<h3>メンテナンスのお知らせ</h3><p>下記の日時にシステムメンテナンスを"
                       "行います。</p><ul><li>3月9日 2:00〜6:00</li></ul>"
                       "<p>詳しくは<a href=\"https://example.com/\">こちら</a>。</p>");
            const bool news = std::string(screenNo) == "8004";
            ASSERT_NO_FATAL_FAILURE(Open(screenNo, news ? static_cast<void*>(&article) : &notice));
            form_->ChangeTheme(theme);
            kxtest::PumpUntil([] { return false; }, 50);
            const QImage shot = form_->grab().toImage();
            // The label cell of the heading table in the label colours.
            CKXGrid* grid = form_->HeadingGrid();
            const QPoint label = grid->viewport()->mapTo(form_, QPoint(6, 4));
            // The probe point is in widget units and pixelColor counts image pixels; the two agree
            // at a display scale of 1.
            EXPECT_EQ(ThemeQColor(142, theme), shot.pixelColor(label)) << screenNo;
            // Without the variable getenv returns null and no file is written, but the colour
            // check above has still run.
            if (const char* dir = std::getenv("KX_RENDER_DIR"))
                shot.save(QString("%1/viewer-%2-theme%3.png").arg(dir).arg(screenNo).arg(theme));
            Close();
        }
    }
}

}  // namespace
