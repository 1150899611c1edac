#pragma once
// Modal dialog windows that host a screen form instead of a child frame (dialog screens).
//
// Before it is shown the dialog loads the screen's library through the screen loader, lets it
// create the form inside the dialog, hands the form its parameter, marks it as hosted by a dialog
// whose opener frame is the dialog's parent, runs the form's first update, and sizes and places
// itself by its mode (KXDialogMode, KXScreenMessages.h):
//   0  next to the reference window (below it, or above when it would leave the desktop; right-
//      aligned when it would leave the right edge), or at x, y;
//   1  as 0, without caption; it closes itself when it loses activation;
//   2  centred on its parent;
//   3  centred on its parent and kept inside the work area.
// A library that is missing or does not load is reported to the user and leaves the dialog empty.
// The library stays loaded; the form dies with the dialog.
//
// The form talks to the dialog with kCloseDialogMessage (wParam flag, lParam value): value 1 ends
// the dialog with OK, 2 with Cancel; any other value is reported to the opener as
// kCloseDialogMessage (screen number, value), and ends the dialog (Cancel) only with flag 1. The
// value is kept as the dialog's result (GetResult, 2 until the form reports one). A form in the
// dialog may open dialog screens of its own (kOpenDialogMessage): they get this dialog as parent.
// Whoever runs a dialog screen modally reports the final result to the opener afterwards
// (RunDialogScreen does).
//
// UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "KXCommonLib/screens/KXScreenMessages.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TemplateDialog.h"

class CKXFormView;
struct tagMENU_INFO;
namespace platform::ui {
class MessageWindowBinding;
}

#pragma GCC visibility push(default)

// The dialog template ids of the two dialog windows (empty templates of the framework's own).
inline constexpr int32_t kDialogWndTemplateId = 101;
inline constexpr int32_t kDialogWndExTemplateId = 7001;

class CKXDialogWnd : public platform::ui::TemplateDialog {
public:
    // What a dialog screen is opened with.
    struct Params {
        std::string screenNo;
        std::string moduleName;  // the library, as the menu definition names it
        std::string title;
        platform::WindowHandle opener = 0;  // receives the close notices
        int32_t mode = kDialogCentred;
        QPointer<QWidget> reference;
        std::string parameter;
        int32_t x = -1;  // -1, -1: next to the reference window
        int32_t y = -1;
    };

    CKXDialogWnd(QWidget* parent, Params params);
    ~CKXDialogWnd() override;

    platform::WindowHandle handle() const;
    const Params& params() const { return m_params; }
    CKXFormView* GetForm() const;
    // The value the form last reported; 2 (Cancel) until then.
    int32_t GetResult() const { return m_nResult; }
    // 0 until first activated, 1 active, 2 closing (mode 1).
    int32_t GetCloseState() const { return m_nCloseState; }

    // Activation changes of the window (mode 1 closes itself on the first deactivation after an
    // activation). Called from the window's activation events; tests call it directly.
    void OnNcActivate(bool active);

    virtual platform::MessageResult WindowProc(platform::Message& message);

protected:
    CKXDialogWnd(QWidget* parent, Params params, int32_t templateId);

    void onInitDialog() override;
    void changeEvent(QEvent* event) override;

    // Step 4 of the set-up: the dialog's size for the form's size (the window system adds the
    // caption and frame of a captioned dialog).
    virtual void ApplyFrameStyle();
    // Where a mode 0 or 1 dialog of the size goes for given x, y.
    virtual platform::ui::Point PlaceAtPoint(platform::ui::Point point,
                                             platform::ui::Size size) const;
    virtual bool KeepCentredInWorkArea() const { return true; }

private:
    void LoadScreen();
    void PlaceDialog(platform::ui::Size size);
    void OnCloseDialogMessage(int32_t flag, int32_t value);

    Params m_params;
    std::unique_ptr<platform::ui::MessageWindowBinding> m_binding;
    int32_t m_nResult = 2;
    QPointer<CKXFormView> m_pForm;
    int32_t m_nCloseState = 0;
};

// The variant for screens that may be sized: mode 1 is a plain bordered pop-up, a given x, y is
// kept inside the work area, and the form follows the dialog's size.
class CKXDialogWndEx : public CKXDialogWnd {
public:
    CKXDialogWndEx(QWidget* parent, Params params);

protected:
    void ApplyFrameStyle() override;
    platform::ui::Point PlaceAtPoint(platform::ui::Point point,
                                     platform::ui::Size size) const override;
    bool KeepCentredInWorkArea() const override { return false; }
    void resizeEvent(QResizeEvent* event) override;
};

// Where a dialog of the size goes next to the reference window (screen rectangle): below it,
// above it when it would cross the desktop's bottom, right-aligned with it when it would cross
// the desktop's right edge; never above 0.
platform::ui::Point PlaceNextToReference(const platform::ui::Rect& reference,
                                         platform::ui::Size size,
                                         const platform::ui::Rect& desktop);
// A given point kept inside the work area: moved up by the height when the dialog would cross
// the bottom, left by the width when it would cross the right edge; never above 0.
platform::ui::Point KeepPointInWorkArea(platform::ui::Point point, platform::ui::Size size,
                                        const platform::ui::Rect& workArea);

enum class DialogWindowKind {
    ByMenuRecord,  // CKXDialogWndEx, or CKXDialogWnd for a screen of fixed size
    Plain,         // always CKXDialogWnd
};

// Opens the menu record's screen as a modal dialog with parent and the request's opener, mode,
// reference, position and parameter; the dialog is destroyed after the modal run, and then the
// opener is sent kCloseDialogMessage (the record's number, the dialog's result). Returns the
// dialog's result; 0, with nothing opened, when the record is null.
int32_t RunDialogScreen(QWidget* parent, const tagMENU_INFO* menu, const KXOpenDialogInfo& request,
                        DialogWindowKind kind);

#pragma GCC visibility pop
