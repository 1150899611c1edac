/*
 * Opens a screen's window by number and turns what the user, a script or a test does with it into
 * an integer answer. The process's windows and the test-controlled ones both build their dialog
 * from the handed items and a context read from the sources at that moment, then run it modally;
 * they differ in who ends it. Under test control a replaced modal runner shows the dialog, prints
 * it and blocks in a nested event loop until an answer or the end of input arrives. Where no
 * window or no answer is to be had, the result is kNotConfirmed.
 */
#include "app/AddinWindows.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QTimer>
#include <QWindow>

#include "dialogs/ScreenDialog.h"
#include "platform/ui/Dialog.h"

namespace rss {

namespace {

// Calling an empty std::function throws, so each source is tested first; without them the window
// gets no master data and netting off.
dialogs::WindowContext ContextOf(const WindowSources& sources) {
    dialogs::WindowContext context;
    context.master = sources.master ? sources.master() : nullptr;
    context.autoNetting = sources.autoNetting ? sources.autoNetting() : false;
    return context;
}

// Runs a window by handing it to present, which shows it and ends it.
class PresentingRunner final : public platform::ui::ModalRunner {
public:
    explicit PresentingRunner(std::function<void(QDialog&)> present)
        : present_(std::move(present)) {}
    // The dialog's own result only satisfies the runner's interface: OpenScreenDialog discards
    // what runModal returns and reads answer() instead.
    int32_t run(QDialog& dialog) override {
        present_(dialog);
        return dialog.result();
    }

private:
    std::function<void(QDialog&)> present_;
};

}  // namespace

int NoAddinWindows::OpenScreenDialog(const std::string&, const ScreenLinkItems&) {
    return kNotConfirmed;
}

int DialogWindows::OpenScreenDialog(const std::string& screen, const ScreenLinkItems& items) {
    std::unique_ptr<dialogs::ScreenDialog> dialog =
        dialogs::MakeScreenDialog(screen, items, ContextOf(sources_));
    if (!dialog) {
        return kNotConfirmed;
    }
    // A top-level window of its own over Calc (another process's window): transient for Calc's
    // frame where Calc reports it on X11, raised once shown, and modal for this process only, so
    // Calc goes on calculating.
    dialog->setWindowModality(Qt::ApplicationModal);
    // Declared after dialog, this wrapper would be destroyed before it; the explicit reset at the
    // end turns that order round.
    std::unique_ptr<QWindow> calcFrame;
    const uint64_t frame = sources_.calcFrame ? sources_.calcFrame() : 0;
    // The number is an X11 window id, which Qt can wrap only when it runs on its xcb platform.
    if (frame != 0 && QGuiApplication::platformName() == QLatin1String("xcb")) {
        calcFrame.reset(QWindow::fromWinId(static_cast<WId>(frame)));
        dialog->winId();  // makes the dialog's native window
        if (calcFrame && dialog->windowHandle() != nullptr) {
            dialog->windowHandle()->setTransientParent(calcFrame.get());
        }
    }
    dialogs::ScreenDialog* shown = dialog.get();
    // The zero timer fires once runModal's event loop turns, when the dialog is on screen and can
    // be raised. With the dialog as its context object, the call is cancelled if the dialog goes
    // first.
    QTimer::singleShot(0, shown, [shown] {
        shown->raise();
        shown->activateWindow();
    });
    dialog->runModal();
    const int answer = dialog->answer();
    dialog.reset();  // before the foreign frame it stood over
    return answer;
}

int ScriptedAddinWindows::OpenScreenDialog(const std::string& screen,
                                           const ScreenLinkItems& handed) {
    // Recorded before the script is consulted, so openings beyond its end are seen too: with
    // answers {1}, two openings return 1 and then 2, and both are listed.
    opened.push_back(screen);
    items.push_back(handed);
    if (answers.empty()) {
        return kNotConfirmed;
    }
    const int result = answers.front();
    answers.pop_front();
    return result;
}

int TestControlWindows::OpenScreenDialog(const std::string& screen, const ScreenLinkItems& items) {
    std::unique_ptr<dialogs::ScreenDialog> dialog =
        dialogs::MakeScreenDialog(screen, items, ContextOf(sources_));
    if (!dialog) {
        print_("window " + screen);
        return kNotConfirmed;
    }
    PresentingRunner runner([this](QDialog& shown) {
        auto& window = static_cast<dialogs::ScreenDialog&>(shown);
        window.show();
        if (!pictures_.empty()) {
            // The counter runs across screens: 2008 followed by 2099 saves addin-window-2008-1.png
            // and addin-window-2099-2.png.
            window.grab().save(QString::fromStdString(pictures_ + "/addin-window-" +
                                                      std::to_string(window.screen()) + "-" +
                                                      std::to_string(++pictured_) + ".png"));
        }
        const int answer =
            waitFor("window " + std::to_string(window.screen()) + " " + window.describe());
        // Pressing before the runner returns is what gives dialog->answer() its value below.
        window.press(answer);
    });
    platform::ui::ScopedModalRunner scoped(runner);
    dialog->runModal();
    return dialog->answer();
}

void TestControlWindows::FunctionInput() {
    if (chooser_) {
        chooser_();
        return;
    }
    waitFor("window FunctionInput");
}

int TestControlWindows::waitFor(const std::string& what) {
    print_(what);
    if (ended_ || waiting_) {
        return kNotConfirmed;  // no test to answer, or one window already waits for it
    }
    QEventLoop loop;
    int result = kNotConfirmed;
    // The callback refers to this call's locals, so it must be cleared before the function
    // returns.
    waiting_ = [&](int answer) {
        result = answer;
        loop.quit();
    };
    loop.exec();
    waiting_ = nullptr;
    return result;
}

bool TestControlWindows::answer(int result) {
    if (!waiting_) {
        return false;
    }
    waiting_(result);
    return true;
}

void TestControlWindows::inputEnded() {
    // Set before the waiting window is released, so a window opened as a consequence finds the
    // flag and does not wait.
    ended_ = true;
    if (waiting_) {
        waiting_(kNotConfirmed);
    }
}

}  // namespace rss
