/*
 * Runs the rate board's window, which shows the user's products in a one-row grid, a two-row grid
 * or a set of panels, and leaves the display work to m_grids and m_panels. m_nDisplay says which
 * of them is shown, and resizes, price replies, font changes, product-list changes and session
 * notices are routed by it, so the moment it changes during a switch matters. OnClickDisplay does
 * the switching: it drops the old display's requests and subscriptions, sizes the window and asks
 * for prices. The other display buttons then stay disabled until a reply, a timeout or an error
 * arrives. LoadScreenData opens the first display the same way.
 */
#include "Scr3001Form.h"

#include <QResizeEvent>
#include <cstdlib>

#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/kit/BoardHostedPanel.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/bridge/LatestPriceCover.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/kit/ScopedLinkHandOver.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "RateBoardRules.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/StringData.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;

// Screen-data values are read into a buffer of this size.
constexpr std::size_t kScreenDataBuffer3001 = 128;

// Goes through text and atoi, so a stored value that is not a number reads as 0 and not as the
// default. For SELBTN that 0 lies outside the displays and LoadScreenData falls back to the
// one-row grid.
int32_t ReadInt(const platform::IniFile& ini, const std::string& section, const char* key,
                const char* defaultValue) {
    return std::atoi(ini.GetString(section, key, defaultValue, kScreenDataBuffer3001).c_str());
}

}  // namespace

Scr3001Form::Scr3001Form() = default;

Scr3001Form::~Scr3001Form() {
    // The board's own teardown (subscriptions, tick timers) runs while its overrides exist, when
    // the host did not run it; then the panels, child windows, each go through their own
    // teardown and their library's DestroyScreen while the board still exists.
    OnDestroy();
    m_panels.Destroy();
}

platform::ui::DialogTemplate Scr3001Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 3001;
    t.cx = 959;
    t.cy = 590;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    const auto item = [](int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         uint32_t style, const char* text) {
        DialogItem i;
        i.id = id;
        i.kind = kind;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        i.style = style;
        i.text = text;
        return i;
    };
    // Both grids start hidden; OnClickDisplay shows the one that is wanted. The first radio button
    // carries the group style and the two after it do not, which makes the three one group.
    t.items = {
        item(kIdOneRowButton, ControlKind::RadioButton, 1, 1, 74, 20,
             platform::ui::kStyleGroup | platform::ui::kStyleTabStop, "1行表示"),
        item(kIdTwoRowButton, ControlKind::RadioButton, 78, 1, 74, 20, platform::ui::kStyleNone,
             "2行表示"),
        item(kIdPanelButton, ControlKind::RadioButton, 155, 1, 74, 20, platform::ui::kStyleNone,
             "個別表示"),
        item(kIdExcelButton, ControlKind::PushButton, 232, 1, 80, 20, platform::ui::kStyleTabStop,
             "Excel連動"),
        item(kIdOneRowGrid, ControlKind::Custom, 0, 26, 958, 563, platform::ui::kStyleHidden, ""),
        item(kIdTwoRowGrid, ControlKind::Custom, 0, 26, 960, 563, platform::ui::kStyleHidden, ""),
    };
    return t;
}

