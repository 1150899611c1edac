/*
 * Base behaviour of a form shown inside a frame, a dialog or another form. Create binds the widget
 * to a message window, and WindowProc then turns the messages that arrive into calls of the On...
 * handlers. The design rectangle, the size ratio and the font entry are shared state: font changes
 * and shrinking derive the form's size from them and give the control manager the matching
 * reference rectangle, against which resizes are laid out. Colours are kept as theme indexes and
 * resolved again on a theme change. Requests, link data and dialogs go out with the form's address
 * or window handle.
 */
#include "KXCommonLib/forms/CKXFormView.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QTextCharFormat>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/msgbox/CKXMsgDlg.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "forms/FormFrameLink.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtColor.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/VodavoZever.h"

namespace {

constexpr const char* kTimeoutText = "最新の情報を取得できませんでした。";

// A drop list or a drop-down calendar is a window of its own, which takes no colours from its
// control: it gets the control's theme colours, and a calendar the program's Japanese texts.
void ApplyToPopup(QWidget& control, const QPalette& palette) {
    if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        combo->view()->setPalette(palette);
        return;
    }
    auto* date = qobject_cast<QDateTimeEdit*>(&control);
    if (date == nullptr || !date->calendarPopup())
        return;
    QCalendarWidget* calendar = date->calendarWidget();
    // Qt gives no calendar for a field whose display format has no date section, even with the
    // pop-up switched on.
    if (calendar == nullptr)
        return;
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    date->setLocale(japanese);
    calendar->setLocale(japanese);
    calendar->setPalette(palette);
    // The weekday row and the weekend days are drawn in the theme's text colour on its field.
    QTextCharFormat header;
    header.setForeground(palette.color(QPalette::Text));
    header.setBackground(palette.color(QPalette::Base));
    calendar->setHeaderTextFormat(header);
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        // Starting from the day's present format and replacing just the background keeps its other
        // attributes as the calendar has them.
        QTextCharFormat weekend = calendar->weekdayTextFormat(day);
        weekend.setBackground(palette.color(QPalette::Base));
        calendar->setWeekdayTextFormat(day, weekend);
    }
}

platform::ui::ColorRef ThemeColorOf(int32_t index, int32_t theme = -1) {
    return ThemeManager()->GetColor(index, theme);
}

// The standard controls (those without a message handle: combo boxes, edits, date fields) of
// the form among ids take the font of the entry as their Qt font, as a font change gives it them
// (CCtrlManager::ChangeFont).
void GiveStandardControlsTheFont(QWidget& form, const std::vector<int32_t>& ids, int32_t entry) {
    const platform::ui::Font* font = FontManager()->GetFontObject(entry);
    if (font == nullptr)
        return;
    const QFont& qtFont = platform::ui::ResolveFont(font->logical()).font;
    for (const int32_t id : ids) {
        QWidget* control = platform::ui::ChildWindowById(&form, id);
        // A control with a message handle of its own is skipped here; the control manager's font
        // change is what serves those.
        if (control == nullptr || platform::ui::HandleOfWidget(control) != 0)
            continue;
        control->setFont(qtFont);
        // A combo box has the closed height of its font, as a font change places it.
        if (qobject_cast<QComboBox*>(control) != nullptr)
            control->resize(control->width(), control->sizeHint().height());
    }
}

// The result lies between 0 and 65535 and is never negative. With HighWord it unpacks two numbers
// from one parameter: 0x00030005 gives 5 here and 3 there.
int32_t LowWord(platform::WParam value) {
    return static_cast<int32_t>(value & 0xFFFF);
}
int32_t HighWord(platform::WParam value) {
    return static_cast<int32_t>((value >> 16) & 0xFFFF);
}

}  // namespace

CKXFormView::CKXFormView() = default;

CKXFormView::~CKXFormView() {
    // OnDestroy sets the same flag, so the deregistration runs once whether the form is destroyed
    // by message, by deletion or by both in turn.
    if (!m_bDestroyed) {
        m_bDestroyed = true;
        // Named with its class because a destructor no longer reaches overrides of derived
        // classes; a derived form with more to release must do it in its own destructor.
        CKXFormView::RemoveVodavoZeverInfo();
    }
}

