#pragma once
// Dialog screens as the framework runs them, for the tests of the confirmation and receipt
// libraries and of the screens that open them: the built libraries (KX_DIST_DIR/Screen) made the
// install's screen folder, a frame that runs each dialog screen its forms ask for through
// RunDialogScreen with the menu definition's record (as a child frame does), and an opener form
// that records what the dialogs answer it. The modal runs go through a scripted runner: each
// step gets the dialog shown with its form made and answers as a person would (clicks on its
// buttons), and the dialog's result is what the form reported. Header only; UI thread only.

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/CKXDialogWnd.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "kxtest/TestApp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

namespace kxtest {

// Makes the built screen libraries the screen folder of the install at appPath (the app path).
// The menu definition is loaded from that install (as the main program loads it at start-up)
// unless the process's menu manager, made once for the first install, has it already.
inline bool UseBuiltScreens(const std::string& appPath) {
    std::error_code ignored;
    std::filesystem::create_directory_symlink(std::string(KX_DIST_DIR) + "/Screen",
                                              appPath + "/Screen", ignored);
    // The shipped menu definition, unless the install has one of its own.
    std::filesystem::create_directories(appPath + "/Data", ignored);
    std::filesystem::copy_file(std::string(KX_DIST_DIR) + "/Data/Menu.dat",
                               appPath + "/Data/Menu.dat",
                               std::filesystem::copy_options::skip_existing, ignored);
    return !MenuManager()->GetMenuInfoAll().empty() || MenuManager()->LoadMenuFile() != 0;
}

// What a dialog screen did: its number, and each value it reported to the opener in order (the
// applied values at once, then the final result once the dialog has ended).
struct DialogAnswer {
    std::string screenNo;
    int32_t result = 0;
    friend bool operator==(const DialogAnswer&, const DialogAnswer&) = default;
};

// A frame that runs the dialog screens its forms open, each through the next scripted step.
class DialogScreenFrame : public QWidget {
public:
    using Step = std::function<void(CKXDialogWnd& dialog)>;

    DialogScreenFrame() { resize(700, 500); }

    // The next dialog run: the step gets the dialog shown, with its form made; without a step
    // the dialog ends as its frame's close box would end it.
    void Then(Step step) {
        runner_.then([step = std::move(step)](QDialog& dialog) {
            auto& screen = dynamic_cast<CKXDialogWnd&>(dialog);
            screen.show();
            PumpUntil([&] { return screen.isVisible(); }, 2000);
            step(screen);
            return screen.GetResult();
        });
    }
    // The numbers of the dialog screens run, in order.
    const std::vector<std::string>& Opened() const { return opened_; }

private:
    platform::ui::ScriptedModalRunner runner_;
    platform::ui::ScopedModalRunner useRunner_{runner_};
    std::vector<std::string> opened_;
    platform::ui::MessageWindowBinding binding_{
        this, [this](platform::Message& m) {
            if (m.message != kOpenDialogMessage)
                return platform::MessageResult(0);
            const auto* request = reinterpret_cast<const KXOpenDialogInfo*>(m.lParam);
            opened_.push_back(request->screenNo);
            RunDialogScreen(this, MenuManager()->GetMenuInfo(request->screenNo), *request,
                            DialogWindowKind::ByMenuRecord);
            return platform::MessageResult(0);
        }};
};

// An opener form in a frame: it records every value a dialog screen reports to it.
class RecordingOpener : public CKXFormView {
public:
    bool CreateIn(QWidget* frame) { return Create(frame, platform::ui::Rect{0, 0, 100, 100}); }
    void OnCloseDialog(const std::string& screenNo, int32_t result) override {
        answers.push_back({screenNo, result});
    }
    std::vector<DialogAnswer> answers;
};

// The first child of the dialog's form with the control id, as type T; null when none.
template <typename T>
T* DialogControl(CKXDialogWnd& dialog, int32_t id) {
    CKXFormView* form = dialog.GetForm();
    if (!form)
        return nullptr;
    for (QWidget* child : form->findChildren<QWidget*>()) {
        if (platform::ui::ControlIdOf(child) == id)
            return dynamic_cast<T*>(child);
    }
    return nullptr;
}

}  // namespace kxtest