// Registers a creator for each control id, lets Create build the controls from the template, then
// walks the children to connect the buttons and find the grids. It fails when the template cannot
// be created or either grid is absent; the rest of the form uses both grids, in places without a
// null check.
bool Scr3001Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    const auto button = [](QWidget* p, const DialogItem& item) -> QWidget* {
        auto* b = new CKXButton(p);
        b->SetWindowText(item.text);
        if (item.kind == ControlKind::RadioButton) {
            b->SetRadioStyle(true);
            b->setCheckable(true);
            b->setAutoExclusive(true);
        }
        return b;
    };
    // The creators must be registered before Create runs, because Create makes the controls
    // through this factory.
    for (int32_t id : {kIdOneRowButton, kIdTwoRowButton, kIdPanelButton, kIdExcelButton}) {
        factory.setCreator(id, button);
    }
    for (int32_t id : {kIdOneRowGrid, kIdTwoRowGrid}) {
        factory.setCreator(
            id, [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    }
    if (!Create(parent, Template(), factory)) {
        return false;
    }
    CKXGrid* oneRow = nullptr;
    CKXGrid* twoRow = nullptr;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        const int32_t id = platform::ui::ControlIdOf(child);
        if (id == kIdOneRowGrid) {
            // The cast needs no check because the creator registered for the two grid ids makes
            // nothing but CKXGrid.
            oneRow = static_cast<CKXGrid*>(child);
        } else if (id == kIdTwoRowGrid) {
            twoRow = static_cast<CKXGrid*>(child);
        } else if (auto* b = dynamic_cast<CKXButton*>(child)) {
            if (id == kIdExcelButton) {
                QObject::connect(b, &QAbstractButton::clicked, this,
                                 [this] { OnClickExcelLink(); });
            } else if (id >= kIdOneRowButton && id <= kIdPanelButton) {
                // The three radio ids must be consecutive and in display order: the first gives 1,
                // the second 2 and the third 3. SetDisplayRadio and OnClickDisplay rely on the
                // same arithmetic in the other direction.
                const int32_t display = id - kIdOneRowButton + 1;
                QObject::connect(b, &QAbstractButton::clicked, this,
                                 [this, display] { OnClickDisplay(display); });
            }
        }
    }
    m_grids.Attach(oneRow, twoRow);
    return oneRow != nullptr && twoRow != nullptr;
}

// Searches the child windows on every call, so no button pointer is kept that could outlive its
// control. The result is null when no child has the id or the child is not a CKXButton, and
// callers check for that.
CKXButton* Scr3001Form::DisplayButton(int32_t id) const {
    for (QWidget* child : platform::ui::ChildWindows(const_cast<Scr3001Form*>(this))) {
        if (platform::ui::ControlIdOf(child) == id) {
            return dynamic_cast<CKXButton*>(child);
        }
    }
    return nullptr;
}

// --- initial update ------------------------------------------------------------------------------

void Scr3001Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    // Gives the panels a starting area before any layout; Layout places them from its left and
    // top, and OnAreaResized later changes only its right and bottom.
    m_panels.SetArea(GetDesignRect());

    const int16_t hotText = 23;
    for (int32_t id : {kIdOneRowButton, kIdTwoRowButton, kIdPanelButton, kIdExcelButton}) {
        if (CKXButton* b = DisplayButton(id)) {
            b->SetImageFile(100, 101, 102, -1);
            b->SetFlatStyle(CKXButton::kNoBorder);
            b->SetTextHotColorIndex(hotText);
            if (id == kIdExcelButton) {
                b->SetIconImageFile(112);
            }
        }
    }
    // The last two numbers of each row repeat the x and y that Template gives the same control,
    // such as 78, 1 for the two-row button. Keep the two tables in step when a control moves.
    const CColorInfo colors[] = {
        {kIdOneRowGrid, 1, -1, -1, -1, 0, 26},   {kIdTwoRowGrid, 1, -1, -1, -1, 0, 26},
        {kIdOneRowButton, 1, 21, -1, -1, 1, 1},  {kIdTwoRowButton, 1, 21, -1, -1, 78, 1},
        {kIdPanelButton, 1, 21, -1, -1, 155, 1}, {kIdExcelButton, 1, 21, -1, -1, 232, 1},
    };
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, nullptr, 0, true);

    m_grids.SetUp();
    // The feed may already have stopped being current when the board opens, so the dimming is set
    // from its state now and does not wait for the next change.
    m_grids.ShowPricesCurrent(PriceFeed().IsCurrent());
}

// --- displays ------------------------------------------------------------------------------------