// Builds the controls first, as children of the still unbound form, and leaves binding, OnCreate
// and showing to the other overload. Code run from OnCreate can therefore already find the
// controls by their ids.
bool CKXFormView::Create(QWidget* parent, const platform::ui::DialogTemplate& dialogTemplate,
                         const platform::ui::ControlFactory& factory) {
    const platform::ui::Size size = dialogTemplate.clientSize();
    for (const platform::ui::DialogItem& item : dialogTemplate.items) {
        // The factory may return null for an item it does not build; that item is left out and the
        // rest of the form is still made.
        QWidget* control = factory.create(this, item);
        if (!control)
            continue;
        platform::ui::SetControlId(control, item.id);
        platform::ui::Rect rect = dialogTemplate.itemRect(item);
        // The template height has to be saved before the rectangle is cut to the closed height. An
        // item 100 high with a size hint of 22 becomes a box 22 high whose dropped height is 100.
        const int32_t dropped = rect.height();
        auto* combo = qobject_cast<QComboBox*>(control);
        // On screen a combo box keeps its closed height; the template's height is its list.
        if (combo)
            rect.bottom = rect.top + combo->sizeHint().height();
        control->setGeometry(platform::ui::QRectOf(rect));
        if (combo)
            platform::ui::SetDroppedHeight(combo, dropped);
        // An explicit hide survives the show of the form at the end of Create, so an item with the
        // hidden style stays hidden until something shows it.
        control->setVisible((item.style & platform::ui::kStyleHidden) == 0);
    }
    return Create(parent, platform::ui::Rect{0, 0, size.cx, size.cy});
}

void CKXFormView::AddCaptionedControls(platform::ui::ControlFactory& factory) {
    using platform::ui::ControlKind;
    using platform::ui::DialogItem;
    // Replaces the factory's creators for static texts and push buttons, so this must run before
    // the factory is handed to Create. The parent passed in owns the new widget.
    factory.setKindCreator(ControlKind::Static, [](QWidget* p, const DialogItem& item) -> QWidget* {
        auto* label = new CKXStatic(p);
        label->SetWindowText(item.text);
        return label;
    });
    factory.setKindCreator(ControlKind::PushButton,
                           [](QWidget* p, const DialogItem& item) -> QWidget* {
                               auto* button = new CKXButton(p);
                               button->SetWindowText(item.text);
                               return button;
                           });
}

bool CKXFormView::Create(QWidget* parent, const platform::ui::Rect& designRect) {
    // A form is bound once. A repeated call returns false and leaves parent, design rectangle and
    // handle as they are.
    if (m_binding)
        return false;
    setParent(parent);
    m_rcDesign = designRect;
    setGeometry(platform::ui::QRectOf(designRect));
    // The binding comes before OnCreate so that GetSafeHwnd already returns the handle there, and
    // after setParent because OnCreate records the parent widget. Showing comes last, when the
    // background colour is known.
    m_binding = std::make_unique<platform::ui::MessageWindowBinding>(
        this, [this](platform::Message& message) { return WindowProc(message); });
    OnCreate();
    show();
    return true;
}

// Fractions are cut off, not rounded: a design of 333 by 200 at the origin becomes 499 by 300 at
// ratio 1.5.
platform::ui::Size CKXFormView::ScaledDesignSize() const {
    return {static_cast<int32_t>(m_rcDesign.width() * m_dSizeRatio) - m_rcDesign.left,
            static_cast<int32_t>(m_rcDesign.height() * m_dSizeRatio) - m_rcDesign.top};
}

// A form laid out for another font size keeps its size ratio: the new design size at that ratio,
// and the controls tied to its edges laid out against it.
void CKXFormView::ShrinkDesignHeight(int32_t pixels) {
    // Clamped at the top edge, so taking off more than the height leaves a design height of 0 and
    // never a negative one.
    m_rcDesign.bottom = std::max(m_rcDesign.top, m_rcDesign.bottom - pixels);
    // Set before the window is resized, because the resize can run RecalcLayout at once and that
    // must already see the new reference. The width stays as it is on screen.
    m_ctrlManager.SetReferenceRect(ScaleDesignRect(m_rcDesign, m_dSizeRatio));
    platform::ui::ResizeWindow(this, {width(), ScaledDesignSize().cy});
}

