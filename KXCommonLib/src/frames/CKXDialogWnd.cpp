/*
 * Runs a loaded screen as a modal dialog and tells the window that asked for it how it ended.
 * RunDialogScreen picks the dialog class and blocks in runModal, while onInitDialog loads the
 * form, sends it its initial update, fits it to the font and places the dialog. Messages reach
 * WindowProc through the binding made in the constructor; a close request stores the result there
 * and may end the run. The Ex class has its own frame style, placing at a point and resize
 * handling, so that its form follows the window's size.
 */
#include "KXCommonLib/frames/CKXDialogWnd.h"

#include <QEvent>
#include <QIcon>
#include <QResizeEvent>
#include <algorithm>

#include "KXCommonLib/controls/CKXBaseTabCtrl.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/ProductWindowIcon.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/menus/MenuRecord.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "KXCommonLib/theme/FontManager.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/MdiGeometry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

namespace {

platform::ui::DialogTemplate EmptyTemplate(int32_t id) {
    platform::ui::DialogTemplate dialogTemplate;
    dialogTemplate.id = id;
    return dialogTemplate;
}

platform::ui::Point CentreOn(const platform::ui::Rect& area, platform::ui::Size size) {
    return {area.left + (area.width() - size.cx) / 2, area.top + (area.height() - size.cy) / 2};
}

// The max is applied last, so the left and top edges win when the window is larger than the area:
// 800 wide in an area from 0 to 600 gives at most -200 from the min, then 0.
platform::ui::Point ClampInto(platform::ui::Point point, platform::ui::Size size,
                              const platform::ui::Rect& area) {
    point.x = std::max(area.left, std::min(point.x, area.right - size.cx));
    point.y = std::max(area.top, std::min(point.y, area.bottom - size.cy));
    return point;
}

}  // namespace

// Opens below the reference with the left edges in line, above it when the bottom does not fit,
// and with the right edges in line when the right side does not fit. For a reference from 900 to
// 940, a height of 200 and a desktop bottom of 1080, 940 + 200 is past the edge, so the top
// becomes 900 - 200 = 700.
platform::ui::Point PlaceNextToReference(const platform::ui::Rect& reference,
                                         platform::ui::Size size,
                                         const platform::ui::Rect& desktop) {
    platform::ui::Point point{reference.left, reference.bottom};
    if (point.y + size.cy > desktop.bottom)
        point.y = reference.top - size.cy;
    if (point.x + size.cx > desktop.right)
        point.x = reference.right - size.cx;
    // With too little room above as well, the top stops at 0 and the window may cover the
    // reference.
    point.y = std::max(point.y, 0);
    return point;
}

// Flips the window to the other side of the point instead of sliding it along the edge. At x =
// 1800 with a width of 300 and a right edge of 1920, 2100 is too far, so x becomes 1500.
platform::ui::Point KeepPointInWorkArea(platform::ui::Point point, platform::ui::Size size,
                                        const platform::ui::Rect& workArea) {
    if (point.y + size.cy > workArea.bottom)
        point.y -= size.cy;
    if (point.x + size.cx > workArea.right)
        point.x -= size.cx;
    point.y = std::max(point.y, 0);
    return point;
}

CKXDialogWnd::CKXDialogWnd(QWidget* parent, Params params)
    : CKXDialogWnd(parent, std::move(params), kDialogWndTemplateId) {}

CKXDialogWnd::CKXDialogWnd(QWidget* parent, Params params, int32_t templateId)
    : platform::ui::TemplateDialog(EmptyTemplate(templateId), parent), m_params(std::move(params)) {
    m_binding = std::make_unique<platform::ui::MessageWindowBinding>(
        this, [this](platform::Message& message) { return WindowProc(message); });
}

CKXDialogWnd::~CKXDialogWnd() {
    // The form is a child widget and is deleted by the base class only after this body, so it
    // still exists when it is told.
    if (m_pForm)
        m_pForm->OnDestroy();
}

CKXFormView* CKXDialogWnd::GetForm() const {
    return m_pForm;
}

platform::WindowHandle CKXDialogWnd::handle() const {
    return m_binding->handle();
}