void Scr3001Form::EnableDisplayButtons(bool enable, int32_t except) {
    // The button passed as the exception keeps whatever state it has. OnClickDisplay uses this to
    // leave the chosen button enabled while it disables the others.
    for (int32_t id : {kIdOneRowButton, kIdTwoRowButton, kIdPanelButton, kIdExcelButton}) {
        if (id == except) {
            continue;
        }
        if (CKXButton* b = DisplayButton(id)) {
            b->setEnabled(enable);
        }
    }
}

void Scr3001Form::SetDisplayRadio(int32_t display) {
    // setChecked does not emit clicked, so this only moves the radio mark; the caller has to call
    // OnClickDisplay itself to switch the display.
    if (CKXButton* b = DisplayButton(kIdOneRowButton + display - 1)) {
        b->setChecked(true);
    }
}

// Gives the factor from design sizes to screen sizes. When sizes follow the font it is the height
// of the current font entry over that of entry 2, so heights of 25 and 20 give 1.25; otherwise it
// is the general font rate. Values of 0 or less fall back to 1.0, so that no window is scaled to
// nothing.
double Scr3001Form::ScreenScale() const {
    CFontManager* fonts = FontManager();
    if (m_bFontFollow) {
        const int base = fonts->GetFontTmHeight(2);
        const int own = fonts->GetFontTmHeight(GetFontEntry());
        if (base > 0 && own > 0) {
            // One side must be a double, or 25 / 20 would be cut to 1.
            return static_cast<double>(own) / base;
        }
        return 1.0;
    }
    const double rate = fonts->GetFontRate(-1);
    return rate > 0.0 ? rate : 1.0;
}

// Takes the size wanted for the form itself. A surrounding frame is made larger by its borders so
// that this much is left inside, and the form is then set to the size as well; without a frame
// only the form is sized.
void Scr3001Form::ResizeFrame(int32_t width, int32_t height) {
    if (auto* frame = dynamic_cast<CKXMDIChildWnd*>(GetParentWnd())) {
        const platform::ui::FrameBorders b = frame->CalcFrameBorders();
        platform::ui::ResizeWindow(frame, {width + b.left + b.right, height + b.top + b.bottom});
    }
    platform::ui::ResizeWindow(this, {width, height});
}

void Scr3001Form::PlaceGrids() {
    // 26 is the y of both grids in the template, scaled like everything else: at a scale of 1.5
    // the grids start at 39.
    const int32_t top = static_cast<int32_t>(26 * ScreenScale());
    // The hidden grid is placed too, so it already fits when it is shown. A form shorter than the
    // button strip gives a height of 0, not a negative one.
    for (CKXGrid* grid : {m_grids.OneRow(), m_grids.TwoRow()}) {
        if (grid) {
            grid->setGeometry(0, top, width(), std::max(0, height() - top));
        }
    }
}

void Scr3001Form::resizeEvent(QResizeEvent* event) {
    CKXFormView::resizeEvent(event);
    // Before the first display is chosen neither branch applies and the children are left where
    // they are.
    if (m_nDisplay == kDisplayOneRow || m_nDisplay == kDisplayTwoRow) {
        PlaceGrids();
    } else if (m_nDisplay == kDisplayPanels) {
        m_panels.OnAreaResized(event->size().width(), event->size().height());
    }
}