void CKXFormView::ShrinkDesignWidth(int32_t pixels) {
    // The same steps as for the height, with the left edge as the limit and the present height
    // kept.
    m_rcDesign.right = std::max(m_rcDesign.left, m_rcDesign.right - pixels);
    m_ctrlManager.SetReferenceRect(ScaleDesignRect(m_rcDesign, m_dSizeRatio));
    platform::ui::ResizeWindow(this, {ScaledDesignSize().cx, height()});
}

void CKXFormView::OnCreate() {
    m_pParentWnd = parentWidget();
    // Ratio 1 is assumed here; ChangeFont later replaces this reference with the scaled rectangle.
    m_ctrlManager.SetReferenceRect(m_rcDesign);
    m_crBackground = ThemeColorOf(m_nBkColorIndex);
}

// Returns 0 until Create has made the binding. Subscriptions, link data and dialog requests pass
// this handle on, so they belong after Create.
platform::WindowHandle CKXFormView::GetSafeHwnd() const {
    return m_binding ? m_binding->handle() : 0;
}

QComboBox* CKXFormView::GetCurrencyCombo() const {
    return m_pCurrencyCombo;
}

void CKXFormView::SetBackgroundColorIndex(int32_t index) {
    // The index is kept beside the resolved colour because ChangeTheme has to look the colour up
    // again under the new theme.
    m_nBkColorIndex = index;
    m_crBackground = ThemeColorOf(index);
    update();
}

void CKXFormView::SetCurrencyCombo(QComboBox* combo) {
    // Cuts every connection from the old combo box to this form, so it no longer reports
    // selections. Setting the same box twice does not connect it twice either.
    if (m_pCurrencyCombo)
        QObject::disconnect(m_pCurrencyCombo, nullptr, this, nullptr);
    m_pCurrencyCombo = combo;
    if (combo) {
        // Qt emits activated for a choice made by the user and not for an index set by code, so
        // filling or presetting the box does not run the handler.
        QObject::connect(combo, &QComboBox::activated, this,
                         [this](int) { OnSelchangeCodeCombo(); });
    }
}

void CKXFormView::SetFocusControlInit(QWidget* control) {
    m_pFocusControlInit = control;
}

void CKXFormView::OnDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    RemoveVodavoZeverInfo();
}

// --- first update and teardown ----------------------------------------------------------------

void CKXFormView::OnInitialUpdate() {
    // The agent can be absent; the form then opens without being registered. RemoveVodavoZeverInfo
    // is the counterpart of this call.
    if (kxl::VodavoZever* agent = Agent())
        agent->addVodavoZeverListener(this);
    // The unscaled design size is used here; a font change brings in the ratio afterwards.
    const platform::ui::Size size{m_rcDesign.width(), m_rcDesign.height()};
    platform::ui::ResizeWindow(this, size);
    kxview::ResizeChildFrameClient(m_pParentWnd, size);
}

void CKXFormView::RemoveVodavoZeverInfo() {
    // Both the pending requests and the listener entry are tied to this object's address, so they
    // have to be dropped while the object still exists.
    cancelAsyncRequestsByHandler(this);
    if (kxl::VodavoZever* agent = Agent())
        agent->removeVodavoZeverListener(this);
}

// --- font and theme -----------------------------------------------------------------------------

