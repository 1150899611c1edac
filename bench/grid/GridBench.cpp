// The grid against QTableView over QStandardItemModel: fill, one full paint and 100 highlight
// repaints, both sides in one process with the same allocator settings, interleaved step by step
// in every run after a warm-up run. Prints min, median and max of each side and the ratio of the
// medians ours / QTableView.

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

#include "KXGridEx/grid/CKXGrid.h"
#include "Rounds.h"
#include "kxtest/GridEnvironment.h"

namespace {

// Builds the grid and a Qt table view of the same size, cell count and column width, then puts
// both through identical steps. Each run makes a new Ours and a new Reference, so fill starts from
// empty cells, paint draws what fill stored, and highlights overwrites part of it; the steps must
// stay in that order. Both sides take their text from ValueOf and name their steps alike, which
// lets Time drive either one. main keeps the milliseconds per step and hands them to the print
// lambda.
constexpr int kRecords = 1000;
constexpr int kSubRows = 2;
constexpr int kCols = 26;
constexpr int kRuns = 7;

using Clock = std::chrono::steady_clock;

// The text depends on row and column alone, so both sides store the same strings and pay the same
// cost to build them inside the timed step. Row 1, column 2 gives 100000 + 37 + 2 and (1 + 2) %
// 100, that is "100039.3"; the fraction is not padded to two digits.
std::string ValueOf(int row, int col) {
    return std::to_string(100000 + row * 37 + col) + "." + std::to_string((row + col) % 100);
}

GridEnvironment Environment() {
    GridEnvironment env = kxtest::PlainGridEnvironment();
    // The remainders keep red within 200 to 249 and green within 220 to 249 for indexes from 0 up,
    // so the casts to uint8_t lose nothing. Index 10 gives (210, 230, 240) and index 20 gives
    // (220, 240, 240).
    env.color = [](int index, int) {
        return platform::ui::Rgb(static_cast<uint8_t>(200 + index % 50),
                                 static_cast<uint8_t>(220 + index % 30), 240);
    };
    return env;
}

struct Ours {
    std::unique_ptr<CKXGrid> grid;
    QImage image{1280, 800, QImage::Format_RGB32};

    Ours() {
        grid = std::make_unique<CKXGrid>(nullptr, Environment());
        grid->resize(1280, 800);
        grid->Initialize(0, false, "");
        // The returned reference is filled in place and takes effect with ApplyGridHeaderInfo
        // below, so titles and widths have to be set before that call.
        tagGridHeaderInfo& header = grid->SetGridHeaderInfo(2, kCols);
        for (int c = 0; c < kCols; ++c) {
            header.ppCells[0][c].szTitle = "Col" + std::to_string(c);
            header.ppCells[1][c].szTitle = "Sub" + std::to_string(c);
            // Matches the 60-pixel default section size of the reference view; change both
            // together.
            header.ppCells[0][c].nWidth = 60;
        }
        grid->ApplyGridHeaderInfo(false);
        tagGridBodyInfo& body = grid->SetGridBodyInfo(kSubRows, kCols);
        for (auto& row : body.ppCells) {
            for (auto& cell : row) {
                cell.nColorKind = 3;
                cell.nUpColor = 10;
                cell.nDownColor = 20;
            }
        }
        grid->GetGridStyleInfo(true);
        grid->ApplyGridStyleInfo();
        // Counts records, not rows: 1,000 records of two rows each give the 2,000 rows that fill
        // writes.
        grid->SetDataCount(kRecords, true, false);
    }
    void fill() {
        for (int r = 0; r < kRecords * kSubRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                grid->SetCellValue(r, c, ValueOf(r, c));
            }
        }
    }
    void paint() { image = grid->renderToImage(); }
    // Rows stay below 30 and columns below 20. The pair repeats after 60 steps, so steps 60 to 99
    // visit cells already highlighted. Reference::highlights must use the same arithmetic to touch
    // the same cells.
    void highlights() {
        for (int i = 0; i < 100; ++i) {
            const int row = (i * 7) % 30;
            const int col = (i * 5) % 20;
            // Adding i to the row changes the text from what fill stored: step 1 hits row 7,
            // column 5 and replaces "100264.12" with ValueOf(8, 5), "100301.13". Step 0 writes the
            // same text again.
            grid->SetCellValue(row, col, ValueOf(row + i, col), true);
            // SetCellValue counts from the first data cell, while cellRect also counts the header
            // rows and one leading column, hence both offsets.
            const auto r = grid->cellRect(row + grid->GetHeaderRows(), col + 1);
            // repaint() paints before it returns. With update() Qt could merge the 100 requests
            // into fewer paints, which would fall outside the timed step.
            grid->viewport()->repaint(r.left, r.top, r.width(), r.height());
        }
    }
};

