#include "platform/ui/StandardMessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "kxtest/TestApp.h"
#include "platform/ui/PaintTracking.h"
#include "platform/ui/WindowOps.h"

namespace {

using namespace platform::ui;

// Saves a picture of the widget when KX_UI_SNAPSHOT_DIR names a folder (for looking at it).
void Snapshot(QWidget& widget, const char* name) {
    if (const char* dir = std::getenv("KX_UI_SNAPSHOT_DIR"))
        widget.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

TEST(ScriptedMessageBoxRunner, RecordsRequestsAndAnswersFromItsScript) {
    kxtest::TestApp();
    ScriptedMessageBoxRunner script;
    ScopedMessageBoxRunner scoped(script);
    script.answerNext(kIdNo);
    QWidget owner;
    EXPECT_EQ(kIdNo, ShowMessageBox(&owner, "続けますか", "確認", kMessageBoxYesNo));
    // Without an answer left: the style's default button.
    EXPECT_EQ(kIdCancel,
              ShowMessageBox(nullptr, "x", "", kMessageBoxOkCancel | kMessageBoxDefaultSecond));
    ASSERT_EQ(2u, script.shown().size());
    EXPECT_EQ(&owner, script.shown()[0].request.owner.data());
    EXPECT_EQ("続けますか", script.shown()[0].request.text);
    EXPECT_EQ("確認", script.shown()[0].request.caption);
    EXPECT_FALSE(script.shown()[0].duringPaint);
}

TEST(StandardMessageBox, LaidOutByThePlanCentredOnTheOwnerAndAnsweringItsButtons) {
    kxtest::TestApp();
    QWidget owner;
    owner.setGeometry(40, 60, 600, 400);
    owner.show();
    MessageBoxRequest request;
    request.owner = &owner;
    request.text = "注文を送信します。\nよろしいですか。";
    request.caption = "";
    request.style = kMessageBoxYesNo | kMessageBoxIconQuestion;
    StandardMessageBox box(request);
    Snapshot(box, "message_box_yes_no");

    // A question without a caption of its own is titled as one, not as an error.
    EXPECT_EQ(QStringLiteral("確認"), box.windowTitle());
    ASSERT_EQ(2u, box.buttons().size());
    EXPECT_EQ(QStringLiteral("はい"), box.buttons()[0]->text());
    EXPECT_EQ(QStringLiteral("いいえ"), box.buttons()[1]->text());
    const MessageBoxGeometry& plan = box.geometryPlan();
    EXPECT_EQ(QRectOf(plan.buttons[1]), box.buttons()[1]->geometry());
    EXPECT_EQ(QRectOf(plan.text), box.textLabel()->geometry());
    EXPECT_EQ(plan.client.cx, box.width());
    // Two lines of text: the text block is at least two lines high.
    EXPECT_GE(plan.text.height(), 2 * box.fontMetrics().height());
    const Point expected =
        PlaceMessageBox(plan.client, WindowRectOnScreen(&owner), WorkArea(), DesktopRect());
    EXPECT_EQ(QPoint(expected.x, expected.y), box.pos());

    // The picture: white above, the grey band under the text.
    const QImage image = box.grab().toImage();
    EXPECT_EQ(QColor(255, 255, 255), image.pixelColor(2, 2));
    EXPECT_EQ(QColor(240, 240, 240), image.pixelColor(2, box.height() - 2));

    box.press(kIdYes);
    EXPECT_EQ(kIdYes, box.resultId());
    box.reject();  // Escape or the close button
    EXPECT_EQ(kIdNo, box.resultId());
}

TEST(StandardMessageBox, ABoxWithoutCaptionIsTitledByWhatItAsks) {
    kxtest::TestApp();
    const struct {
        int32_t style;
        const char* title;
    } cases[] = {
        {kMessageBoxOk, "エラー"},
        {kMessageBoxOk | kMessageBoxIconStop, "エラー"},
        {kMessageBoxOk | kMessageBoxIconInformation, "エラー"},
        {kMessageBoxOk | kMessageBoxIconQuestion, "確認"},
        {kMessageBoxYesNo, "確認"},
        {kMessageBoxOkCancel | kMessageBoxIconExclamation, "確認"},
    };
    for (const auto& c : cases) {
        MessageBoxRequest request;
        request.text = "x";
        request.style = c.style;
        EXPECT_EQ(QString::fromUtf8(c.title), StandardMessageBox(request).windowTitle()) << c.style;
    }
    // With the program's name given, a box that asks nothing (an input check's message, an
    // error, a notice) is titled with it, as the framework's standard box is; a question keeps
    // its title.
    SetMessageBoxProgramName("Quorvex Zentiq");
    for (const auto& c : cases) {
        MessageBoxRequest request;
        request.text = "数量を入力してください。";
        request.style = c.style;
        const bool asks = std::string(c.title) == "確認";
        EXPECT_EQ(QString::fromUtf8(asks ? "確認" : "Quorvex Zentiq"),
                  StandardMessageBox(request).windowTitle())
            << c.style;
    }
    SetMessageBoxProgramName("");
    MessageBoxRequest named;
    named.caption = "注文";
    named.style = kMessageBoxYesNo;
    EXPECT_EQ(QStringLiteral("注文"), StandardMessageBox(named).windowTitle());
}

TEST(StandardMessageBox, LongLinesWrapAtTheWidthCap) {
    kxtest::TestApp();
    MessageBoxRequest request;
    request.text = std::string(400, 'W') + " " + std::string(400, 'W');
    StandardMessageBox box(request);
    EXPECT_LE(box.geometryPlan().text.width(), MessageBoxTextWidthCap(WorkArea()));
    EXPECT_LE(box.width(), WorkArea().width());
}

TEST(StandardMessageBox, TheQtRunnerEndsWhenAButtonIsPressed) {
    kxtest::TestApp();
    int32_t pressed = 0;
    // Presses OK as soon as the box is up; a second timer ends any box still open after 5 s, so
    // a fault here fails instead of hanging.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = dynamic_cast<StandardMessageBox*>(w); box && box->isVisible())
                box->buttons()[0]->click();
        }
    });
    QTimer::singleShot(5000, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = dynamic_cast<StandardMessageBox*>(w); box && box->isVisible())
                box->press(-1);
        }
    });
    pressed = ShowMessageBox(nullptr, "完了しました。", "", kMessageBoxOkCancel);
    EXPECT_EQ(kIdOk, pressed);
}