void CKXFormView::ChangeFont(int32_t entry, bool scale) {
    // Nothing is done when the form is already laid out for this entry. ChangeFontForCtrl is the
    // way to reapply the present font to the controls regardless.
    if (entry == m_nFontEntry)
        return;
    CFontManager* fonts = FontManager();
    const int32_t baseHeight = fonts->GetDefaultFontTmHeight();
    const platform::ui::Font* font = fonts->GetFontObject(entry);
    double ratio = fonts->GetFontRate(-1);
    // The cast keeps the fraction: heights 15 and 12 give 1.25, where integer division would give
    // 1. Without scale, or without a usable base height, the font manager's own rate stands.
    if (scale && baseHeight > 0)
        ratio = static_cast<double>(fonts->GetFontTmHeight(entry)) / baseHeight;
    // An entry without a font has no height: laying the form out at ratio 0 would collapse it.
    if (!(ratio > 0.0))
        ratio = 1.0;
    // Must be stored before ScaledDesignSize is called below, since that method reads the member
    // and not the local value.
    m_dSizeRatio = ratio;
    // The value -1 is resolved to the current font's index, so a later call naming that index
    // finds the form already laid out and returns early.
    m_nFontEntry = entry == -1 ? fonts->GetCurFontIndex() : entry;

    const platform::ui::Size size = ScaledDesignSize();
    // While this is false, resizeEvent skips RecalcLayout. Otherwise the controls would be laid
    // out at the new size against the reference rectangle of the old ratio.
    m_bLayout = false;
    platform::ui::ResizeWindow(this, size);
    m_bLayout = true;
    kxview::ResizeChildFrameClient(m_pParentWnd, size);

    // The controls' rectangles become their design rectangles at the ratio, so the form they are
    // laid out against is the design rectangle at the ratio too: against the design size itself,
    // every control tied to the form's right or bottom edge would run past the form by the growth.
    m_ctrlManager.SetReferenceRect(ScaleDesignRect(m_rcDesign, ratio));
    m_ctrlManager.ChangeFont(ratio, font, scale ? m_nFontEntry : -1);
    kxview::KeepChildFrameNormalSize(m_pParentWnd, size);
}

void CKXFormView::ChangeTheme(int32_t theme) {
    // Comes before the standard controls are coloured, because those whose entry names no
    // background take this colour.
    m_crBackground = ThemeColorOf(m_nBkColorIndex, theme);
    m_ctrlManager.ChangeTheme(theme);
    ApplyStandardControlColors(theme);
    update();
}

void CKXFormView::ApplyStandardControlColors(int32_t theme) {
    for (QWidget* control : platform::ui::ChildWindows(this)) {
        // Entries are looked up by control id in the control manager, so they must be registered
        // there before this runs. A child without an entry is left alone.
        const auto colors = m_ctrlManager.GetCtrlColor(platform::ui::ControlIdOf(control));
        if (!colors)
            continue;
        // A disabled edit keeps the default colours, so it reads as disabled.
        if (qobject_cast<QLineEdit*>(control) && !control->isEnabled())
            continue;
        // An entry that names neither colour makes no brush and sets no text colour: the control
        // keeps its default look, as one without an entry does. (Read as black text on the
        // form's background, the product and filter combo boxes were unreadable in the black
        // theme.)
        if (colors->textIndex == -1 && colors->backgroundIndex == -1)
            continue;
        const QColor text = platform::ui::QColorOf(ThemeColorOf(colors->textIndex, theme));
        const QColor background = platform::ui::QColorOf(
            colors->backgroundIndex == -1 ? m_crBackground
                                          : ThemeColorOf(colors->backgroundIndex, theme));
        // Starts from the control's own palette so that the roles not set below keep their
        // colours.
        QPalette palette = control->palette();
        // Different kinds of control read different roles, so the text colour goes into three of
        // them and the background into three others.
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, text);
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, background);
        control->setPalette(palette);
        // Makes Qt fill the control's area with the window role before it draws, so the form does
        // not show through behind it.
        control->setAutoFillBackground(true);
        ApplyToPopup(*control, palette);
    }
}

void CKXFormView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Just the exposed part is filled, grown by one pixel on each side.
    painter.fillRect(event->rect().adjusted(-1, -1, 1, 1), platform::ui::QColorOf(m_crBackground));
}

void CKXFormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_bLayout)
        m_ctrlManager.RecalcLayout();
}

void CKXFormView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The form hands focus straight on, so a form with such a control does not keep the keyboard
    // itself.
    if (m_pFocusControlInit)
        m_pFocusControlInit->setFocus();
}

// --- messages -----------------------------------------------------------------------------------

