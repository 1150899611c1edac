// The leverage and loss-cut alert page as the program opens it: libKXMainSetup.so loaded by
// name and OpenMainSetup called with the leverage command (6011); the modal run waits until the
// page's three grids are filled (the margin refresh and the account request are synchronous,
// the course list and the base lists come asynchronously) and cancels the dialog. The reference
// is what a bare program does to show the same page with the same data: the dialog's and the
// page's templates made with bare controls (the page list holding the same entries, the page's
// entry selected and its name in the title), the same four requests to the same broker through
// a bridge object of its own (two synchronous, two asynchronous, waited for in the same event
// loop), and the replies' texts written into the page's combos and grid cells. What is left
// between the two is the dialog's and the page's own work (theme, fitting, page rules). Before
// each cycle, untimed, both sides wait until the bridge paces none of the four paths any more
// (one request of a path per 600 ms), so no request of a cycle waits for its turn; the cycle is
// then timed by the process's CPU time, which leaves the broker's reply time out of both. Round
// by round in one process after a warm-up of each; prints min, median and max per cycle and the
// ratio of the medians (ours over the reference).

#include <dlfcn.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "BareTemplateControls.h"
#include "KXBizManager/margin/CPositionMargin.h"
#include "KXBizManager/records/CShokokinJyokyoData.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Rounds.h"
#include "kxtest/ProgramOnBroker.h"
#include "kxtest/WindowInput.h"
#include "pages/CLeverageDlg.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FlatTree.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOps.h"
#include "setup/CMainSetupDlg.h"
#include "setup/SetupRequest.h"

