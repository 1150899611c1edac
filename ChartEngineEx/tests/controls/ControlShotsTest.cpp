// Pictures of every chart control and pop-up on a light host (the chart dialogs' grey) and a dark
// host (the chart's black), for people to look at: with KX_CONTROL_SHOTS naming a folder each is
// written there as chart_<control>_<light|dark>.png. Without it the pictures are still drawn and
// checked for content.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>
#include <string>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "ChartEngineEx/controls/CLineStyle.h"
#include "ChartEngineEx/controls/CMSToolTipCtrl.h"
#include "ChartEngineEx/controls/Menu2XP.h"
#include "ControlsTestSupport.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;

namespace {

// Draws the chart controls, pop-ups, a menu and the tips once for each entry of kShotHosts and
// passes every grab to SaveControlShot, which checks the pixels and may write a file. The pickers
// and the combo sit on a parent painted in the host colour and are grabbed with it; the separate
// windows are grabbed alone and framed by OnShotHost. The order inside the loop matters: the
// parent is shown before it is clicked, a pop-up is looked up among the top-level widgets after it
// opens, and the tool bar is detached before it goes out of scope.
struct ShotHost {
    const char* name;
    ColorRef back;
};
constexpr ShotHost kShotHosts[] = {{"light", Rgb(215, 216, 218)}, {"dark", Rgb(0, 0, 0)}};

// Saves the picture (when asked) and checks that it holds more than one colour.
void SaveControlShot(const QImage& image, const std::string& name, const ShotHost& host) {
    // A null image has no pixel (0, 0) to read, so the function stops here. ASSERT returns from
    // this function only; the calling test goes on to its next picture.
    ASSERT_FALSE(image.isNull()) << name;
    bool varied = false;
    // The first pixel is the reference. Both loop conditions test varied, so the scan ends at the
    // first pixel that differs and covers the whole image only when it is of one colour.
    const QRgb first = image.pixel(0, 0);
    for (int32_t y = 0; y < image.height() && !varied; ++y)
        for (int32_t x = 0; x < image.width() && !varied; ++x)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name;
    // The folder must exist already, because QImage::save creates no directories.
    if (const char* folder = std::getenv("KX_CONTROL_SHOTS"))
        image.save(QString::fromStdString(std::string(folder) + "/chart_" + name + "_" + host.name +
                                          ".png"));
}

// Puts the content on a ground of the host colour with the margin on all four sides: the 100 by 80
// combo list becomes 116 by 96 with its corner at (8, 8). Pixel (0, 0) is then host colour, so
// SaveControlShot compares the content with the host.
QImage OnShotHost(const QImage& content, const ShotHost& host, int32_t margin = 8) {
    QImage out(content.width() + 2 * margin, content.height() + 2 * margin, QImage::Format_RGB32);
    out.fill(QColorOf(host.back));
    QPainter painter(&out);
    painter.drawImage(margin, margin, content);
    return out;
}

class ShotPictureBar final : public CMenuToolBar {
public:
    ShotPictureBar() {
        // One strip holds two 16 by 16 pictures side by side: index 0 is the blue rectangle in x 0
        // to 15, index 1 the red ellipse in x 16 to 31. Each shape must stay inside its own half
        // or it would show in the neighbour.
        QImage strip(32, 16, QImage::Format_ARGB32);
        strip.fill(Qt::transparent);
        QPainter p(&strip);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 120, 200));
        p.drawRect(2, 3, 12, 10);
        p.setBrush(QColor(220, 60, 40));
        p.drawEllipse(18, 2, 12, 12);
        images = std::make_shared<const ImageList>(Bitmap::fromImage(strip), Size{16, 16});
    }
    // Commands 32787 and 32788 share picture 1, so the menu shows the same picture once selected
    // and once disabled. Other ids get an empty description and therefore no picture.
    CImgDesc2 ButtonImage(int32_t id) const override {
        if (id == 32786)
            return CImgDesc2{{images, 0}};
        if (id == 32787 || id == 32788)
            return CImgDesc2{{images, 1}};
        return {};
    }
    std::shared_ptr<const ImageList> images;
};