// A widget that reports an error while it paints, as lazy construction inside a paint does.
class ReportingWidget : public QWidget {
public:
    explicit ReportingWidget(const ScriptedMessageBoxRunner& script) : script_(script) {}
    bool paintedWhilePainting = false;
    std::size_t boxesAtPaintEnd = 0;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        paintedWhilePainting = IsPainting();
        if (paints++ == 0)
            ShowMessageBoxAfterPaint(this, "ColorInfo.dat ファイルオープンエラー", "",
                                     kMessageBoxOk);
        boxesAtPaintEnd = script_.shown().size();
    }

private:
    const ScriptedMessageBoxRunner& script_;
};

// Guards against a modal box opened inside a paint: the box asked for during the paint is shown
// only once the paint has returned.
TEST(ShowMessageBoxAfterPaint, ABoxAskedForDuringAPaintIsShownAfterIt) {
    kxtest::TestApp();
    ScriptedMessageBoxRunner script;
    ScopedMessageBoxRunner scoped(script);
    ReportingWidget widget(script);
    widget.resize(100, 50);
    widget.grab();  // paints now
    ASSERT_EQ(1, widget.paints);
    EXPECT_TRUE(widget.paintedWhilePainting);
    EXPECT_EQ(0u, widget.boxesAtPaintEnd);
    EXPECT_FALSE(IsPainting());

    QElapsedTimer deadline;
    deadline.start();
    while (script.shown().empty() && deadline.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(1u, script.shown().size());
    EXPECT_FALSE(script.shown()[0].duringPaint);
    EXPECT_EQ("ColorInfo.dat ファイルオープンエラー", script.shown()[0].request.text);

    // Outside a paint the box is shown at once.
    ShowMessageBoxAfterPaint(nullptr, "now", "", kMessageBoxOk);
    EXPECT_EQ(2u, script.shown().size());
}

}  // namespace