// Switches to display 1, 2 or 3; the display already shown and numbers outside the range change
// nothing. Up to the point where m_nDisplay is assigned it still names the display being left, and
// several steps below depend on that.
void Scr3001Form::OnClickDisplay(int32_t display) {
    if (display == m_nDisplay || display < kDisplayOneRow || display > kDisplayPanels) {
        return;
    }
    // Keeps the user from starting another switch while this one's prices are on their way.
    // onReply, onTimeout and onError enable the buttons again, so each path that ends a request
    // must keep doing so.
    EnableDisplayButtons(false, kIdOneRowButton + display - 1);
    if (display != kDisplayPanels) {
        SetBackgroundColorIndex(11);
        // Stores the size from before this switch, so it has to run ahead of the resizing below.
        // The file name is empty until LoadScreenData has set it.
        if (!m_strScreenDataFile.empty()) {
            platform::IniFile ini(m_strScreenDataFile);
            const std::vector<platform::IniFile::Entry> entries = {
                {m_strScreenDataSection, "CURRENCY_SCREEN_WIDTH", std::to_string(width())},
                {m_strScreenDataSection, "CURRENCY_SCREEN_HEIGHT", std::to_string(height())},
            };
            ini.WriteEntries(entries);
        }
    } else {
        SetBackgroundColorIndex(94);
        update();
    }
    // onReply sends prices to whichever display is shown when they arrive, so a request made for
    // the old display must not be answered after the switch.
    cancelAsyncRequestsByHandler(this);
    if (m_grids.IsSubscribed()) {
        m_grids.Unsubscribe();
    }
    // Remembers the list's size, in slot 0 for one row and slot 1 for two rows, before the panels
    // resize the window. A switch between the two grids stores nothing.
    if (display == kDisplayPanels && (m_nDisplay == kDisplayOneRow || m_nDisplay == kDisplayTwoRow))
        m_rowFormSizes[m_nDisplay - kDisplayOneRow] = {width(), height()};
    if (display != kDisplayPanels) {
        // Must be read before the next line overwrites m_nDisplay.
        const bool fromPanels = m_nDisplay == kDisplayPanels;
        // Set before any resizing, because resizeEvent goes by it: with the old value, coming from
        // the panels, the resize would lay out the panels again.
        m_nDisplay = display;
        const double s = ScreenScale();
        const platform::ui::Rect design = GetDesignRect();
        const int32_t designWidth = display == kDisplayOneRow ? design.width() : kTwoRowDesignWidth;
        ResizeFrame(static_cast<int32_t>(designWidth * s),
                    static_cast<int32_t>(design.height() * s));
        m_panels.Hide();
        CKXGrid* shown = display == kDisplayOneRow ? m_grids.OneRow() : m_grids.TwoRow();
        CKXGrid* hidden = display == kDisplayOneRow ? m_grids.TwoRow() : m_grids.OneRow();
        hidden->hide();
        shown->show();
        PlaceGrids();
        // The font is applied afresh with sizes following the font's text height.
        ChangeFont(GetFontEntry(), true);
        // Restoring comes after ChangeFont, which itself sets the window to the design size and
        // would undo it. The slot is still 0 x 0 if this grid was never left for the panels, and
        // then the design size stays.
        const platform::ui::Size kept = m_rowFormSizes[display - kDisplayOneRow];
        if (fromPanels && kept.cx > 0 && kept.cy > 0) {
            // Back from the panels: the size the list had before, not the design size over the
            // screens beside it.
            ResizeFrame(kept.cx, kept.cy);
            PlaceGrids();
        }
        // Needs m_nDisplay to be the new display already, since the grids fill whichever grid the
        // board says is shown. Subscriptions dropped above are made again when the first good
        // reply is written.
        m_grids.FillRowsAndRequest(-1);
        return;
    }
    // On the first switch the panels still have to be loaded, so the grids are left in place until
    // Show has made them and are hidden below. Later on they can go at once.
    if (m_panels.IsLoaded()) {
        m_grids.OneRow()->hide();
        m_grids.TwoRow()->hide();
    }
    m_panels.Show();
    RequestAllBoardPrices();
    m_grids.OneRow()->hide();
    m_grids.TwoRow()->hide();
    // Assigned last, so resize events delivered while Show sizes the window still take the old
    // display's branch and do not start a second panel layout.
    m_nDisplay = kDisplayPanels;
}

void Scr3001Form::OnClickExcelLink() {
    // Only posts the request to the main frame and returns; the form does no Excel work of its
    // own.
    platform::PostWindowMessage(GetMainFrame().window, kDdeLinkRequestMessage, 0, 0);
}

// --- products, subscriptions and the price request -----------------------------------------------