TEST(ChartControlShots, PickersPopupsCombosMenusAndTips) {
    kxtest::TestApp();
    for (const ShotHost& host : kShotHosts) {
        // Both passes run the same lines, so the host name in a failure message is what tells them
        // apart.
        SCOPED_TRACE(host.name);
        // A new parent for each pass. The controls below are made with new and given this parent,
        // and Qt deletes children together with their parent.
        controls_test::RecordingParent parent;
        parent.setGeometry(60, 60, 420, 300);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColorOf(host.back));
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);

        auto* plain = new CColourPicker(&parent);
        // Rectangles are left, top, right, bottom: this picker is 80 by 21 and the captioned one
        // 110 by 21.
        MoveWindowTo(plain, {10, 10, 90, 31});
        plain->SetWindowSize();
        plain->SetBkColour(Rgb(255, 104, 32));
        auto* captioned = new CColourPicker(&parent);
        MoveWindowTo(captioned, {10, 40, 120, 61});
        captioned->SetWindowSize();
        captioned->setText("Line");
        captioned->SetBkColour(Rgb(192, 255, 255));
        captioned->SetTextColour(Rgb(0, 0, 139));
        auto* disabled = new CColourPicker(&parent);
        MoveWindowTo(disabled, {10, 70, 90, 91});
        disabled->SetWindowSize();
        disabled->SetBkColour(Rgb(255, 0, 0));
        disabled->setEnabled(false);
        auto* combo = new CLineStyleCombo(&parent);
        MoveWindowTo(combo, {140, 10, 240, 32});
        // The option comes before the index because it decides how many items the combo has: five
        // with option 3, but four with option 1.
        combo->SetStyleOption(3);
        combo->setCurrentIndex(2);
        parent.show();
        kxtest::PumpUntil([&] { return parent.isVisible(); });
        SaveControlShot(parent.grab().toImage(), "pickers_and_combo", host);

        // The combo's list: every item of option 3, item 1 selected.
        QImage list(100, 5 * 16, QImage::Format_RGB32);
        // A QImage made from a size starts with undefined pixels, so it is filled before the items
        // are drawn.
        list.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read. The five rows are 16
            // high, so row 4 covers 64 to 80 and the list is filled exactly.
            QPainter painter(&list);
            PainterContext dc(painter, {0, 0, 100, 80});
            for (int32_t i = 0; i < 5; ++i)
                combo->DrawItem(dc, {0, 16 * i, 100, 16 * i + 16}, i, i == 1);
        }
        SaveControlShot(OnShotHost(list, host), "line_combo_list", host);

        // The colour pop-up over the picker, a cell highlighted, the initial colour marked.
        kxtest::MouseClick(plain, {20, 10});
        // The click hands back no pointer, so the pop-up is searched for among the top-level
        // widgets. hasEnded leaves out a pop-up that is finished but not yet freed.
        CColourPopup* popup = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<CColourPopup*>(w); p && !p->hasEnded())
                popup = p;
        ASSERT_NE(nullptr, popup);
        kxtest::KeyClick(popup, Qt::Key_Down);
        kxtest::KeyClick(popup, Qt::Key_Down);
        kxtest::KeyClick(popup, Qt::Key_Right);
        SaveControlShot(OnShotHost(popup->grab().toImage(), host), "colour_popup", host);
        // Two Ups take back the two Downs; the third goes one step beyond the starting place.
        kxtest::KeyClick(popup, Qt::Key_Up);
        kxtest::KeyClick(popup, Qt::Key_Up);
        kxtest::KeyClick(popup, Qt::Key_Up);
        SaveControlShot(OnShotHost(popup->grab().toImage(), host), "colour_popup_more", host);
        kxtest::KeyClick(popup, Qt::Key_Escape);

        // The line-style pop-up with row 5 selected.
        ASSERT_TRUE(CLineStyleWnd::Create(300, 260, parent.handle()));
        // Create reports only success or failure, so this pop-up too has to be found by its type.
        CLineStyleWnd* lines = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<CLineStyleWnd*>(w); p && !p->hasEnded())
                lines = p;
        ASSERT_NE(nullptr, lines);
        // 3 pixels of frame, five rows of 18 and 6 more give y = 99, and (99 - 3) / 18 is row 5.
        kxtest::MouseMove(lines, {30, 3 + 18 * 5 + 6});
        SaveControlShot(OnShotHost(lines->grab().toImage(), host), "line_popup", host);
        kxtest::KeyClick(lines, Qt::Key_Escape);

        // A flat menu with pictures, check, radio, shortcut, disabled items and a sub-menu.
        ShotPictureBar bar;
        // The menu code is given the address of a local object, so the matching detach has to run
        // before the bar is destroyed.
        Menu2XP_AttachToolBar(&parent, &bar);
        Menu2XP_SetXPLook(&parent, true);
        MenuModel menu;
        menu.appendCommand(32786, "&Trend line\tCtrl+T");
        menu.appendCommand(32787, "Circle (selected)");
        menu.appendCommand(32788, "Circle (disabled)");
        menu.appendSeparator();
        menu.appendCommand(32790, "Cross cursor");
        menu.appendCommand(32791, "Line chart");
        menu.appendCommand(32792, "Candles");
        menu.appendCommand(32793, "Disabled check\tDel");
        MenuModel& sub = menu.appendPopup("Colour");
        sub.appendCommand(32794, "Red");
        // Positions count the separator, which is item 3. Item 4 is therefore "Cross cursor" and
        // item 7 "Disabled check". Items 5 and 6 are both radio items but only 6 is checked, so
        // one picture shows the two states.
        menu.itemAt(2).enabled = false;
        menu.itemAt(4).checked = true;
        menu.itemAt(5).radio = true;
        menu.itemAt(6).radio = true;
        menu.itemAt(6).checked = true;
        menu.itemAt(7).checked = true;
        menu.itemAt(7).enabled = false;
        // Declared after the menu and before the QMenu. Locals are destroyed in reverse order, so
        // the shown menu goes before the hook and the model it was built from.
        Menu2XPPaintHook hook(&parent);
        std::unique_ptr<QMenu> shown = MakeHookedMenu(menu, hook, &parent, nullptr);
        // popup returns at once, whereas exec would block until a choice is made, so the test can
        // go on to highlight an item and grab the window.
        shown->popup(QPoint(100, 100));
        ASSERT_TRUE(kxtest::PumpUntil([&] { return shown->isVisible(); }));
        shown->setActiveAction(shown->actions()[1]);
        SaveControlShot(OnShotHost(shown->grab().toImage(), host), "menu", host);
        shown->hide();
        Menu2XP_DetachToolBar(&parent, &bar);

        // The tips.
        CMSToolTipCtrl tip;
        // One tip window serves all five kinds of tip and is hidden between them.
        tip.Create(&parent);
        // Pairs of control characters divide the text into fields. In the data tip each row is a
        // label, labelEnd, a value, valueEnd and then rowEnd.
        const std::string rowEnd("\x16\x16", 2), labelEnd("\x14\x14", 2), valueEnd("\x15\x15", 2);
        tip.ShowDataTip({200, 100, 210, 110},
                        "日付" + labelEnd + "2026/12/15" + valueEnd + rowEnd + "始値" + labelEnd +
                            "157.123" + valueEnd + rowEnd + "高値" + labelEnd + "157.456" +
                            valueEnd + rowEnd + "終値" + labelEnd + "156.987" + valueEnd + rowEnd,
                        20);
        SaveControlShot(OnShotHost(tip.grab().toImage(), host), "data_tip", host);
        tip.hide();
        const LogicalFont lf = LogicalFont::fromPoints("ＭＳ Ｐゴシック", 9);
        tip.ShowPositionTip(200, 100, "157.123 買 新規 10枚\n指値 有効期限 当日", 2,
                            Rgb(40, 40, 40), Rgb(255, 192, 203), lf);
        SaveControlShot(OnShotHost(tip.grab().toImage(), host), "position_tip", host);
        tip.hide();
        // The same pairs are arranged differently here: rowEnd follows each figure and labelEnd
        // closes a group. The first group is the buy side with 10 and 157.123, and the last two
        // put valueEnd after their name.
        const std::string summary =
            "買" + rowEnd + "10" + rowEnd + "157.123" + rowEnd + labelEnd + "売" + rowEnd + "3" +
            rowEnd + "157.456" + rowEnd + labelEnd + "建玉1" + valueEnd + "5" + rowEnd + "157.000" +
            rowEnd + labelEnd + "建玉2" + valueEnd + "5" + rowEnd + "157.246" + rowEnd + labelEnd;
        tip.ShowPositionSummaryTip(100, 60, summary, 2, Rgb(40, 40, 40), Rgb(230, 240, 255), lf);
        SaveControlShot(OnShotHost(tip.grab().toImage(), host), "summary_tip", host);
        tip.hide();
        tip.ShowToolTip({60, 90, 85, 115}, "トレンドライン", 20, 0);
        SaveControlShot(OnShotHost(tip.grab().toImage(), host), "tool_tip", host);
        tip.hide();
        tip.ShowValueTip({300, 150, 380, 151}, "157.123", 1);
        SaveControlShot(OnShotHost(tip.grab().toImage(), host), "value_tip", host);
        tip.hide();
    }
}

}  // namespace