void CKXDialogWnd::onInitDialog() {
    setWindowTitle(QString::fromStdString(m_params.title));
    LoadScreen();
    // LoadScreen has already shown the failure if there was a text for it; everything below needs
    // a form.
    if (!m_pForm)
        return;
    if (const QIcon icon = ProductWindowIcon(); !icon.isNull())
        setWindowIcon(icon);
    // Parameter and host are set before the initial update so that the form's handler can use
    // them. The message is sent, not posted, so the handler has finished before font and size are
    // settled below.
    m_pForm->SetScreenParameter(m_params.parameter);
    m_pForm->SetDialogHost(parentWidget());
    platform::SendWindowMessage(m_pForm->GetSafeHwnd(), kInitialUpdateMessage, 0, 0);

    // A form that did not take the program's font itself is laid out for it as an open screen
    // is when the font changes: its controls take the font and the ratio, not only the dialog.
    if (m_pForm->GetFontEntry() != FontManager()->GetCurFontIndex())
        m_pForm->ChangeFont(FontManager()->GetCurFontIndex(), false);
    // A design of 400 x 300 at a ratio of 1.25 becomes 500 x 375; the casts drop any fraction.
    const double ratio = FontManager()->GetFontRate(-1);
    const platform::ui::Rect& design = m_pForm->GetDesignRect();
    m_pForm->move(0, 0);
    platform::ui::ResizeWindow(m_pForm, {static_cast<int32_t>(design.width() * ratio),
                                         static_cast<int32_t>(design.height() * ratio)});
    ApplyFrameStyle();
    // Placed last, because centring and flipping need the size that ApplyFrameStyle settled.
    PlaceDialog({width(), height()});
}

// On failure m_pForm stays null, and an empty user message means no box is shown. The box belongs
// to the parent, as this dialog has not been placed yet.
void CKXDialogWnd::LoadScreen() {
    ScreenLoadResult loaded =
        ScreenLoader::Instance().CreateScreen(m_params.moduleName, static_cast<QWidget*>(this), "");
    if (!loaded.ok()) {
        const std::string message = loaded.UserMessage();
        if (!message.empty()) {
            platform::ui::ShowMessageBox(parentWidget(), message, std::string(),
                                         platform::ui::kMessageBoxOk);
        }
        return;
    }
    m_pForm = static_cast<CKXFormView*>(loaded.screen.form());
    // The form dies with this dialog; its library stays loaded.
    loaded.screen.Release();
}

// Fixes the dialog to the form's size. With a border of 1, a popup form of 200 x 100 sits at (1,
// 1) in a dialog of 202 x 102.
void CKXDialogWnd::ApplyFrameStyle() {
    QSize size = m_pForm->size();
    if (m_params.mode == kDialogPopup) {
        // Without a caption: one thin frame around the form.
        const int32_t frame = platform::ui::kSystemMetrics.border;
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        m_pForm->move(frame, frame);
        size += QSize(2 * frame, 2 * frame);
    }
    setFixedSize(size);
}

platform::ui::Point CKXDialogWnd::PlaceAtPoint(platform::ui::Point point,
                                               platform::ui::Size /*size*/) const {
    return point;
}

// Starts from the centre of the parent, or of the work area without one, and lets the mode replace
// that point. A mode not listed stays centred.
void CKXDialogWnd::PlaceDialog(platform::ui::Size size) {
    QWidget* parent = parentWidget();
    const platform::ui::Rect parentRect =
        parent ? platform::ui::WindowRectOnScreen(parent) : platform::ui::WorkArea();
    platform::ui::Point point = CentreOn(parentRect, size);
    switch (m_params.mode) {
        case kDialogNextToReference:
        case kDialogPopup:
            // Only -1 in both coordinates means that no point was given; a single -1 counts as a
            // coordinate. With neither point nor reference the dialog stays centred.
            if (m_params.x == -1 && m_params.y == -1) {
                if (m_params.reference) {
                    point =
                        PlaceNextToReference(platform::ui::WindowRectOnScreen(m_params.reference),
                                             size, platform::ui::DesktopRect());
                }
            } else {
                point = PlaceAtPoint({m_params.x, m_params.y}, size);
            }
            break;
        case kDialogCentredInWorkArea:
            if (KeepCentredInWorkArea())
                point = ClampInto(point, size, platform::ui::WorkArea());
            break;
        default:
            break;
    }
    move(point.x, point.y);
}

void CKXDialogWnd::changeEvent(QEvent* event) {
    platform::ui::TemplateDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        OnNcActivate(isActiveWindow());
}

