// The settings dialog as the program opens it: libKXMainSetup.so loaded by name and
// OpenMainSetup called with the order settings command, the dialog shown until the window
// system has exposed it and the first paint (with the order page in it) has reached it, then the
// order (6003), currency-pair (6002) and rate-output (6013) pages each chosen in the page list
// and painted once, and the dialog cancelled. The reference is the same in plain Qt Widgets
// (PlainDialog.h): a QDialog with the dialog template's items made as Qt's own widgets, the same
// entries in its page list (a QTreeWidget), then each page's template made the same way on a page
// widget in its frame (the first before the dialog is shown, as the dialog opens with its page),
// its entry selected and its name in the title. Each widget is given what the settings dialog's
// control of the same id showed in the first run (entries, checks, selections, cells, texts:
// ControlContent). None of the project's dialog kit or controls is used, so what is left between
// the two is the kit's, the dialog's and the pages' own work. Each side paints four times per
// cycle: the expose's paint and three repaints. Both run against the simulated broker's data
// (products, account, the user's settings) in one process, kept on one processor, after a
// warm-up of each, round by round; prints min, median and max per cycle, the load and the ratio
// of the medians (ours over the reference; goal at most 1.3). KX_BENCH_PICTURES=<folder> keeps
// pictures of both sides' pages there first.

#include <dlfcn.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "PlainDialog.h"
#include "Rounds.h"
#include "SameCpu.h"
#include "ShowPainted.h"
#include "kxtest/PaintCounter.h"
#include "kxtest/ProgramOnBroker.h"
#include "pages/CCurrencyDispDlg.h"
#include "pages/CExcelDlg.h"
#include "pages/CUserInfoDlg.h"
#include "platform/grid/GridCore.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FlatTree.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"
#include "setup/CMainSetupDlg.h"

namespace {

constexpr int kCycles = 20;
// The dialog opens on the order page, the first of the walk (re-selected, it is not made
// again), so the dialog makes the same three pages the reference makes. The display page, whose
// preview is a screen of its own, has its own benchmark (bench/settings_preview).
constexpr int kFirstCommand = 6003;
const char* const kPageTexts[] = {"注文設定", "通貨ペア表示設定", "Excel/DDE出力設定"};

// What one control of a page shows: read from the settings dialog's page once, and written
// into the widget of the same id on the reference's plain page of the same template, so that both
// sides paint the same texts (the lists' and combos' entries, the check list's checks, the grid's
// cells, the boxes' checks and the edits' texts).
struct ControlContent {
    int32_t id = 0;
    std::vector<std::string> texts;  // entries of a list, check list or combo; an edit's text
    std::vector<int32_t> checks;     // a check list's states
    int32_t current = -1;            // a combo's or list's selection; a check box's state
    int32_t rows = 0;                // a grid's rows and columns past its headers
    int32_t cols = 0;
    std::vector<std::string> cells;  // a grid's values, row by row from the header row
    std::vector<int32_t> sizes;      // a grid's row heights, then its column widths, as drawn
    std::vector<platform::grid::GridRange> covered;  // a grid's covered (merged) ranges
    bool scrollBars = true;                          // a grid's scroll bars, when it needs them
};

std::vector<ControlContent> ReadContent(QWidget& page) {
    std::vector<ControlContent> contents;
    for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        ControlContent content;
        content.id = platform::ui::ControlIdOf(child);
        if (content.id == 0)
            continue;
        if (auto* checks = dynamic_cast<platform::ui::CheckListBox*>(child)) {
            for (int32_t i = 0; i < checks->itemCount(); ++i) {
                content.texts.push_back(checks->text(i));
                content.checks.push_back(checks->check(i));
            }
            content.current = checks->currentSelection();
        } else if (auto* list = dynamic_cast<platform::ui::ListBox*>(child)) {
            for (int32_t i = 0; i < list->itemCount(); ++i)
                content.texts.push_back(list->text(i));
            content.current = list->currentSelection();
        } else if (auto* combo = dynamic_cast<QComboBox*>(child)) {
            for (int i = 0; i < combo->count(); ++i)
                content.texts.push_back(combo->itemText(i).toStdString());
            content.current = combo->currentIndex();
        } else if (auto* grid = dynamic_cast<CKXGrid*>(child)) {
            const platform::grid::GridCore& core = grid->core();
            content.rows = core.rowCount();
            content.cols = core.colCount();
            for (int32_t r = 0; r <= content.rows; ++r)
                for (int32_t c = 0; c <= content.cols; ++c)
                    content.cells.push_back(core.value(r, c));
            for (int32_t r = 0; r <= content.rows; ++r)
                content.sizes.push_back(core.shownRowHeight(r));
            for (int32_t c = 0; c <= content.cols; ++c)
                content.sizes.push_back(core.shownColWidth(c));
            content.covered = core.coveredRanges();
            content.scrollBars = grid->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        } else if (auto* box = dynamic_cast<QCheckBox*>(child)) {
            content.current = box->isChecked() ? 1 : 0;
        } else if (auto* edit = dynamic_cast<QLineEdit*>(child)) {
            content.texts.push_back(edit->text().toStdString());
        } else {
            continue;
        }
        contents.push_back(std::move(content));
    }
    return contents;
}