platform::MessageResult CKXFormView::WindowProc(platform::Message& message) {
    switch (message.message) {
        case kInitialUpdateMessage:
            OnInitialUpdate();
            return 0;
        case kLinkDataMessage:
            // A non-zero lParam is a pointer value and selects the overload that takes it;
            // otherwise the event carries its text alone.
            if (message.lParam != 0)
                OnLinkDataEvent(MessageParamText(message.wParam),
                                reinterpret_cast<void*>(message.lParam));
            else
                OnLinkDataEvent(MessageParamText(message.wParam));
            return 0;
        case kCloseDialogMessage:
            OnCloseDialog(MessageParamText(message.wParam), static_cast<int32_t>(message.lParam));
            // The one message answered with 1; the others return 0, handled or not.
            return 1;
        case kGridClickedButtonMessage:
        case kGridClickedHeaderMessage:
        case kGridClickedSelectMessage:
        case kGridDoubleClickedMessage: {
            // The grid posts its own window handle; a grid gone before the message arrived is
            // not reported.
            QWidget* grid =
                platform::ui::WidgetOfHandle(static_cast<platform::WindowHandle>(message.lParam));
            if (grid == nullptr)
                return 0;
            // The row is in the low word and the column in the high word, for all four grid
            // messages alike.
            const int32_t row = LowWord(message.wParam);
            const int32_t col = HighWord(message.wParam);
            if (message.message == kGridClickedButtonMessage)
                OnGridClickedButtonRowCol(grid, row, col);
            else if (message.message == kGridClickedHeaderMessage)
                OnGridClickedHeader(grid, row, col);
            else if (message.message == kGridClickedSelectMessage)
                OnGridClickedSelectRowCol(grid, row, col);
            else
                OnGridDoubleClickedRowCol(grid, row, col);
            return 0;
        }
        case kGridEditKillFocusMessage:
            if (QWidget* grid = platform::ui::WidgetOfHandle(
                    static_cast<platform::WindowHandle>(message.lParam)))
                OnGridEditKillFocus(grid);
            return 0;
        case kCommandMessage: {
            const int32_t id = LowWord(message.wParam);
            if (id >= kFirstRClickMenuCommand && id <= kLastRClickMenuCommand) {
                // A form nested directly in another form passes the menu command to that parent.
                // With no parent, or one that is not a form, the cast yields null and this form
                // handles it.
                auto* parentForm = dynamic_cast<CKXFormView*>(m_pParentWnd.data());
                (parentForm ? parentForm : this)->OnRClickMenuEvent(std::string());
            }
            return 0;
        }
        default:
            return 0;
    }
}

void CKXFormView::OnSelchangeCodeCombo(const std::string& /*currencyPair*/) {}

// Reads the pair from the item's user data, not from its visible text, and passes it to the
// overload that derived forms can fill in. Without a combo box, or with nothing selected, the pair
// is empty.
void CKXFormView::OnSelchangeCodeCombo() {
    std::string pair;
    if (m_pCurrencyCombo)
        pair = m_pCurrencyCombo->currentData(Qt::UserRole).toString().toStdString();
    OnSelchangeCodeCombo(pair);
}

// --- screens and dialogs ------------------------------------------------------------------------

void CKXFormView::OpenScreen(const std::string& screenNo, const std::string& parameter) {
    // The message carries bare pointers into the caller's strings, so the receiver must copy what
    // it wants to keep after the call.
    platform::SendWindowMessage(GetMainFrame().window, kOpenScreenMessage,
                                reinterpret_cast<platform::WParam>(screenNo.c_str()),
                                reinterpret_cast<platform::LParam>(parameter.c_str()));
}

void CKXFormView::ActiveScreen(const std::string& screenNo, const std::string& parameter) {
    platform::SendWindowMessage(GetMainFrame().window, kActiveScreenMessage,
                                reinterpret_cast<platform::WParam>(screenNo.c_str()),
                                reinterpret_cast<platform::LParam>(parameter.c_str()));
}