// The close state of a popup goes from 0 to 1 when it is first activated and from 1 to 2 when it
// then loses activation. A loss before the first activation does nothing, and state 2 is not left
// here, so the close message is posted once. Posting lets the activation change finish before the
// dialog is rejected.
void CKXDialogWnd::OnNcActivate(bool active) {
    if (m_params.mode != kDialogPopup)
        return;
    if (active) {
        if (m_nCloseState == 0)
            m_nCloseState = 1;
    } else if (m_nCloseState == 1) {
        m_nCloseState = 2;
        // A mode-1 dialog that lost activation closes itself.
        platform::PostWindowMessage(handle(), kCloseMessage, 0, 0);
    }
}

platform::MessageResult CKXDialogWnd::WindowProc(platform::Message& message) {
    switch (message.message) {
        case kCloseDialogMessage:
            OnCloseDialogMessage(static_cast<int32_t>(message.wParam),
                                 static_cast<int32_t>(message.lParam));
            return 1;
        case kOpenDialogMessage: {
            const auto* request = reinterpret_cast<const KXOpenDialogInfo*>(message.lParam);
            // RunDialogScreen returns after the nested dialog has closed and still reads the
            // opener from the request then, so the request must stay alive for the whole run.
            if (request) {
                RunDialogScreen(this, MenuManager()->GetMenuInfo(request->screenNo), *request,
                                DialogWindowKind::Plain);
            }
            return 0;
        }
        case kCloseMessage:
            reject();
            return 0;
        default:
            return 0;
    }
}

// OK and Cancel end the dialog at once, and the opener hears of them from RunDialogScreen. Any
// other value goes to the opener while the dialog is still up, and the dialog stays open unless
// flag is 1.
void CKXDialogWnd::OnCloseDialogMessage(int32_t flag, int32_t value) {
    m_nResult = value;
    if (value == platform::ui::kIdOkButton || value == platform::ui::kIdCancelButton) {
        endDialog(value);
        return;
    }
    // The screen number travels as a pointer into this dialog's own string, so the receiver must
    // use or copy it during the send.
    platform::SendWindowMessage(m_params.opener, kCloseDialogMessage,
                                reinterpret_cast<platform::WParam>(m_params.screenNo.c_str()),
                                value);
    if (flag == 1)
        endDialog(platform::ui::kIdCancelButton);
}

// --- CKXDialogWndEx -----------------------------------------------------------------------------

CKXDialogWndEx::CKXDialogWndEx(QWidget* parent, Params params)
    : CKXDialogWnd(parent, std::move(params), kDialogWndExTemplateId) {}

// Uses resize and not a fixed size, so the window can still change; resizeEvent then takes the
// form along.
void CKXDialogWndEx::ApplyFrameStyle() {
    if (params().mode == kDialogPopup)
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(GetForm()->size());
}

platform::ui::Point CKXDialogWndEx::PlaceAtPoint(platform::ui::Point point,
                                                 platform::ui::Size size) const {
    return KeepPointInWorkArea(point, size, platform::ui::WorkArea());
}

void CKXDialogWndEx::resizeEvent(QResizeEvent* event) {
    CKXDialogWnd::resizeEvent(event);
    // Resize events can arrive before the screen is loaded, when there is no form yet.
    if (CKXFormView* form = GetForm())
        form->resize(event->size());
}

// --- running a dialog screen --------------------------------------------------------------------

int32_t RunDialogScreen(QWidget* parent, const tagMENU_INFO* menu, const KXOpenDialogInfo& request,
                        DialogWindowKind kind) {
    // Without a menu record nothing opens and the opener gets no message.
    if (!menu)
        return 0;
    CKXDialogWnd::Params params;
    params.screenNo = menu->menuNo;
    params.moduleName = menu->moduleName;
    params.title = menu->windowTitle;
    params.opener = request.opener;
    params.mode = request.mode;
    params.reference = request.reference;
    params.parameter = request.parameter;
    params.x = request.x;
    params.y = request.y;

    std::unique_ptr<CKXDialogWnd> dialog;
    // Only a caller that goes by the menu record can get the resizable window, and only when the
    // record's sizing is not "0".
    if (kind == DialogWindowKind::ByMenuRecord && menu->sizing != "0")
        dialog = std::make_unique<CKXDialogWndEx>(parent, std::move(params));
    else
        dialog = std::make_unique<CKXDialogWnd>(parent, std::move(params));
    dialog->runModal();
    const int32_t result = dialog->GetResult();
    // The dialog and its form are destroyed before the opener hears the result, so the opener acts
    // with the window already gone. The number is taken from the menu record, because params has
    // been moved into the dialog.
    dialog.reset();
    platform::SendWindowMessage(request.opener, kCloseDialogMessage,
                                reinterpret_cast<platform::WParam>(menu->menuNo.c_str()), result);
    return result;
}
