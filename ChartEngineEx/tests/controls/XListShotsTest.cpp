// Pictures of the list control (every kind of cell, caption boxes and a drop arrow, a pressed
// drop button), its open drop lists, the empty list and the skinned button, on the light and
// dark hosts of the chart's controls. With KX_CONTROL_SHOTS naming a folder they are written
// there as chart_<what>_<light|dark>.png; without it they are still drawn and checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "ChartEngineEx/controls/CSMCBarButtons.h"
#include "ChartEngineEx/controls/CXListCtrl.h"
#include "ControlsTestSupport.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;
using namespace chart_list;

namespace {

// Draws the controls off the test's own data and keeps their pictures. For each host colour the
// test builds a list in a fresh parent, walks it through its looks (filled, button pressed, drop
// list open, emptied) and then draws a skinned button. Each look is grabbed and handed to Shot,
// which lays it on the host colour, checks that it is not blank and saves it if a folder is set.
// The steps build on each other: a drop list must be closed before the next is opened, and the
// rows go last.
struct Host {
    const char* name;
    ColorRef back;
};
constexpr Host kHosts[] = {{"light", Rgb(215, 216, 218)}, {"dark", Rgb(0, 0, 0)}};

// Puts an 8-pixel border of the host colour round the picture. The check is on the content before
// the border is added, since the border alone would make a blank control look drawn.
void Shot(const QImage& content, const std::string& name, const Host& host) {
    QImage out(content.width() + 16, content.height() + 16, QImage::Format_RGB32);
    out.fill(QColorOf(host.back));
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is saved.
    QPainter(&out).drawImage(8, 8, content);
    int32_t colours = 0;
    const QRgb first = content.pixel(0, 0);
    for (int32_t y = 0; y < content.height() && colours == 0; ++y)
        for (int32_t x = 0; x < content.width(); ++x)
            if (content.pixel(x, y) != first) {
                // One pixel that differs from the corner is enough; the count then ends the outer
                // loop too, so it is 0 or 1.
                ++colours;
                break;
            }
    EXPECT_GT(colours, 0) << name;
    // QImage::save does not create folders, so the named folder has to exist beforehand.
    if (const char* folder = std::getenv("KX_CONTROL_SHOTS"))
        out.save(QString::fromStdString(std::string(folder) + "/chart_" + name + "_" + host.name +
                                        ".png"));
}

const std::vector<std::string> kNames{"赤", "青", "緑", "黄色"};
const std::vector<std::string> kNone;

}  // namespace

TEST(XListShots, ListDropListsEmptyListAndSkinnedButton) {
    // Qt needs the application object before the first QWidget is built.
    QApplication& app = kxtest::TestApp();
    (void)app;
    platform::QtMessagePump pump;
    for (const Host& host : kHosts) {
        QWidget parent;
        parent.setGeometry(50, 50, 560, 260);
        auto* list = new CXListCtrl(&parent);
        list->setGeometry(0, 0, 540, 180);
        // The application path points at the test resources just while SetImageCheck runs, and is
        // then put back for the code that follows.
        const std::string saved = platform::GetAppPath();
        platform::SetAppPathForTesting(KX_RESOURCES_DIR);
        ASSERT_TRUE(list->SetImageCheck());
        platform::SetAppPathForTesting(saved);
        list->InsertColumn(0, "表示", 70);
        list->InsertColumn(1, "名前", 110, ColumnAlign::Left);
        list->InsertColumn(2, "色名", 110);
        list->InsertColumn(3, "色", 80);
        list->InsertColumn(4, "線の太さ", 100);
        list->InsertColumn(5, "とても長い見出しの文字列", 70);
        list->SetHeaderCheckedState(0, CaptionState::Checked);
        list->SetHeaderCheckedState(4, CaptionState::DropArrow);
        const ColorRef colours[] = {Rgb(220, 40, 40),  Rgb(40, 90, 220),  Rgb(30, 160, 60),
                                    Rgb(230, 190, 20), Rgb(120, 60, 170), Rgb(0, 0, 0)};
        for (int32_t i = 0; i < 6; ++i) {
            list->InsertItem(i, "", Rgb(0, 0, 0), Rgb(255, 255, 255));
            // Row 2 is the one unchecked row, so both looks of the colour rule are in one picture.
            list->SetCheckbox(i, 0, i == 2 ? 0 : 1);
            list->SetItemText(i, 1, "移動平均 " + std::to_string(5 * (i + 1)));
            list->SetBold(i, 1, i == 0);
            list->SetComboBox(i, 2, ComboType::Text, &kNames, 4, i % 4);
            list->SetComboBox(i, 3, ComboType::Colour, &kNone, 1, 0, colours[i]);
            list->SetComboBox(i, 4, ComboType::LineThickness, &kNone, 6, 0);
            // Rows 0 to 5 take line kinds 0 to 5, which brings the dotted kind 4 into the picture.
            list->SetItemLine(i, 4, i);
            list->SetItemText(i, 5, std::to_string(100 + i));
        }
        list->SetEnabled(5, false);
        parent.show();
        QApplication::processEvents();
        Shot(list->grab().toImage(), "list", host);

        // A pressed drop button with its open text list, then a line list.
        kxtest::MousePress(list, QPoint(70 + 110 + 100, 20 + 20 + 10));
        ASSERT_NE(nullptr, list->comboList());
        // Grabbed before the release below, while the button is still held down.
        QImage pressed = list->grab().toImage();
        Shot(pressed, "list_pressed", host);
        Shot(list->comboList()->grab().toImage(), "droplist_text", host);
        kxtest::MouseRelease(list, QPoint(70 + 110 + 100, 20 + 20 + 10));
        kxtest::KeyClick(list->comboList(), Qt::Key_Escape);
        // The list is polled until it lets go of its drop list, so that the next click opens a new
        // one.
        ASSERT_TRUE(kxtest::PumpUntil([&] { return list->comboList() == nullptr; }));
        // x = 420 is the middle of the fifth column (370 to 470): here the click lands in the
        // cell's middle, not at its right end.
        kxtest::MouseClick(list, QPoint(70 + 110 + 110 + 80 + 50, 20 + 20 + 10));
        ASSERT_NE(nullptr, list->comboList());
        list->comboList()->SetCurSel(2);
        list->comboList()->repaint();
        Shot(list->comboList()->grab().toImage(), "droplist_lines", host);
        kxtest::KeyClick(list->comboList(), Qt::Key_Escape);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return list->comboList() == nullptr; }));

        list->DeleteAllItems();
        QApplication::processEvents();
        Shot(list->grab().toImage(), "list_empty", host);

        // Declared after the parent, so it is destroyed first; a Qt parent would otherwise delete
        // a child that lives on the stack.
        CSMCBarButtons button;
        button.Create(&parent, {0, 190, 96, 226}, 1, "買い`注文", true);
        QImage face(24, 24, QImage::Format_RGB32);
        face.fill(QColor(40, 70, 120));
        // A 3-pixel rim of another colour shows in the picture how the edges fare when the face is
        // stretched.
        QPainter(&face).fillRect(3, 3, 18, 18, QColor(70, 110, 180));
        const std::string path =
            std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/kx_skin_face_" +
            host.name + ".bmp";
        face.save(QString::fromStdString(path), "BMP");
        button.LoadBitampsFromFile(path, path, 9);
        button.SetStretch(true);
        Shot(button.grab().toImage(), "skinbutton", host);
        // The same number 9 as in the load above; it is let go before the next host loads its own
        // file under that number.
        CSMCBarButtons::SkinBitmapDelete(9);
        std::remove(path.c_str());
    }
}