std::vector<const tagMASTER_INFO*> Scr3001Form::BoardProducts() const {
    // The vector holds pointers to the master data's own records, not copies. Ask again each time
    // and do not keep them, because the product list can change.
    return rateboard::BoardProducts(&MasterDataLookup().UserCurrencyList());
}

// Copies the pair texts in product order. The panels match pair j to panel j, so the order must be
// the same as in BoardProducts.
std::vector<std::string> Scr3001Form::BoardPairs() const {
    std::vector<std::string> pairs;
    for (const tagMASTER_INFO* product : BoardProducts()) {
        pairs.push_back(product->currencyPair);
    }
    return pairs;
}

void Scr3001Form::SubscribePair(const std::string& pair) {
    subscribe("*", pair);
}

void Scr3001Form::UnsubscribePair(const std::string& pair) {
    // Has to name the same two arguments as SubscribePair, or the subscription made there is not
    // the one ended.
    unsubscribe("*", pair);
}

// Builds one message whose productIdList holds a record for each product id. The form passes
// itself as the handler: that brings the answer to onReply and lets OnClickDisplay cancel the
// request by handler.
void Scr3001Form::SendLatestPriceRequest(const std::vector<std::string>& productIds) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kLatestPricePath);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("productIdList"));
    const auto add = [&list](const std::string& id) {
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        record->setFieldValue("productId", id);
        list->addElement(record.get());
    };
    // An empty list asks for everything under one id instead of sending a request with no records.
    // A board without products takes this path as well.
    if (productIds.empty()) {
        add("SPOT_ALL");
    }
    for (const std::string& id : productIds) {
        add(id);
    }
    message->setFieldValue("productIdList", list);
    asyncRequest(kxl::RefCountedPtr<kxl::VodavoZeverMessage>(message.get()), this, nullptr, true);
}

void Scr3001Form::RequestAllBoardPrices() {
    std::vector<std::string> ids;
    for (const tagMASTER_INFO* product : BoardProducts()) {
        ids.push_back(product->productId);
    }
    SendLatestPriceRequest(ids);
}

void Scr3001Form::onRealTimeServiceStarted() {
    // Asks for the whole board afresh, whichever display is shown; onReply decides where the
    // prices go.
    RequestAllBoardPrices();
}

// --- replies -------------------------------------------------------------------------------------

void Scr3001Form::onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                          const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) {
    CVodavoZeverWnd::onReply(reply, request, user);
    // Done before the reply is examined, so that a refused request releases the buttons too.
    EnableDisplayButtons(true);
    const ReplyOutcome outcome = ReadReplyOutcome(reply, request);
    if (outcome.IsGood()) {
        // Good replies of other kinds need nothing further here; only latest prices are shown on
        // the board.
        if (reply->header().getMessageTypeId() != kLatestPricePath) {
            return;
        }
        // The display at the time of the reply decides, not the one at the time of the request;
        // OnClickDisplay cancels open requests so that the two agree.
        if (m_nDisplay == kDisplayOneRow || m_nDisplay == kDisplayTwoRow) {
            m_grids.ApplyLatestPriceReply(reply);
        } else if (m_nDisplay == kDisplayPanels) {
            std::vector<CPriceInfo> prices;
            ReplyProcessGetLatestPrice(reply, prices);
            m_panels.PassPrices(prices);
            // The wait state is ended here for the panels; in the grid displays the grids do it
            // through their host once the reply is shown.
            EndWaitState();
        }
        return;
    }
    // After a re-login error the main frame tells the user.
    if (outcome.kind != ReplyKind::Ng) {
        return;
    }
    ShowReplyError(outcome.code, outcome.text);
}

void Scr3001Form::ShowReplyError(const std::string& errorCode, const std::string& message) {
    ShowMessage(ReplyErrorText(errorCode, message));
}

void Scr3001Form::ShowMessage(const std::string& text) {
    // The box belongs to the parent window when there is one, otherwise to the form itself.
    KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
}

void Scr3001Form::onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                            void* user) {
    CKXFormView::onTimeout(request, user);
    // No reply will follow a timeout, so the buttons disabled by OnClickDisplay have to be
    // released here.
    EnableDisplayButtons(true);
}