// Gives the reference's plain widgets what the settings dialog's controls of the same ids showed.
void WriteContent(const kxbench::PlainTemplateWidgets& page,
                  const std::vector<ControlContent>& contents) {
    for (const ControlContent& content : contents) {
        QWidget* control = page.widget(content.id);
        if (auto* list = dynamic_cast<QListWidget*>(control)) {
            for (std::size_t i = 0; i < content.texts.size(); ++i) {
                auto* entry = new QListWidgetItem(QString::fromStdString(content.texts[i]), list);
                if (i < content.checks.size())
                    entry->setCheckState(content.checks[i] != 0 ? Qt::Checked : Qt::Unchecked);
            }
            list->setCurrentRow(content.current);
        } else if (auto* combo = dynamic_cast<QComboBox*>(control)) {
            for (const std::string& text : content.texts)
                combo->addItem(QString::fromStdString(text));
            combo->setCurrentIndex(content.current);
        } else if (auto* grid = dynamic_cast<QTableWidget*>(control)) {
            // The grid draws its header row and column as cells: the table holds them as cells
            // too, with its own headers hidden; a row or column drawn 0 wide is hidden.
            grid->horizontalHeader()->hide();
            grid->verticalHeader()->hide();
            grid->setRowCount(content.rows + 1);
            grid->setColumnCount(content.cols + 1);
            std::size_t at = 0;
            for (int32_t r = 0; r <= content.rows; ++r) {
                for (int32_t c = 0; c <= content.cols; ++c)
                    grid->setItem(
                        r, c, new QTableWidgetItem(QString::fromStdString(content.cells[at++])));
            }
            at = 0;
            for (int32_t r = 0; r <= content.rows; ++r, ++at) {
                if (content.sizes[at] == 0)
                    grid->hideRow(r);
                else
                    grid->setRowHeight(r, content.sizes[at]);
            }
            for (int32_t c = 0; c <= content.cols; ++c, ++at) {
                if (content.sizes[at] == 0)
                    grid->hideColumn(c);
                else
                    grid->setColumnWidth(c, content.sizes[at]);
            }
            for (const platform::grid::GridRange& range : content.covered)
                grid->setSpan(range.top, range.left, range.bottom - range.top + 1,
                              range.right - range.left + 1);
            if (!content.scrollBars) {
                grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            }
        } else if (auto* box = dynamic_cast<QCheckBox*>(control)) {
            box->setChecked(content.current == 1);
        } else if (auto* edit = dynamic_cast<QLineEdit*>(control); edit && !content.texts.empty()) {
            edit->setText(QString::fromStdString(content.texts.front()));
        }
    }
}

// With a folder set (KX_BENCH_PICTURES, for one run of each side before the timing), a picture
// of the dialog is kept there after each page's paint: <side>-<page>.png.
std::string pictureSide;
void KeepPicture(QWidget& dialog, std::size_t page) {
    if (const char* folder = std::getenv("KX_BENCH_PICTURES"); folder && !pictureSide.empty())
        dialog.grab().save(QString::fromStdString(std::string(folder) + "/" + pictureSide + "-" +
                                                  std::to_string(page) + ".png"));
}

// Each modal run: the dialog shown and painted, then each page chosen and painted, then ended.
// A page counts only when its repaint reached the dialog.
class PageWalkRunner final : public platform::ui::ModalRunner {
public:
    int32_t run(QDialog& dialog) override {
        kxtest::PaintCounter painted(&dialog);
        if (!kxbench::ShowPainted(dialog))
            return platform::ui::kIdCancelButton;
        auto* tree = platform::ui::FirstDescendantOfType<platform::ui::FlatTree>(&dialog);
        if (tree != nullptr && listTexts.empty()) {
            for (int32_t i = 0; i < tree->itemCount(); ++i)
                listTexts.push_back(tree->text(i));
        }
        for (const char* const& text : kPageTexts) {
            for (int32_t i = 0; tree != nullptr && i < tree->itemCount(); ++i) {
                if (tree->text(i) == text) {
                    tree->selectItem(i);
                    const auto page = static_cast<std::size_t>(&text - kPageTexts);
                    if (contents.size() <= page) {
                        auto* setup = dynamic_cast<CMainSetupDlg*>(&dialog);
                        if (setup != nullptr && setup->GetCurrentPage() != nullptr)
                            contents.push_back(ReadContent(*setup->GetCurrentPage()));
                    }
                    const int before = painted.paints;
                    dialog.repaint();
                    pages += painted.paints > before ? 1 : 0;
                    KeepPicture(dialog, page);
                }
            }
        }
        dialog.hide();
        return platform::ui::kIdCancelButton;
    }
    int pages = 0;
    std::vector<std::string> listTexts;  // the page list's entries, as the first run found them
    std::vector<std::vector<ControlContent>> contents;  // each page's, as the first run found them
};

