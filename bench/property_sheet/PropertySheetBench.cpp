// A four-page modal property sheet with 60 controls (15 a page: four integer edits, four check
// boxes, four drop-down combos of five items and three spins with their buddy edits), created,
// each page opened once (its window made and its exchange run ToControls), left again or ended
// with OK (its exchange run FromControls, every page applied) and destroyed, as a settings dialog
// does it without its modal loop.
//
// Against the reference: the same widgets of the same kinds at the same places built at once
// into the four pages of a QTabWidget, their values set directly and read back directly.
//
// Both sides run in one process on the offscreen platform, neither shown, each warmed up first;
// the sides take turns round by round so that both meet the same machine load. Prints the medians
// of 9 rounds of 200 sheets per sheet and their ratio.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/ui/PropertySheet.h"
#include "platform/ui/SpinButton.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

namespace {

using namespace platform::ui;

constexpr int kSheetsPerRound = 200;
constexpr int kRounds = 9;
constexpr int kPages = 4;
constexpr int kEdits = 4, kChecks = 4, kCombos = 4, kSpins = 3;
// Control i of a kind has the id base + i, so the bases, 100 apart, keep the ranges separate while
// a kind has at most 100 controls. The spin creator also relies on the fixed distance between
// kSpinId and kSpinEditId to find a spin's edit.
constexpr int32_t kEditId = 1100, kCheckId = 1200, kComboId = 1300, kSpinEditId = 1400,
                  kSpinId = 1500;
const char* const kComboItems[] = {"1分足", "5分足", "10分足", "日足", "週足"};

// Both sides start from these defaults. A combo value is an index into kComboItems, so it must
// stay below 5, and a spin value has to lie in the 0 to 100 range given to each SpinButton.
struct PageValues {
    std::array<int32_t, kEdits> edits{10, 20, 30, 40};
    std::array<int32_t, kChecks> checks{1, 0, 1, 0};
    std::array<int32_t, kCombos> combos{0, 1, 2, 3};
    std::array<int32_t, kSpins> spins{5, 50, 95};
};

// Control rectangles in pixels, the same on both sides.
QRect EditRect(int i) {
    // Rows are 26 pixels apart and 22 high, which leaves gaps of 4. The fourth edit ends at 10 +
    // 78 + 22 = 110, just above the spin edits, which start at 120 in the same column.
    return QRect(10, 10 + 26 * i, 80, 22);
}
QRect CheckRect(int i) {
    return QRect(110, 10 + 26 * i, 100, 20);
}
QRect ComboRect(int i) {
    return QRect(220, 10 + 26 * i, 110, 22);
}
QRect SpinEditRect(int i) {
    return QRect(10, 120 + 26 * i, 60, 22);
}
QRect SpinRect(int i) {
    return QRect(70, 120 + 26 * i, 16, 22);
}

DialogTemplate PageTemplate() {
    // 9-point base units are 6 x 12 pixels: dialog units of x * 2 / 3 and y / 2 give the rects.
    DialogTemplate t;
    t.cx = 240;
    t.cy = 400;
    const auto add = [&](int32_t id, ControlKind kind, QRect r, uint32_t style, const char* text,
                         const char* className = "") {
        t.items.push_back(DialogItem{id, kind, r.x() * 2 / 3, r.y() / 2, r.width() * 2 / 3,
                                     r.height() / 2, style, text, className});
    };
    for (int i = 0; i < kEdits; ++i)
        add(kEditId + i, ControlKind::Edit, EditRect(i), kStyleNone, "");
    for (int i = 0; i < kChecks; ++i)
        add(kCheckId + i, ControlKind::CheckBox, CheckRect(i), kStyleNone, "表示する");
    // In Windows dialog templates the height of a drop-down combo includes its opened list, hence
    // the 100 extra pixels here. The reference places its combos with the plain ComboRect.
    for (int i = 0; i < kCombos; ++i)
        add(kComboId + i, ControlKind::ComboBox, ComboRect(i).adjusted(0, 0, 0, 100),
            kStyleDropDownList, "");
    // The edit has to be added ahead of its spin, because the creator in SpinFactory looks the
    // edit up among the children the parent already has.
    for (int i = 0; i < kSpins; ++i) {
        add(kSpinEditId + i, ControlKind::Edit, SpinEditRect(i), kStyleNone, "");
        add(kSpinId + i, ControlKind::Custom, SpinRect(i), kStyleNone, "", "SpinButton");
    }
    return t;
}

// The static is built on the first call, which falls into the warm-up, so the measured rounds
// don't pay for building the template.
const DialogTemplate& SharedTemplate() {
    static const DialogTemplate t = PageTemplate();
    return t;
}

ControlFactory SpinFactory() {
    ControlFactory factory;
    // The creator doesn't look at the class name, so each Custom item becomes a SpinButton. The
    // buddy's id follows from the spin's own: 1502 - 1500 + 1400 gives 1402. The cast requires
    // that id to belong to a line edit.
    factory.setKindCreator(ControlKind::Custom, [](QWidget* parent, const DialogItem& item) {
        auto* spin = new SpinButton(parent);
        spin->setRange(0, 100);
        // The buddy edit comes just before its spin in the template.
        spin->setBuddy(
            static_cast<QLineEdit*>(ChildWindowById(parent, item.id - kSpinId + kSpinEditId)));
        return static_cast<QWidget*>(spin);
    });
    return factory;
}

const ControlFactory& SharedFactory() {
    static const ControlFactory factory = SpinFactory();
    return factory;
}

// The page supplies the hooks the sheet calls: one makes the window from the shared template, one
// fills the combos, and one moves the values. The values live in the page object, not in the
// window, so they can still be read after the sheet has ended.
class BenchPage : public PropertyPage {
public:
    explicit BenchPage(std::string title) : PropertyPage(std::move(title)) {}
    PageValues values;

protected:
    QWidget* createWindow(QWidget* parent) override {
        auto* dialog = new TemplateDialog(SharedTemplate(), nullptr, SharedFactory());
        dialog->makeChildPage(parent);
        return dialog;
    }
    // The template carries no combo items, so they are added here. They must be in place before
    // the exchange selects an index, as an empty combo has no entry 3 to select.
    void onInitPage() override {
        for (int i = 0; i < kCombos; ++i) {
            auto* combo = static_cast<QComboBox*>(ChildWindowById(window(), kComboId + i));
            for (const char* item : kComboItems)
                combo->addItem(QString::fromUtf8(item));
        }
    }
    // One function serves both directions: the same calls load the controls from values or store
    // the controls' contents back into it, depending on the direction dx carries.
    bool exchange(DataExchange& dx) override {
        for (int i = 0; i < kEdits; ++i)
            dx.integer(kEditId + i, values.edits[i]);
        for (int i = 0; i < kChecks; ++i)
            dx.check(kCheckId + i, values.checks[i]);
        for (int i = 0; i < kCombos; ++i)
            dx.comboIndex(kComboId + i, values.combos[i]);
        for (int i = 0; i < kSpins; ++i) {
            // The index is captured by value, so each callback keeps its own i and doesn't depend
            // on the loop variable.
            dx.custom(kSpinId + i, [&, i](QWidget& control, ExchangeDirection direction) {
                auto& spin = static_cast<SpinButton&>(control);
                if (direction == ExchangeDirection::ToControls)
                    spin.setPosition(values.spins[i]);
                else
                    values.spins[i] = spin.position();
                return true;
            });
        }
        return dx.ok();
    }
};

// Both sides add values they read back, and main prints the sum, so the work has a visible result.
// A page whose values come back unchanged adds 10 + 95 = 105.
int64_t checksum = 0;

void OurSheet() {
    // The pages are declared before the sheet, so they are destroyed after it and outlive the
    // sheet they were added to.
    std::array<BenchPage, kPages> pages{BenchPage("基本"), BenchPage("移動平均"),
                                        BenchPage("オシレーター"), BenchPage("色")};
    PropertySheet sheet("チャート設定");
    for (BenchPage& page : pages)
        sheet.addPage(page);
    ScriptedModalRunner runner;
    ScopedModalRunner scoped(runner);
    // The script stands in for the user and has to be queued before runModal. Leaving a page out
    // of the loop would drop its opening from the measured work.
    runner.then([&](QDialog&) {
        for (int i = 0; i < kPages; ++i)
            sheet.setActivePage(i);
        sheet.pressOk();
        return sheet.result();
    });
    checksum += sheet.runModal();
    for (const BenchPage& page : pages)
        checksum += page.values.edits[0] + page.values.spins[2];
}

// With unchanged values one call adds 4 * 105 for the pages plus 4 for the tab count, 424 in all.
void ReferenceSheet() {
    std::array<PageValues, kPages> values;
    QTabWidget tabs;
    std::array<QWidget*, kPages> pageWidgets{};
    struct Controls {
        std::array<QLineEdit*, kEdits> edits;
        std::array<QCheckBox*, kChecks> checks;
        std::array<QComboBox*, kCombos> combos;
        std::array<SpinButton*, kSpins> spins;
    };
    std::array<Controls, kPages> controls{};
    const char* titles[] = {"基本", "移動平均", "オシレーター", "色"};
    for (int p = 0; p < kPages; ++p) {
        // The page starts without a parent; addTab later hands it to the tab widget. Destroying
        // tabs at the end of the function then deletes the pages and the controls on them, so the
        // raw pointers in controls are valid only until then.
        auto* page = new QWidget;
        pageWidgets[p] = page;
        Controls& c = controls[p];
        for (int i = 0; i < kEdits; ++i) {
            c.edits[i] = new QLineEdit(page);
            c.edits[i]->setGeometry(EditRect(i));
            c.edits[i]->setText(QString::number(values[p].edits[i]));
        }
        for (int i = 0; i < kChecks; ++i) {
            c.checks[i] = new QCheckBox(QStringLiteral("表示する"), page);
            c.checks[i]->setGeometry(CheckRect(i));
            c.checks[i]->setChecked(values[p].checks[i] == 1);
        }
        for (int i = 0; i < kCombos; ++i) {
            c.combos[i] = new QComboBox(page);
            c.combos[i]->setGeometry(ComboRect(i));
            for (const char* item : kComboItems)
                c.combos[i]->addItem(QString::fromUtf8(item));
            c.combos[i]->setCurrentIndex(values[p].combos[i]);
        }
        for (int i = 0; i < kSpins; ++i) {
            auto* buddy = new QLineEdit(page);
            buddy->setGeometry(SpinEditRect(i));
            c.spins[i] = new SpinButton(page);
            c.spins[i]->setGeometry(SpinRect(i));
            // Range and buddy come before the position, the same order as on the other side, where
            // the creator sets them and the exchange sets the position later.
            c.spins[i]->setRange(0, 100);
            c.spins[i]->setBuddy(buddy);
            c.spins[i]->setPosition(values[p].spins[i]);
        }
        tabs.addTab(page, QString::fromUtf8(titles[p]));
    }
    for (int p = 0; p < kPages; ++p) {
        Controls& c = controls[p];
        for (int i = 0; i < kEdits; ++i)
            values[p].edits[i] = c.edits[i]->text().toInt();
        for (int i = 0; i < kChecks; ++i)
            values[p].checks[i] = c.checks[i]->isChecked() ? 1 : 0;
        for (int i = 0; i < kCombos; ++i)
            values[p].combos[i] = c.combos[i]->currentIndex();
        for (int i = 0; i < kSpins; ++i)
            values[p].spins[i] = c.spins[i]->position();
        checksum += values[p].edits[0] + values[p].spins[2];
    }
    checksum += tabs.count();
}

template <typename F>
double MicrosPerSheet(F sheet) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSheetsPerRound; ++i)
        sheet();
    // No event loop runs between sheets, so objects released with deleteLater would pile up.
    // Delivering their deletions before the clock is read charges that cost to the round that
    // caused it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / kSheetsPerRound;
}

// The vector is taken by value, so sorting leaves the caller's order alone. Nine rounds give index
// 4, the fifth smallest; an even count would give the upper of the two middle values. The input
// must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The results of these two calls are dropped: they only get first-use costs, such as the
    // shared template and factory, out of the way.
    MicrosPerSheet(OurSheet);
    MicrosPerSheet(ReferenceSheet);
    std::vector<double> ours, reference;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(MicrosPerSheet(OurSheet));
        reference.push_back(MicrosPerSheet(ReferenceSheet));
    }
    const double oursMedian = Median(ours);
    const double referenceMedian = Median(reference);
    std::printf("property sheet, 4 pages of 15 controls, opened and exchanged both ways: %.1f us\n",
                oursMedian);
    std::printf("tab widget with the same 60 widgets, values set and read directly:     %.1f us\n",
                referenceMedian);
    // The goal is only printed; the exit code is 0 whatever the ratio. The cast matches %lld,
    // since int64_t is not long long on every platform.
    std::printf("ratio %.2f (goal at most 1.30)   [checksum %lld]\n", oursMedian / referenceMedian,
                static_cast<long long>(checksum));
    return 0;
}