void Scr3001Form::onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                          const kxl::ErrorInfo& error, void* user) {
    EnableDisplayButtons(true);
    // A 302 is a redirect and is not shown as an error. It goes to the base class only when the
    // error carries its target as text; a missing target, or one of another type, makes the cast
    // null and the redirect is dropped without a message.
    if (error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
        error.getErrorCode() == 302) {
        const auto location = error.getUserInfo("redirect-location");
        if (dynamic_cast<const kxl::StringData*>(location.get()) != nullptr) {
            CVodavoZeverWnd::onError(request, error, user);
        }
        return;
    }
    showError(error);
}

// --- screen data ---------------------------------------------------------------------------------

void Scr3001Form::SaveScreenData(const std::string& iniPath, const std::string& section) {
    // While the panel display was not shown, the pairs saved before stay as they were.
    const std::vector<std::string> pairs = m_panels.IsLoaded() ? m_panels.Pairs() : m_arrSavedPairs;
    // CURRENCY_CNT is written together with the pairs and bounds what LoadScreenData reads, so a
    // key numbered at or past the count is ignored. CURRENCY_VER marks the pairs as belonging to
    // the current data version.
    std::vector<platform::IniFile::Entry> entries = {
        {section, "SELBTN", std::to_string(m_nDisplay)},
        {section, "FontIdx", std::to_string(GetFontEntry())},
        {section, "CURRENCY_VER", std::to_string(kCurrencyDataVersion)},
        {section, "CURRENCY_CNT", std::to_string(pairs.size())},
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        entries.push_back({section, "CURRENCY_" + std::to_string(i), pairs[i]});
    }
    platform::IniFile(iniPath).WriteEntries(entries);
}

// Restores the display, the panels' pairs and the font. The file and section are remembered first
// because OnClickDisplay, called below, writes the window size to them. The result is false on
// every path, so it says nothing about success.
bool Scr3001Form::LoadScreenData(const std::string& iniPath, const std::string& section) {
    m_strScreenDataFile = iniPath;
    m_strScreenDataSection = section;
    platform::IniFile ini(iniPath);
    const int32_t display = ReadInt(ini, section, "SELBTN", "1");
    const int32_t fontEntry = ReadInt(ini, section, "FontIdx", "2");
    // Pairs stored under an older data version are discarded by setting their count to 0 in the
    // file, which the read below then finds. A missing version counts as 0.
    if (ini.GetInt(section, "CURRENCY_VER", 0) < kCurrencyDataVersion) {
        ini.WriteString(section, "CURRENCY_CNT", "0");
    }
    // A count beyond the products could only name pairs no panel shows; it never makes the
    // board read more keys than it has products.
    const int32_t products = static_cast<int32_t>(BoardProducts().size());
    // With 9 products a stored 12 becomes 9, and a negative count becomes 0.
    const int32_t count = std::clamp(ini.GetInt(section, "CURRENCY_CNT", 0), 0, products);
    m_arrSavedPairs.clear();
    for (int32_t i = 0; i < count; ++i) {
        m_arrSavedPairs.push_back(
            ini.GetString(section, "CURRENCY_" + std::to_string(i), "", kScreenDataBuffer3001));
    }
    if (display >= kDisplayOneRow && display <= kDisplayPanels) {
        SetDisplayRadio(display);
        // The radio mark alone switches nothing, so the switch is made explicitly.
        OnClickDisplay(display);
        // The saved pairs can be selected only now, since OnClickDisplay is what loads the panels.
        if (display == kDisplayPanels) {
            m_panels.ApplySavedPairs(m_arrSavedPairs);
        }
    } else {
        OnClickDisplay(kDisplayOneRow);
    }
    // Comes after the display is chosen, because ChangeFont sizes the window or the panels by
    // m_nDisplay. A stored -1 leaves the font alone, while a missing key gives entry 2.
    if (fontEntry != -1) {
        CKXFormView::OnOpenScreenAfter();
        ChangeFont(fontEntry, true);
    }
    return false;
}