// The view is declared after the model and so is destroyed before it, and never outlives the data
// it shows.
struct Reference {
    QStandardItemModel model;
    QTableView view;
    QImage image{1280, 800, QImage::Format_RGB32};

    Reference() {
        view.resize(1280, 800);
        view.verticalHeader()->hide();
        // At 20 pixels a row and 60 a column, the 30 rows and 20 columns used by highlights take
        // 600 x 1200 pixels and stay inside the window without scrolling.
        view.verticalHeader()->setDefaultSectionSize(20);
        view.horizontalHeader()->setDefaultSectionSize(60);
        view.setModel(&model);
        model.setColumnCount(kCols);
        model.setRowCount(kRecords * kSubRows);
    }
    void fill() {
        for (int r = 0; r < kRecords * kSubRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                // The model creates a cell's item on the first write to it, so this step includes
                // that allocation for every cell.
                model.setData(model.index(r, c), QString::fromStdString(ValueOf(r, c)));
            }
        }
    }
    void paint() { view.viewport()->render(&image); }
    void highlights() {
        for (int i = 0; i < 100; ++i) {
            const int row = (i * 7) % 30;
            const int col = (i * 5) % 20;
            const QModelIndex index = model.index(row, col);
            model.setData(index, QString::fromStdString(ValueOf(row + i, col)));
            // Text colour and background are stored as item data and picked up by the view's
            // standard delegate; this stands for the grid's highlight flag.
            model.setData(index, QColor(255, 0, 0), Qt::ForegroundRole);
            model.setData(index, QColor(255, 255, 200), Qt::BackgroundRole);
            view.viewport()->repaint(view.visualRect(index));
        }
    }
};

// Takes the step as a member pointer, so the two sides need no common base class. The result is in
// milliseconds, and print therefore passes a scale of 1.
template <typename Side>
double Time(Side& side, void (Side::*step)()) {
    const auto start = Clock::now();
    (side.*step)();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Has to follow the QApplication constructor, which on Unix sets the locale from the
    // environment; a locale with a decimal comma would otherwise change the printed figures.
    std::setlocale(LC_NUMERIC, "C");
    std::vector<double> ourFill, refFill, ourPaint, refPaint, ourHigh, refHigh;
    int ourCells = 0;
    for (int run = 0; run <= kRuns; ++run) {  // run 0 warms up
        Ours ours;
        ours.grid->show();
        Reference ref;
        ref.view.show();
        // Delivers the events posted by both show() calls now, so that they are not handled within
        // a timed step.
        QCoreApplication::processEvents();
        const double of = Time(ours, &Ours::fill);
        const double rf = Time(ref, &Reference::fill);
        const double op = Time(ours, &Ours::paint);
        const double rp = Time(ref, &Reference::paint);
        const double oh = Time(ours, &Ours::highlights);
        // Read right after our highlights, while the count still belongs to the last of the 100
        // repaints. Each run overwrites it, so the last run's figure is printed.
        ourCells = ours.grid->lastPaintedCells();
        const double rh = Time(ref, &Reference::highlights);
        if (run > 0) {
            ourFill.push_back(of), refFill.push_back(rf), ourPaint.push_back(op);
            refPaint.push_back(rp), ourHigh.push_back(oh), refHigh.push_back(rh);
        }
    }
    std::printf("%d runs, interleaved (ours, QTableView, ...):\n", kRuns);
    const auto print = [](const char* what, const std::vector<double>& o,
                          const std::vector<double>& r) {
        std::printf("%s:\n", what);
        kxbench::Rounds::PrintSpread("ours", kxbench::SpreadOf(o), 1, "ms", 10);
        kxbench::Rounds::PrintSpread("QTableView", kxbench::SpreadOf(r), 1, "ms", 10);
        std::printf("  ratio of medians ours/QTableView: %.3f\n",
                    kxbench::SpreadOf(o).median / kxbench::SpreadOf(r).median);
    };
    // The label is fixed text: 1,000 records x 2 rows x 26 columns. Update it when those constants
    // change.
    print("fill 52,000 cells", ourFill, refFill);
    print("full paint 1280x800", ourPaint, refPaint);
    print("100 highlight repaints", ourHigh, refHigh);
    std::printf("cells drawn by the last highlight repaint: %d\n", ourCells);
    return 0;
}
