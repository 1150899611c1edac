/*
 * Checks an HTML view that shows text but fetches nothing, hands clicked web links to a
 * replaceable opener, and reports each load to its parent form. The fixture binds a recorder to
 * the form, so a test sets HTML, runs the message queue and reads what arrived. The link opener is
 * process-wide state, so the test that swaps it puts a harmless one back.
 */
#include "KXCommonLib/controls/CHtmlCtrl.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <vector>

#include "KXCommonLib/theme/FontManager.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

namespace {

// The shipped font table, so the zoom finds its entry (and no error box waits for an answer).
inline QApplication& AppWithShippedData() {
    QApplication& app = kxtest::TestApp();
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    return app;
}

// Member order matters: the application must exist before the form, and the binding, which writes
// to messages, comes last so that it is destroyed first.
struct Host {
    QApplication& app = AppWithShippedData();
    QWidget form;
    std::vector<uint32_t> messages;
    platform::ui::MessageWindowBinding binding{&form, [this](platform::Message& m) {
                                                   messages.push_back(m.message);
                                                   return platform::MessageResult{0};
                                               }};
};

TEST(CHtmlCtrl, LoadsNothingAndOpensOnlyWebLinks) {
    Host h;
    std::vector<QString> opened;
    SetLinkOpenerForTesting([&](const QUrl& url) { opened.push_back(url.toString()); });
    CHtmlCtrl view(&h.form);
    EXPECT_EQ(0, view.SetHTML("<p>お知らせ <img src=\"http://127.0.0.1:9/x.png\">"
                              "<img src=\"file:///etc/passwd\"></p>"
                              "<script>document.write('ran')</script>"));
    EXPECT_FALSE(view.toPlainText().contains("ran"));
    // Asked directly, the view answers an invalid variant for http and file addresses alike, so
    // neither pictures nor style sheets are read.
    EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl("http://127.0.0.1:9/x.png"))
                     .isValid());
    EXPECT_FALSE(
        view.loadResource(QTextDocument::StyleSheetResource, QUrl("file:///etc/passwd")).isValid());
    // Emitting the signal stands in for a click. Of the six links the two web ones reach the
    // opener, in click order.
    for (const char* link : {"https://example.com/a", "http://example.com/b", "file:///etc/passwd",
                             "javascript:alert(1)", "mailto:a@b", "ftp://example.com/c"})
        emit view.anchorClicked(QUrl(link));
    const std::vector<QString> expected{"https://example.com/a", "http://example.com/b"};
    EXPECT_EQ(expected, opened);
    // The earlier opener holds a reference to the local vector, which dies with this test.
    SetLinkOpenerForTesting([](const QUrl&) {});
}

TEST(CHtmlCtrl, TheDesktopOpenerGetsTheLinkAsItsOneArgument) {
    // Quotes, blanks and shell words stay inside the one encoded argument: no shell sees them.
    const QUrl url(QString::fromUtf8("https://example.com/a b?q=\"x\";rm -rf ~&t=お知らせ"));
    ASSERT_TRUE(IsOpenableWebLink(url));
    const DesktopOpenCommand command = DesktopOpenerCommand(url);
    EXPECT_EQ("xdg-open", command.program);
    ASSERT_EQ(1, command.arguments.size());
    const QString argument = command.arguments[0];
    // Blanks become %20 and quotes %22, while the semicolon and ampersand stay; %E3 is the first
    // UTF-8 byte of the Japanese text.
    EXPECT_TRUE(argument.startsWith("https://example.com/a%20b?q=%22x%22;rm%20-rf%20~&t=%E3"))
        << argument.toStdString();
    EXPECT_FALSE(argument.contains(' ') || argument.contains('"'));
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "mailto:a@b",
                             "ftp://example.com/c", "https://", "http:relative", "-x", ""})
        EXPECT_FALSE(IsOpenableWebLink(QUrl(link))) << link;
}

TEST(CHtmlCtrl, PostsCompletionAndZoomsByFontEntry) {
    Host h;
    CHtmlCtrl view(&h.form);
    view.SetHTML("<p>one</p>");
    view.SetHTML("<p>two</p>");
    // Completion is posted, not sent, so nothing is recorded until the queue runs. Two loads give
    // two messages; they are not merged.
    platform::MessageQueue::ui().dispatchPending();
    EXPECT_EQ((std::vector<uint32_t>{kHtmlDocumentCompleteMessage, kHtmlDocumentCompleteMessage}),
              h.messages);
    EXPECT_EQ("two", view.toPlainText().toStdString());
    EXPECT_EQ(HtmlZoomForFontEntry(FontManager()->GetCurFontIndex()), view.GetZoom());
    EXPECT_EQ((std::vector<int32_t>{120, 110, 90, 80, 90}),
              (std::vector<int32_t>{HtmlZoomForFontEntry(0), HtmlZoomForFontEntry(1),
                                    HtmlZoomForFontEntry(2), HtmlZoomForFontEntry(3),
                                    HtmlZoomForFontEntry(4)}));
}

TEST(CHtmlCtrl, CreateFromStaticTakesThePlaceOfTheChild) {
    Host h;
    auto* placeholder = new QWidget(&h.form);
    platform::ui::SetControlId(placeholder, 1200);
    platform::ui::MoveWindowTo(placeholder, {5, 6, 105, 56});
    CHtmlCtrl missing;
    EXPECT_EQ(0, missing.CreateFromStatic(1300, &h.form));
    auto* view = new CHtmlCtrl;
    // The view takes over the control id and the rectangle of the child, here 100 by 50 at (5, 6).
    // An id without a child, 1300 above, yields 0.
    EXPECT_EQ(1, view->CreateFromStatic(1200, &h.form));
    EXPECT_EQ(view, platform::ui::ChildWindowById(&h.form, 1200));
    EXPECT_EQ((platform::ui::Rect{5, 6, 105, 56}), platform::ui::WindowRectInParent(view));
}

}  // namespace