// --- font, theme, product list, session ----------------------------------------------------------

void Scr3001Form::ChangeFont(int32_t entry, bool scale) {
    const bool panels = IsOpened() && m_nDisplay == kDisplayPanels;
    CKXFormView::ChangeFont(entry, scale);
    // Has to be set before ScreenScale is used, which picks its way of scaling by this flag. The
    // panels ask the board for the scale during their layout too, so this holds for both branches
    // below.
    m_bFontFollow = scale;
    // A form that is not open yet only takes the font and the flag; there is no display to size.
    if (!IsOpened()) {
        return;
    }
    const double s = ScreenScale();
    const platform::ui::Rect design = GetDesignRect();
    if (m_nDisplay == kDisplayOneRow || m_nDisplay == kDisplayTwoRow) {
        const int32_t designWidth =
            m_nDisplay == kDisplayOneRow ? design.width() : kTwoRowDesignWidth;
        // Sets the design size again, so a size the user has dragged is lost with a font change.
        // That is why OnClickDisplay puts the kept size back only after calling this.
        ResizeFrame(static_cast<int32_t>(designWidth * s),
                    static_cast<int32_t>(design.height() * s));
        PlaceGrids();
    } else if (panels) {
        m_panels.ChangeFont(entry, scale);
    }
}

void Scr3001Form::ChangeTheme(int32_t theme) {
    CKXFormView::ChangeTheme(theme);
    if (IsOpened() && m_nDisplay == kDisplayPanels) {
        m_panels.ChangeTheme(theme);
    }
}

void Scr3001Form::OnChangeCurrencyList() {
    if (m_nDisplay == kDisplayOneRow || m_nDisplay == kDisplayTwoRow) {
        // The old pairs are unsubscribed before the refill replaces the pair list; afterwards the
        // list would no longer name what was subscribed.
        if (m_grids.IsSubscribed()) {
            m_grids.Unsubscribe();
        }
        m_grids.FillRowsAndRequest(-1);
        // The panels are not shown, so their update waits for the next Show.
        m_panels.MarkForResync();
        return;
    }
    if (m_nDisplay == kDisplayPanels) {
        m_panels.OnProductListChanged();
    }
    if (m_grids.IsSubscribed()) {
        m_grids.Unsubscribe();
    }
    // The panels may now show other pairs, so prices are requested again for every board product.
    RequestAllBoardPrices();
}

void Scr3001Form::TradingSessionStatus(const std::string& status) {
    // Other statuses stop here and are not handed on to the panels either.
    if (status != "12") {
        return;
    }
    if (m_nDisplay == kDisplayOneRow || m_nDisplay == kDisplayTwoRow) {
        m_grids.ResetForSession();
    } else if (m_nDisplay == kDisplayPanels && IsOpened()) {
        m_panels.TradingSessionStatus(status);
    }
}

// --- grid clicks and the screens they open -------------------------------------------------------

void Scr3001Form::OnGridClickedHeader(QWidget* grid, int32_t /*row*/, int32_t col) {
    m_grids.OnClickedHeader(grid, col);
}

// Selecting a cell does nothing on this board; headers, buttons and double clicks are what the
// grids act on.
void Scr3001Form::OnGridClickedSelectRowCol(QWidget*, int32_t, int32_t) {}

void Scr3001Form::OnGridClickedButtonRowCol(QWidget* grid, int32_t row, int32_t col) {
    m_grids.OnClickedButton(grid, row, col);
}

void Scr3001Form::OnGridDoubleClickedRowCol(QWidget* grid, int32_t row, int32_t col) {
    m_grids.OnDoubleClicked(grid, row, col);
}

void Scr3001Form::OpenChart(const std::string& pair) {
    // The chart takes the pair while it opens; one that did not open leaves it to no later
    // screen.
    ScopedLinkText pairItem(*this, "LINK_CURRENCY", pair);
    OpenScreen("3002", "LINK_CURRENCY");
}

