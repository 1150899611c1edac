// A daily chart of 1,600 x 1,000 pixels (500 candles, volume and the shipped indicators) printed
// through the chart screen's print command: the print dialog (scripted: a PDF printer at 600 dpi
// on an 8 x 11 inch page), the picture scaled by 600 / 96 = 6 and fitted to the page width
// (4,800 x 3,000 dots) and drawn onto the printer, the PDF written. The reference draws the same
// picture with QPainter::drawImage onto a QPdfWriter of the same page and resolution. The files
// are written under the folder given (run.sh passes a RAM folder when there is one). Rounds
// alternate ours and the reference; prints the medians and the ratio (goal: at most 1.2).
#include <QApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "ChartHistoryBench.h"
#include "Rounds.h"
#include "Scr3002/history/ChartBars.h"
#include "Scr3002Form.h"
#include "platform/core/AppPath.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Surfaces.h"

namespace {

constexpr int kBars = 500;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kDpi = 600;

std::string Folder() {
    for (const char* folder : {"/dev/shm", "/tmp"}) {
        if (std::filesystem::is_directory(folder))
            return folder;
    }
    return ".";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    const std::string folder = Folder() + "/kx-chart-print-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string oursPdf = folder + "/ours.pdf";
    const std::string referencePdf = folder + "/reference.pdf";

    QWidget host;
    host.resize(kWidth + 200, kHeight + 200);
    auto* form = new Scr3002Form;
    form->CreateForm(&host);
    form->OnInitialUpdate();
    form->setGeometry(0, 0, kWidth + 200, kHeight + 200);
    host.show();
    QApplication::processEvents();
    scr3002::BarCollector bars;
    bars.AddPage(kxbench::DailyHistory({kBars, 20200101, "000000", true}),
                 scr3002::VolumeSource::BarVolume);
    form->BuildChart(bars.Bars(), 101, 3, "USD/JPY");
    CCanvas& chart = form->Chart();
    chart.PaintNow();
    // The chart window sized so that its picture is 1,600 x 1,000.
    const platform::ui::Size view = chart.ViewBuffer()->size();
    chart.resize(chart.width() + kWidth - view.cx, chart.height() + kHeight - view.cy);
    QApplication::processEvents();
    chart.PaintNow();
    const QImage picture = chart.ViewBuffer()->image();
    if (picture.width() != kWidth || picture.height() != kHeight) {
        std::fprintf(stderr, "the chart's picture is %d x %d\n", picture.width(), picture.height());
        return 1;
    }

    platform::ui::ScriptedCommonDialogs dialogs;
    platform::ui::ScopedCommonDialogs scoped(dialogs);
    dialogs.printPageWidthInches = 8;
    dialogs.printPageHeightInches = 11;
    bool failed = false;
    const auto ours = [&] {
        dialogs.printFiles.push_back(oursPdf);
        form->OnBnClickedButtonPrint();
        failed |= !form->LastPrint().printed;
    };
    const auto reference = [&] {
        QPdfWriter writer(QString::fromStdString(referencePdf));
        writer.setResolution(kDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(8, 11), QPageSize::Inch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Inch));
        QPainter painter(&writer);
        painter.drawImage(QRect(0, 0, kWidth * 3, kHeight * 3), picture);
        failed |= !painter.end();
    };

    kxbench::Rounds rounds("chart print, 1,600 x 1,000 to a 600-dpi PDF", "ms", 1e3);
    rounds.add("print command", kxbench::Timed(3, ours));
    rounds.add("drawImage to QPdfWriter", kxbench::Timed(3, reference));
    rounds.run(9);
    const auto printed = form->LastPrint().size;
    std::printf("printed at %d x %d dots; PDFs %lld and %lld bytes\n", printed.width,
                printed.height, static_cast<long long>(std::filesystem::file_size(oursPdf)),
                static_cast<long long>(std::filesystem::file_size(referencePdf)));
    rounds.print();
    rounds.printRatio("print command", "drawImage to QPdfWriter", "(goal: at most 1.2)");
    delete form;
    std::filesystem::remove_all(folder);
    if (failed) {
        std::fprintf(stderr, "a print failed\n");
        return 1;
    }
    return 0;
}