void CKXFormView::OpenDialog(const std::string& screenNo, const std::string& parameter,
                             int32_t mode, QWidget* reference, platform::ui::Point point) {
    // A form nested in another form opens its dialogs through the outermost frame.
    QWidget* target = m_pParentWnd;
    while (auto* form = dynamic_cast<CKXFormView*>(target))
        target = form->GetParentWnd();
    if (!target)
        return;
    // Lives on this stack frame and is sent by address, so the receiver may use it during the call
    // and must not hold on to it.
    const KXOpenDialogInfo info = KXOpenDialogInfo::Make(GetSafeHwnd(), screenNo, parameter, mode,
                                                         reference, point.x, point.y);
    platform::SendWindowMessage(platform::ui::HandleOfWidget(target), kOpenDialogMessage, 0,
                                reinterpret_cast<platform::LParam>(&info));
}

void CKXFormView::OnOK() {
    // OK reports 1 and Cancel reports 2 through the same message. If the parent is a CKXFormView,
    // its WindowProc gives that number to OnCloseDialog as the second argument.
    OnApply(0, 1);
}

void CKXFormView::OnCancel() {
    OnApply(0, 2);
}

void CKXFormView::OnApply(int32_t flag, int32_t value) {
    platform::SendWindowMessage(platform::ui::HandleOfWidget(m_pParentWnd), kCloseDialogMessage,
                                static_cast<platform::WParam>(flag),
                                static_cast<platform::LParam>(value));
}

// --- link data ----------------------------------------------------------------------------------

void CKXFormView::SubscribeLinkItem(const std::string& key) {
    // The subscription is identified by key and handle together, so unsubscribing needs the same
    // key while the handle is still valid.
    DataLinkManager()->SubscribeLinkItem(key, GetSafeHwnd());
}

void CKXFormView::UnsubscribeLinkItem(const std::string& key) {
    DataLinkManager()->UnsubscribeLinkItem(key, GetSafeHwnd());
}

void CKXFormView::SetLinkDataItem(const std::string& key, const std::string& value,
                                  int32_t clearOnRead, int32_t fire) {
    DataLinkManager()->SetLinkDataItem(GetSafeHwnd(), key, value, clearOnRead, fire);
}

void CKXFormView::SetLinkDataItemPtr(const std::string& key, void* pointer, int32_t clearOnRead,
                                     int32_t fire) {
    DataLinkManager()->SetLinkDataItemPtr(GetSafeHwnd(), key, pointer, clearOnRead, fire);
}

void CKXFormView::FireLinkDataEvent(const std::string& key) {
    DataLinkManager()->FireLinkDataEvent(GetSafeHwnd(), key, nullptr);
}

bool CKXFormView::GetLinkDataItem(const std::string& key, std::string& value) {
    // The manager's number is reduced to found or not found; check the result before using the
    // value.
    return DataLinkManager()->GetLinkDataItem(key, value) != 0;
}

bool CKXFormView::GetLinkDataItemPtr(const std::string& key, void*& pointer) {
    return DataLinkManager()->GetLinkDataItemPtr(key, pointer) != 0;
}

CPriceInfo* CKXFormView::GetPriceInfo(const std::string& currencyPair) const {
    const CPriceInfoTable* table = GetMainFrame().priceTable;
    if (!table)
        return nullptr;
    // Looks the pair up exactly as given, without trimming. The result is null for an unknown pair
    // or a missing table; otherwise the table's smart pointer keeps ownership and the caller must
    // not delete it.
    const auto found = table->find(currencyPair);
    return found == table->end() ? nullptr : found->second.get();
}

// --- message boxes and time-outs ----------------------------------------------------------------

int32_t CKXFormView::KXMessageBox(QWidget* owner, const std::string& text,
                                  const std::string& caption, int32_t style) {
    // The program's own box is used when the owner is a desktop-mode child frame, or when this
    // form sits in a dialog whose opener is one.
    if (kxview::IsDesktopModeChildFrame(owner) ||
        (IsInDialog() && kxview::IsDesktopModeChildFrame(m_pOpenerFrame))) {
        return KXMessageBoxEx(owner, text, caption, style);
    }
    // The standard box centres itself on its owner inside the work area; the caption is for the
    // program's own box only (the standard one is titled as every standard box is).
    return platform::ui::ShowMessageBox(owner, text, std::string(), style);
}