void Scr3001Form::OpenOrderScreen(int32_t screen, CLinkCurrencyInfo& info) {
    // The record lives on the caller's stack: the order screen takes it while OpenScreen runs.
    ScopedLinkHandOver handOver(*this, "LINK_CURRENCY_INFO", &info);
    OpenScreen(std::to_string(screen), "LINK_CURRENCY_INFO");
}

// --- the panel display's frame -------------------------------------------------------------------

int32_t Scr3001Form::PanelButtonTop() const {
    // Takes the button's real position, which the panels' layout adds to the top of its area.
    // Without the button the panels are laid out as if it were at 0.
    const CKXButton* radio = DisplayButton(kIdPanelButton);
    return radio ? radio->geometry().top() : 0;
}

// A frame gets clientHeight, which the layout passes as the larger of the area's height and the
// panels' height: an area of 590 stays 590 for panels needing 480 and grows to 700 for panels
// needing 700. Without a frame the form takes exactly the panels' size. Unlike ResizeFrame, it
// does not size the form as well when there is a frame.
void Scr3001Form::ResizeForPanels(int32_t width, int32_t height, int32_t clientHeight) {
    if (auto* frame = dynamic_cast<CKXMDIChildWnd*>(GetParentWnd())) {
        const platform::ui::FrameBorders b = frame->CalcFrameBorders();
        platform::ui::ResizeWindow(frame,
                                   {width + b.left + b.right, clientHeight + b.top + b.bottom});
    } else {
        platform::ui::ResizeWindow(this, {width, height});
    }
}

// --- teardown and messages -----------------------------------------------------------------------

void Scr3001Form::RemoveVodavoZeverInfo() {
    // The pairs are subscribed only after a first good reply, so a board closed before that has
    // nothing to end.
    if (m_grids.IsSubscribed()) {
        m_grids.Unsubscribe();
    }
    // Stopped with the subscriptions so that no arrow timer is left to fire into the grids during
    // teardown.
    m_grids.StopTickTimers();
    CKXFormView::RemoveVodavoZeverInfo();
}

// Turns the messages the grids post into the handlers above and leaves the rest to the base class.
platform::MessageResult Scr3001Form::WindowProc(platform::Message& message) {
    switch (message.message) {
        case kGridClickedButtonMessage:
        case kGridClickedHeaderMessage:
        case kGridClickedSelectMessage:
        case kGridDoubleClickedMessage: {
            // The grids post their own window handle; only the board's two grids count.
            QWidget* grid = nullptr;
            const auto handle = static_cast<platform::WindowHandle>(message.lParam);
            CKXGrid* oneRow = m_grids.OneRow();
            CKXGrid* twoRow = m_grids.TwoRow();
            if (oneRow && handle == oneRow->handle()) {
                grid = oneRow;
            } else if (twoRow && handle == twoRow->handle()) {
                grid = twoRow;
            } else {
                // A grid message from another window is dropped here and does not reach the base
                // class.
                return 0;
            }
            // Row and column share wParam, the row in the low 16 bits and the column in the next
            // 16: 0x00030005 is row 5, column 3. Both come out between 0 and 65535, so a negative
            // index cannot be passed this way.
            const auto row = static_cast<int32_t>(message.wParam & 0xFFFF);
            const auto col = static_cast<int32_t>((message.wParam >> 16) & 0xFFFF);
            if (message.message == kGridClickedButtonMessage) {
                OnGridClickedButtonRowCol(grid, row, col);
            } else if (message.message == kGridClickedHeaderMessage) {
                OnGridClickedHeader(grid, row, col);
            } else if (message.message == kGridClickedSelectMessage) {
                OnGridClickedSelectRowCol(grid, row, col);
            } else {
                OnGridDoubleClickedRowCol(grid, row, col);
            }
            return 0;
        }
        default:
            return CKXFormView::WindowProc(message);
    }
}
