// The leverage and loss-cut alert page as the program opens it: libKXMainSetup.so loaded by
// name and OpenMainSetup called with the leverage command (6011); the modal run waits until the
// page's three grids are filled (the margin refresh and the account request are synchronous,
// the course list and the base lists come asynchronously) and cancels the dialog. The reference
// is a bare bridge object sending the same four requests to the same broker: two synchronous,
// two asynchronous, waited for in the same event loop. What is left between the two is the
// dialog's and the page's own work (templates, grids, combos, reply parsing). Before each cycle,
// untimed, both sides wait until the bridge paces none of the four paths any more (one request
// of a path per 600 ms), so no request of a cycle waits for its turn; the cycle is then timed by
// the process's CPU time, which leaves the broker's reply time out of both. Round by round in
// one process after a warm-up of each; prints min, median and max per cycle and the ratio of the
// medians (ours over the reference).

#include <dlfcn.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Rounds.h"
#include "kxtest/ProgramOnBroker.h"
#include "kxtest/WindowInput.h"
#include "pages/CLeverageDlg.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOps.h"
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

// The page's control of the id inside the dialog.
template <class T>
T* PageControl(QDialog& dialog, int32_t id) {
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if (platform::ui::ControlIdOf(child) == id)
            return dynamic_cast<T*>(child);
    return nullptr;
}

// Each modal run: waits until the page's grids are filled, then ends the dialog.
class FilledRunner final : public platform::ui::ModalRunner {
public:
    int32_t run(QDialog& dialog) override {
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
};

// The reference: the same four requests through a bridge object of its own.
class BareBridge final : public CVodavoZeverWnd {
public:
    BareBridge() : window_([](platform::Message&) { return platform::MessageResult(0); }) {
        SetRequesterWindow(window_.handle());
    }
    platform::WindowHandle GetOwnWindowHandle() const override { return window_.handle(); }
    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override {
        CVodavoZeverWnd::onReply(reply, request, user);
        replies += reply ? 1 : 0;
    }
    bool Once() {
        replies = 0;
        kxl::ErrorInfo error;
        if (!request(MakeSetupRequest("reference/GetAccountMargin"), &error, true, false))
            return false;
        if (!request(MakeSetupRequest("account/GetAccountInfo"), &error, true, false))
            return false;
        asyncRequest(MakeSetupRequest("account/GetLeverageCourseList"), this, nullptr, true);
        asyncRequest(MakeSetupRequest("account/GetLosscutAlertBaseList"), this, nullptr, true);
        return PumpUntil([this] { return replies == 2; }, 5000);
    }
    int replies = 0;

private:
    platform::MessageWindow window_;
};

using OpenFn = int (*)(int);
OpenFn open = nullptr;
FilledRunner* runner = nullptr;
BareBridge* bare = nullptr;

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
    BareBridge bridge;
    bare = &bridge;
    void* library = dlopen(KX_MAINSETUP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        kxtest::BenchFail(std::string("the settings library did not load: ") + dlerror());
    open = reinterpret_cast<OpenFn>(dlsym(library, "OpenMainSetup"));
    if (open == nullptr)
        kxtest::BenchFail("the settings library has no OpenMainSetup");
    for (int i = 0; i < 3; ++i) {
        if (!OursOnce() || !ReferenceOnce())
            kxtest::BenchFail("warm-up failed: the page or the requests did not complete");
    }
    bool failed = false;
    const auto cycles = [&failed](bool (*once)()) { return CpuCycles(kCycles, failed, once); };
    kxbench::Rounds rounds("process CPU time per leverage page filled", "ms", 1e3);
    rounds.add("leverage page", cycles(&OursOnce));
    rounds.add("bare bridge requests", cycles(&ReferenceOnce));
    rounds.run(7);
    if (failed)
        kxtest::BenchFail("a cycle failed");
    program.failOnBoxes();
    rounds.print();
    rounds.printRatio("leverage page", "bare bridge requests", "(goal <= 1.2)");
    return 0;
}