void CKXFormView::onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                            void* user) {
    // The base class handles the timed-out request before the user is told, so its work does not
    // wait for the message box.
    CVodavoZeverWnd::onTimeout(request, user);
    ShowTimeoutText();
}

void CKXFormView::ShowTimeoutText() {
    // A form without a parent has no owner window to offer, so it goes directly to the standard
    // box.
    if (m_pParentWnd)
        KXMessageBox(m_pParentWnd, kTimeoutText, std::string(), platform::ui::kMessageBoxOk);
    else
        platform::ui::ShowMessageBox(nullptr, kTimeoutText, std::string(),
                                     platform::ui::kMessageBoxOk);
}

// --- controls -----------------------------------------------------------------------------------

std::string CKXFormView::SetControlInfo(const CColorInfo* colors, int32_t colorCount,
                                        const int32_t* fontIds, int32_t fontIdCount,
                                        const CCtrlManager::CBorderInfo* rules, int32_t ruleCount,
                                        bool applyFont) {
    std::string refused = m_ctrlManager.SetControlInfo(this, colors, colorCount, fontIds,
                                                       fontIdCount, rules, ruleCount);
    // Runs after the manager has taken the entries, since the colours are read back from it.
    ApplyStandardControlColors();
    if (applyFont) {
        ChangeFont(-1, false);
    } else if (refused.empty()) {
        // The form's font reaches the controls with its next font change, and none comes while
        // the entry stays the one the form was laid out for: the standard controls take it now.
        std::vector<int32_t> ids(fontIds, fontIds + std::max(fontIdCount, 0));
        // With no font ids given, the controls named in the colour table stand in: three colour
        // entries and no font ids give three controls the font.
        if (ids.empty())
            for (int32_t i = 0; i < colorCount; ++i)
                ids.push_back(colors[i].nCtrlID);
        GiveStandardControlsTheFont(*this, ids, m_nFontEntry);
    }
    return refused;
}

std::string CKXFormView::AddControlInfo(const CColorInfo* color,
                                        const CCtrlManager::CBorderInfo* rule) {
    std::string refused = m_ctrlManager.AddControlInfo(color, rule);
    ApplyStandardControlColors();
    // An entry can consist of a border rule alone; there is then no control id to give a font to.
    if (color != nullptr)
        GiveStandardControlsTheFont(*this, {color->nCtrlID}, m_nFontEntry);
    return refused;
}

void CKXFormView::DeleteControlInfo(int32_t ctrlId) {
    m_ctrlManager.DeleteControlInfo(ctrlId);
}

void CKXFormView::SetCtrlColorInfo(int32_t ctrlId, int16_t color1, int16_t color2, int16_t color3) {
    m_ctrlManager.SetCtrlColorInfo(ctrlId, color1, color2, color3);
    // Needed because the standard controls hold their colours in a palette, which does not follow
    // a changed entry by itself.
    ApplyStandardControlColors();
}

void CKXFormView::ChangeFontForCtrl() {
    // Uses the stored ratio and entry, so the form's own size and reference rectangle stay
    // unchanged. It suits controls that were added after the last font change.
    m_ctrlManager.ChangeFont(m_dSizeRatio, FontManager()->GetFontObject(m_nFontEntry), -1);
}

void CKXFormView::ChangeParentSize(const platform::ui::Rect& rect) {
    // Scales by the font manager's rate, which can differ from the ratio this form was last laid
    // out at.
    ChangeParentSize(rect, FontManager()->GetFontRate(-1));
}

void CKXFormView::ChangeParentSize(const platform::ui::Rect& rect, double ratio) {
    // Only the rectangle's width and height count, its position is ignored, and fractions are cut
    // off.
    const platform::ui::Size size{static_cast<int32_t>(rect.width() * ratio),
                                  static_cast<int32_t>(rect.height() * ratio)};
    // For a child frame the size is meant for its client area; other parents are resized directly.
    if (kxview::IsChildFrame(m_pParentWnd))
        kxview::ResizeChildFrameClient(m_pParentWnd, size);
    else
        platform::ui::ResizeWindow(m_pParentWnd, size);
}