using OpenFn = int (*)(int);

struct World {
    PageWalkRunner runner;
    platform::ui::ScopedModalRunner useRunner{runner};
    OpenFn open = nullptr;
    std::vector<platform::ui::DialogTemplate> pageTemplates = {
        UserInfoTemplate(), CurrencyDispTemplate(), ExcelTemplate()};
    platform::ui::DialogTemplate mainTemplate = MainSetupTemplate();
};

World* world = nullptr;

bool OursOnce() {
    const int before = world->runner.pages;
    world->open(kFirstCommand);
    return world->runner.pages == before + 3;
}

bool ReferenceOnce() {
    QDialog dialog;
    dialog.setWindowTitle(QString::fromStdString(world->mainTemplate.caption));
    const platform::ui::Size client = world->mainTemplate.clientSize();
    dialog.resize(client.cx, client.cy);
    const kxbench::PlainTemplateWidgets widgets(world->mainTemplate, dialog);
    auto* tree = dynamic_cast<QTreeWidget*>(widgets.widget(kIdSetupTree));
    auto* title = dynamic_cast<QLabel*>(widgets.widget(kIdSetupTitle));
    QWidget* frame = widgets.widget(kIdSetupFrame);
    if (tree == nullptr || title == nullptr || frame == nullptr ||
        world->runner.contents.size() != world->pageTemplates.size())
        return false;
    for (const std::string& text : world->runner.listTexts)
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(text)}));
    // Each page as the dialog shows it: its entry selected in the list, its name in the title,
    // the page before it gone. The first is in the dialog before it is shown, as the settings
    // dialog opens with its page, and painted again when its entry is chosen once more.
    std::unique_ptr<QWidget> shown;
    const auto showPage = [&](std::size_t index) {
        shown.reset();
        const QString name = QString::fromUtf8(kPageTexts[index]);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == name)
                tree->setCurrentItem(tree->topLevelItem(i));
        title->setText(name);
        shown = std::make_unique<QWidget>(frame);
        const platform::ui::Size size = world->pageTemplates[index].clientSize();
        shown->setGeometry(0, 0, size.cx, size.cy);
        const kxbench::PlainTemplateWidgets page(world->pageTemplates[index], *shown);
        WriteContent(page, world->runner.contents[index]);
        shown->show();
    };
    showPage(0);
    kxtest::PaintCounter painted(&dialog);
    if (!kxbench::ShowPainted(dialog))
        return false;
    int pages = 0;
    for (std::size_t index = 0; index < world->pageTemplates.size(); ++index) {
        if (index > 0)
            showPage(index);
        const int before = painted.paints;
        dialog.repaint();
        pages += painted.paints > before ? 1 : 0;
        KeepPicture(dialog, index);
    }
    shown.reset();
    dialog.hide();
    return pages == 3;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    kxtest::ProgramOnBroker program;
    // Both sides on one processor (the simulated broker, started before, runs elsewhere).
    const int processor = kxbench::KeepOnCurrentCpu();

    World instance;
    world = &instance;
    void* library = dlopen(KX_MAINSETUP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        kxtest::BenchFail(std::string("the settings library did not load: ") + dlerror());
    instance.open = reinterpret_cast<OpenFn>(dlsym(library, "OpenMainSetup"));
    if (instance.open == nullptr)
        kxtest::BenchFail("the settings library has no OpenMainSetup");
    for (int i = 0; i < 5; ++i) {
        if (!OursOnce() || !ReferenceOnce())
            kxtest::BenchFail("warm-up failed: a page did not open");
    }
    if (instance.runner.listTexts.empty() || instance.runner.contents.size() != 3)
        kxtest::BenchFail("the settings dialog showed no page list or not its three pages");
    if (std::getenv("KX_BENCH_PICTURES") != nullptr) {
        pictureSide = "settings-dialog";
        OursOnce();
        pictureSide = "plain-qt";
        ReferenceOnce();
        pictureSide.clear();
    }
    bool failed = false;
    const auto cycles = [&failed](bool (*once)()) {
        return kxbench::TimedCycles(kCycles, failed, once);
    };
    kxbench::Rounds rounds("real time per open, three pages and close", "ms", 1e3);
    rounds.keepProcessorTime(&kxbench::ProcessCpuSeconds);
    rounds.add("settings dialog", cycles(&OursOnce));
    rounds.add("plain Qt Widgets", cycles(&ReferenceOnce));
    rounds.run(7);
    if (failed)
        kxtest::BenchFail("a cycle failed");
    program.failOnBoxes();
    if (processor >= 0)
        std::printf("both sides run on processor %d\n", processor);
    rounds.print();
    const double ratio =
        rounds.printRatio("settings dialog", "plain Qt Widgets", "(goal: at most 1.3)");
    std::printf("  goal: %s\n", ratio <= 1.3 ? "met" : "NOT met");
    rounds.printProcessorTime("settings dialog", "plain Qt Widgets", kCycles);
    world = nullptr;
    return 0;
}
