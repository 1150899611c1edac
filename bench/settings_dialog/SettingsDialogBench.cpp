// The settings dialog as the program opens it: libKXMainSetup.so loaded by name and
// OpenMainSetup called with the order settings command, the dialog shown until the window
// system has exposed it and the first paint (with the order page in it) has reached it, then the
// order (6003), currency-pair (6002) and rate-output (6013) pages each chosen in the page list
// and painted once, and the dialog cancelled. The reference makes bare template dialogs of the
// same templates showing the same texts and shows and paints them the same way: the dialog's
// template with the same entries in its page list, then each page's template as a child page of
// its frame (the first before the dialog is shown, as the dialog opens with its page), its entry
// selected and its name in the title. Each control is made as the template names it (the kit's
// tree, list boxes, check list and grid for the window classes, the themed button for push
// buttons, hidden placeholders plain) and given what the settings dialog's control of the same
// id showed in the first run (entries, checks, selections, cells, texts: ControlContent), without
// the theme, layout or page behaviour. Each side paints four times per cycle: the expose's paint
// and three repaints. What is left between the two is the dialog's and the pages' own work. Both
// run against the simulated broker's data (products, account, the user's settings) in one
// process after a warm-up of each, round by round; prints min, median and max per cycle and the
// ratio of the medians (ours over the reference). KX_BENCH_PICTURES=<folder> keeps pictures of
// both sides' pages there first.

#include <dlfcn.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BareTemplateControls.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Rounds.h"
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
// into the control of the same id on the reference's bare page of the same template, so that both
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
    std::vector<int32_t> sizes;      // a grid's row heights, then its column widths
    bool scrollBars = true;          // a grid's scroll bars, when it needs them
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
                content.sizes.push_back(core.rowHeight(r));
            for (int32_t c = 0; c <= content.cols; ++c)
                content.sizes.push_back(core.colWidth(c));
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

void WriteContent(platform::ui::TemplateDialog& page, const std::vector<ControlContent>& contents) {
    for (const ControlContent& content : contents) {
        QWidget* control = page.control(content.id);
        if (auto* checks = dynamic_cast<platform::ui::CheckListBox*>(control)) {
            for (std::size_t i = 0; i < content.texts.size(); ++i)
                checks->setCheck(checks->addString(content.texts[i]), content.checks[i]);
            checks->setCurrentSelection(content.current);
        } else if (auto* list = dynamic_cast<platform::ui::ListBox*>(control)) {
            for (const std::string& text : content.texts)
                list->addString(text);
            list->setCurrentSelection(content.current);
        } else if (auto* combo = dynamic_cast<QComboBox*>(control)) {
            for (const std::string& text : content.texts)
                combo->addItem(QString::fromStdString(text));
            combo->setCurrentIndex(content.current);
        } else if (auto* grid = dynamic_cast<CKXGrid*>(control)) {
            platform::grid::GridCore& core = grid->core();
            core.setRowCount(content.rows);
            core.setColCount(content.cols);
            std::size_t at = 0;
            for (int32_t r = 0; r <= content.rows; ++r)
                for (int32_t c = 0; c <= content.cols; ++c)
                    core.setValue(r, c, content.cells[at++]);
            at = 0;
            for (int32_t r = 0; r <= content.rows; ++r)
                core.setRowHeight(r, r, content.sizes[at++]);
            for (int32_t c = 0; c <= content.cols; ++c)
                core.setColWidth(c, c, content.sizes[at++]);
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
    platform::ui::ControlFactory bare = kxbench::BareTemplateControls();
};

World* world = nullptr;

bool OursOnce() {
    const int before = world->runner.pages;
    world->open(kFirstCommand);
    return world->runner.pages == before + 3;
}

bool ReferenceOnce() {
    using platform::ui::TemplateDialog;
    TemplateDialog dialog(world->mainTemplate, nullptr, world->bare);
    auto* tree = dynamic_cast<platform::ui::FlatTree*>(dialog.control(kIdSetupTree));
    auto* title = dynamic_cast<QLabel*>(dialog.control(kIdSetupTitle));
    QWidget* frame = dialog.control(kIdSetupFrame);
    if (tree == nullptr || title == nullptr || frame == nullptr ||
        world->runner.contents.size() != world->pageTemplates.size())
        return false;
    for (const std::string& text : world->runner.listTexts)
        tree->insertItem(text);
    // Each page as the dialog shows it: its entry selected in the list, its name in the title,
    // the page before it gone. The first is in the dialog before it is shown, as the settings
    // dialog opens with its page, and painted again when its entry is chosen once more.
    std::unique_ptr<TemplateDialog> shown;
    const auto showPage = [&](std::size_t index) {
        shown.reset();
        for (int32_t i = 0; i < tree->itemCount(); ++i)
            if (tree->text(i) == kPageTexts[index])
                tree->selectItem(i);
        title->setText(QString::fromUtf8(kPageTexts[index]));
        shown = std::make_unique<TemplateDialog>(world->pageTemplates[index], nullptr, world->bare);
        shown->makeChildPage(frame);
        WriteContent(*shown, world->runner.contents[index]);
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
        pictureSide = "bare-templates";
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
    rounds.add("bare templates", cycles(&ReferenceOnce));
    rounds.run(7);
    if (failed)
        kxtest::BenchFail("a cycle failed");
    program.failOnBoxes();
    rounds.print();
    rounds.printRatio("settings dialog", "bare templates", "(goal <= 1.3)");
    rounds.printProcessorTime("settings dialog", "bare templates", kCycles);
    world = nullptr;
    return 0;
}
