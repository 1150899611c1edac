// The print button of the chart screen, clicked with the print dialog scripted to a 600-dpi PDF
// printer: the chart's picture scaled to the printer and fitted to the page, Cancel printing
// nothing, and nothing left in the user's folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

#include "ChartUserInstall.h"
#include "kxtest/TempDir.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Surfaces.h"
#include "platform/ui/WindowOps.h"

namespace {

using chart_user_install::ChartUserInstall;

QWidget* PrintButton(Scr3002Form& form) {
    for (QWidget* child : platform::ui::ChildWindows(&form)) {
        if (platform::ui::ControlIdOf(child) == Scr3002Form::kIdPrint)
            return child;
    }
    return nullptr;
}

void ClickPrint(Scr3002Form& form) {
    QWidget* button = PrintButton(form);
    ASSERT_NE(button, nullptr);
    kxtest::MouseClick(button, button->rect().center());
    QApplication::processEvents();
}

// Sizes the chart window so that its picture is width x height.
void SizePicture(CCanvas& chart, int32_t width, int32_t height) {
    const platform::ui::MemorySurface* view = chart.ViewBuffer();
    ASSERT_NE(view, nullptr);
    const int32_t dx = chart.width() - view->size().cx;
    const int32_t dy = chart.height() - view->size().cy;
    chart.resize(width + dx, height + dy);
    QApplication::processEvents();
    chart.PaintNow();
}

int32_t Pages(const std::string& pdf) {
    const std::string bytes = kxtest::ReadFile(pdf);
    int32_t pages = 0;
    for (size_t at = bytes.find("/Type /Page\n"); at != std::string::npos;
         at = bytes.find("/Type /Page\n", at + 1))
        ++pages;
    return pages;
}

TEST(Scr3002Print, TheChartsPictureIsScaledToThePrinterAndFittedToThePage) {
    ChartUserInstall install;
    CCanvas& chart = install.form->Chart();
    SizePicture(chart, 1000, 500);
    ASSERT_EQ(chart.ViewBuffer()->size().cx, 1000);
    ASSERT_EQ(chart.ViewBuffer()->size().cy, 500);
    const std::vector<std::string> before = install.UserFiles();
    kxtest::TempDir out;
    platform::ui::ScriptedCommonDialogs dialogs;
    platform::ui::ScopedCommonDialogs scoped(dialogs);
    dialogs.printPageWidthInches = 8;  // 4800 x 6600 dots at 600 dpi
    dialogs.printPageHeightInches = 11;
    dialogs.printFiles.push_back(out.file("chart.pdf"));
    ClickPrint(*install.form);
    ASSERT_EQ(dialogs.printRequests.size(), 1u);
    const scr3002::ChartPrintResult& printed = install.form->LastPrint();
    EXPECT_TRUE(printed.printed);
    // k = 600 / 96 = 6: 6000 x 3000 is wider than the page, so 4800 wide and 2400 high.
    EXPECT_EQ(printed.size, (scr3002::PrintSize{4800, 2400}));
    EXPECT_EQ(kxtest::ReadFile(out.file("chart.pdf")).substr(0, 5), "%PDF-");
    EXPECT_EQ(Pages(out.file("chart.pdf")), 1);
    // Printing wrote nothing into the user's folder (no picture file on the way).
    EXPECT_EQ(install.UserFiles(), before);
    const auto files = install.UserFiles();
    EXPECT_TRUE(std::none_of(files.begin(), files.end(), [](const std::string& f) {
        return f.find("chart.bmp") != std::string::npos;
    }));
}

TEST(Scr3002Print, CancelPrintsNothing) {
    ChartUserInstall install;
    const std::vector<std::string> before = install.UserFiles();
    platform::ui::ScriptedCommonDialogs dialogs;
    platform::ui::ScopedCommonDialogs scoped(dialogs);
    dialogs.printFiles.push_back(std::nullopt);
    ClickPrint(*install.form);
    EXPECT_EQ(dialogs.printRequests.size(), 1u);
    EXPECT_FALSE(install.form->LastPrint().printed);
    EXPECT_EQ(install.UserFiles(), before);
}

}  // namespace