namespace {

constexpr int kCycles = 10;
constexpr int kLeverageCommand = 6011;

// Runs the event loop until done says so or the deadline passes; false on the deadline. It
// sleeps between events and wakes only for them (one timer wakes it at the deadline): a periodic
// wake would charge the waits for the broker's replies CPU time of its own.
template <class Done>
bool PumpUntil(Done done, int deadlineMs) {
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&late] { late = true; });
    deadline.start(deadlineMs);
    while (!done()) {
        if (late)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The four paths a cycle requests.
const char* const kCyclePaths[] = {"reference/GetAccountMargin", "account/GetAccountInfo",
                                   "account/GetLeverageCourseList",
                                   "account/GetLosscutAlertBaseList"};

// True when the bridge paces none of the cycle's paths: a request of each leaves at once.
bool PathsIdle() {
    const CVodavoZeverWnd* bridge = CVodavoZeverWnd::VodavoZeverWnd();
    for (const char* path : kCyclePaths) {
        const CAPIRequestDataInfo* record = bridge->FindRequestDataInfo(path);
        if (record != nullptr && !record->isIdle())
            return false;
    }
    return true;
}

// A round of cycles, each timed by this process's CPU time (every thread) after an untimed wait
// until the pacing periods of the previous cycle's requests have ended. Timed across that wait,
// a side would be charged the process's background work over the 600 ms period (timers, the
// push channel: about 1.4 ms of CPU time), which neither the page nor the reference does, and a
// synchronous request's wait for its turn. Seconds per cycle.
std::function<double()> CpuCycles(int cycles, bool& failed, bool (*once)()) {
    return [cycles, &failed, once] {
        double spent = 0;
        for (int i = 0; i < cycles; ++i) {
            failed |= !PumpUntil(&PathsIdle, 5000);
            const double start = kxbench::ProcessCpuSeconds();
            failed |= !once();
            spent += kxbench::ProcessCpuSeconds() - start;
        }
        return spent / cycles;
    };
}

// The page's control of the id: the page in the dialog's page frame, and the control from the
// page's own table of its controls, as the reference finds its page's controls. A walk of all the
// dialog's descendants (the page list's parts, the grids' scroll bars) reading each one's id
// would charge this side work that the reference's lookup has no counterpart for.
template <class T>
T* PageControl(QDialog& dialog, int32_t id) {
    QWidget* frame = platform::ui::ChildWindowById(&dialog, kIdSetupFrame);
    if (frame == nullptr)
        return nullptr;
    for (QObject* child : frame->children())
        if (auto* page = dynamic_cast<platform::ui::TemplateDialog*>(child))
            return dynamic_cast<T*>(page->control(id));
    return nullptr;
}

// Each modal run: waits until the page's grids are filled, then ends the dialog.
class FilledRunner final : public platform::ui::ModalRunner {
public:
    int32_t run(QDialog& dialog) override {
        if (listTexts.empty()) {
            if (auto* tree = platform::ui::FirstDescendantOfType<platform::ui::FlatTree>(&dialog)) {
                for (int32_t i = 0; i < tree->itemCount(); ++i)
                    listTexts.push_back(tree->text(i));
                pageText = tree->text(tree->selectedIndex());
            }
        }
        // The controls are looked up until all three are found, then kept (looked up again if
        // one goes): the check runs at every wake of the wait, and a walk of the dialog's
        // children reading each one's id every time would charge this side work that the
        // reference's check (a counter) has no counterpart for.
        QPointer<QComboBox> courses;
        QPointer<QComboBox> cuts;
        QPointer<CKXGrid> ratio;
        const bool ok = PumpUntil(
            [&] {
                if (!courses || !cuts || !ratio) {
                    courses = PageControl<QComboBox>(dialog, kIdLeverageCourse);
                    cuts = PageControl<QComboBox>(dialog, kIdLeverageLossCut);
                    ratio = PageControl<CKXGrid>(dialog, kIdLeverageRatioGrid);
                }
                return courses && cuts && ratio && courses->count() > 0 && cuts->count() > 0 &&
                       !ratio->GetCellValue(1, 1).empty();
            },
            5000);
        filled += ok ? 1 : 0;
        return platform::ui::kIdCancelButton;
    }
    int filled = 0;
    std::vector<std::string> listTexts;  // the page list's entries, as the first run found them
    std::string pageText;                // the page's entry in it
};

// The reference: what a bare program does to show the same page with the same data. The
// dialog's and the page's templates made with bare controls (BareTemplateControls): the page list
// holding the same entries with the page's entry selected, the page's name in the title, the page
// in the dialog's frame; its three grids given their cells and the label texts; the same four
// requests through a bridge object of its own, and the replies' texts written into the combos
// and grids as they come. No theme, fitting, or page rules beyond that.
class BarePage final : public CVodavoZeverWnd {
public:
    BarePage() : window_([](platform::Message&) { return platform::MessageResult(0); }) {
        SetRequesterWindow(window_.handle());
    }
    platform::WindowHandle GetOwnWindowHandle() const override { return window_.handle(); }
    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override {
        CVodavoZeverWnd::onReply(reply, request, user);
        if (!reply || !request)
            return;
        ++replies;
        const std::string path = request->header().getMessageTypeId();
        if (path == "account/GetLeverageCourseList")
            ShowCourses(*reply);
        else if (path == "account/GetLosscutAlertBaseList")
            ShowBases(*reply);
    }

    bool Once() {
        using platform::ui::TemplateDialog;
        TemplateDialog dialog(dialogTemplate_, nullptr, controls_);
        auto* tree = dynamic_cast<platform::ui::FlatTree*>(dialog.control(kIdSetupTree));
        auto* title = dynamic_cast<QLabel*>(dialog.control(kIdSetupTitle));
        QWidget* frame = dialog.control(kIdSetupFrame);
        if (tree == nullptr || title == nullptr || frame == nullptr)
            return false;
        for (const std::string& text : listTexts) {
            const int32_t index = tree->insertItem(text);
            if (text == pageText)
                tree->selectItem(index);
        }
        title->setText(QString::fromStdString(pageText));
        TemplateDialog page(pageTemplate_, nullptr, controls_);
        page.makeChildPage(frame);
        page.show();
        status_ = dynamic_cast<CKXGrid*>(page.control(kIdLeverageStatusGrid));
        course_ = dynamic_cast<CKXGrid*>(page.control(kIdLeverageCourseGrid));
        ratio_ = dynamic_cast<CKXGrid*>(page.control(kIdLeverageRatioGrid));
        courses_ = dynamic_cast<QComboBox*>(page.control(kIdLeverageCourse));
        alerts_ = dynamic_cast<QComboBox*>(page.control(kIdLeverageAlert));
        cuts_ = dynamic_cast<QComboBox*>(page.control(kIdLeverageLossCut));
        if (!status_ || !course_ || !ratio_ || !courses_ || !alerts_ || !cuts_)
            return false;
        Cells(*status_, 2, 4,
              {{0, 0, "有効比率"},
               {0, 2, "有効証拠金"},
               {1, 0, "アラート基準額"},
               {1, 2, "ロスカット基準額"}});
        Cells(*course_, 4, 2,
              {{0, 0, "レバレッジコース"},
               {1, 0, "アラート基準"},
               {2, 0, "ロスカット基準"},
               {3, 0, "有効比率"}});
        Cells(*ratio_, 2, 5,
              {{0, 1, "最大25倍コース"},
               {0, 2, "最大10倍コース"},
               {0, 3, "最大5倍コース"},
               {0, 4, "最大2倍コース"},
               {1, 0, "有効比率"}});

        replies = 0;
        kxl::ErrorInfo error;
        const auto margin =
            request(MakeSetupRequest("reference/GetAccountMargin"), &error, true, false);
        if (!margin)
            return false;
        CShokokinJyokyoData money;
        CPositionMargin::onReplyMarginInfo(margin, money);
        status_->core().setValue(0, 1, money.netAssetRatio + "%");
        status_->core().setValue(0, 3, GetCommaString(money.effectiveMargin));
        const auto account =
            request(MakeSetupRequest("account/GetAccountInfo"), &error, true, false);
        if (!account || SetupField(*account, "marginGroupId").empty())
            return false;
        asyncRequest(MakeSetupRequest("account/GetLeverageCourseList"), this, nullptr, true);
        asyncRequest(MakeSetupRequest("account/GetLosscutAlertBaseList"), this, nullptr, true);
        const bool ok = PumpUntil([this] { return replies == 2; }, 5000) && courses_->count() > 0 &&
                        cuts_->count() > 0 && !ratio_->core().value(1, 1).empty();
        status_ = course_ = ratio_ = nullptr;
        courses_ = alerts_ = cuts_ = nullptr;
        return ok;
    }

    int replies = 0;
    std::vector<std::string> listTexts;  // the page list's entries, as the settings dialog has them
    std::string pageText;                // the page's entry in it

private:
    struct Label {
        int32_t row, col;
        const char* text;
    };
    static void Cells(CKXGrid& grid, int32_t rows, int32_t cols,
                      std::initializer_list<Label> labels) {
        grid.core().setRowCount(rows);
        grid.core().setColCount(cols);
        for (const Label& label : labels)
            grid.core().setValue(label.row, label.col, label.text);
    }
    void ShowCourses(const kxl::RecordData& reply) {
        int32_t column = 1;
        ForEachSetupRecord(reply, "marginGroupList", [&](const kxl::RecordData& record) {
            const std::string id = SetupField(record, "marginGroupId");
            if (id == "MARGIN01" || id == "MARGIN06")
                return;
            const std::string ratio = SetupField(record, "netAssetRatio") + "%";
            courses_->addItem(QString::fromStdString(SetupField(record, "marginGroupName")));
            if (SetupField(record, "isSelected") == "1") {
                courses_->setCurrentIndex(courses_->count() - 1);
                course_->core().setValue(3, 1, ratio);
            }
            if (column < 5)
                ratio_->core().setValue(1, column++, ratio);
        });
    }
    void ShowBases(const kxl::RecordData& reply) {
        const auto fill = [&](const char* list, const char* prefix, QComboBox& combo,
                              int32_t statusCol) {
            const std::string name = std::string(prefix) + "BaseName";
            ForEachSetupRecord(reply, list, [&](const kxl::RecordData& record) {
                combo.addItem(QString::fromStdString(SetupField(record, name)));
                if (SetupField(record, std::string(prefix) + "Selected") == "1") {
                    combo.setCurrentIndex(combo.count() - 1);
                    status_->core().setValue(
                        1, statusCol,
                        GetCommaString(SetupField(record, std::string(prefix) + "Line")));
                }
            });
        };
        fill("marginCallBaseList", "marginCall", *alerts_, 1);
        fill("marginCutBaseList", "marginCut", *cuts_, 3);
    }

    platform::MessageWindow window_;
    platform::ui::DialogTemplate dialogTemplate_ = MainSetupTemplate();
    platform::ui::DialogTemplate pageTemplate_ = LeverageTemplate();
    platform::ui::ControlFactory controls_ = kxbench::BareTemplateControls();
    CKXGrid* status_ = nullptr;
    CKXGrid* course_ = nullptr;
    CKXGrid* ratio_ = nullptr;
    QComboBox* courses_ = nullptr;
    QComboBox* alerts_ = nullptr;
    QComboBox* cuts_ = nullptr;
};

using OpenFn = int (*)(int);
OpenFn open = nullptr;
FilledRunner* runner = nullptr;
BarePage* bare = nullptr;

bool OursOnce() {
    const int before = runner->filled;
    open(kLeverageCommand);
    return runner->filled == before + 1;
}

bool ReferenceOnce() {
    return bare->Once();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    kxtest::ProgramOnBroker program;

    FilledRunner filledRunner;
    platform::ui::ScopedModalRunner useRunner(filledRunner);
    runner = &filledRunner;
    BarePage bridge;
    bare = &bridge;
    void* library = dlopen(KX_MAINSETUP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        kxtest::BenchFail(std::string("the settings library did not load: ") + dlerror());
    open = reinterpret_cast<OpenFn>(dlsym(library, "OpenMainSetup"));
    if (open == nullptr)
        kxtest::BenchFail("the settings library has no OpenMainSetup");
    if (!OursOnce() || filledRunner.listTexts.empty())
        kxtest::BenchFail("warm-up failed: the page or its page list did not open");
    bridge.listTexts = filledRunner.listTexts;
    bridge.pageText = filledRunner.pageText;
    for (int i = 0; i < 3; ++i) {
        if (!OursOnce() || !ReferenceOnce())
            kxtest::BenchFail("warm-up failed: the page or the requests did not complete");
    }
    bool failed = false;
    const auto cycles = [&failed](bool (*once)()) { return CpuCycles(kCycles, failed, once); };
    kxbench::Rounds rounds("process CPU time per leverage page filled", "ms", 1e3);
    rounds.add("leverage page", cycles(&OursOnce));
    rounds.add("bare page", cycles(&ReferenceOnce));
    rounds.run(7);
    if (failed)
        kxtest::BenchFail("a cycle failed");
    program.failOnBoxes();
    rounds.print();
    rounds.printRatio("leverage page", "bare page", "(goal <= 1.2)");
    return 0;
}
