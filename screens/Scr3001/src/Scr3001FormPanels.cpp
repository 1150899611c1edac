// The rate board's panel display: one quick-order rate panel per board product, made from the
// panel library inside the board's window, laid out in rows, priced by the board's own
// latest-price requests and kept in step with the product list, the font, the theme and the
// trading session.

#include <QComboBox>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "KXBizManager/CurrencyPairUtil.h"
#include "KXBizManager/LatestPrice.h"
#include "KXBizManager/kit/BoardHostedPanel.h"
#include "KXCommonLib/CKXButton.h"
#include "KXCommonLib/CKXMDIChildWnd.h"
#include "KXCommonLib/ScreenLoader.h"
#include "KXGridEx/CKXGrid.h"
#include "RateBoardRules.h"
#include "Scr3001Form.h"
#include "platform/ui/WindowOps.h"

namespace {

constexpr const char* kPanelModule = "Scr2006.dll";
// The design height a hosted panel's initial update gives it, and the width it adds.
constexpr int32_t kHostedPanelDesignHeight = 114;
constexpr int32_t kHostedPanelExtraWidth = 4;
// Space between panels and around them.
constexpr int32_t kPanelGap = 4;

// Keeps the board hidden while panels are made: a panel that makes controls after its window
// exists gets them shown with it only when its parent was not visible at the time.
class HiddenWhileCreating {
public:
    explicit HiddenWhileCreating(QWidget* board) : board_(board), wasVisible_(board->isVisible()) {
        if (wasVisible_) {
            board_->hide();
        }
    }
    ~HiddenWhileCreating() {
        if (wasVisible_) {
            board_->show();
        }
    }
    HiddenWhileCreating(const HiddenWhileCreating&) = delete;
    HiddenWhileCreating& operator=(const HiddenWhileCreating&) = delete;

private:
    QWidget* board_;
    bool wasVisible_;
};

}  // namespace

std::vector<std::string> Scr3001Form::BoardPairs() const {
    std::vector<std::string> pairs;
    for (const tagMASTER_INFO* product : BoardProducts()) {
        pairs.push_back(product->currencyPair);
    }
    return pairs;
}

// --- loading and creating ------------------------------------------------------------------------

void Scr3001Form::LoadPanels() {
    const int32_t products = static_cast<int32_t>(BoardProducts().size());
    if (products == 0) {
        return;
    }
    ScreenLoader& loader = m_pPanelLoader ? *m_pPanelLoader : ScreenLoader::Instance();
    ScreenLoadResult result = loader.LoadLibrary(kPanelModule);
    if (result.status != ScreenLoadStatus::Created &&
        result.status != ScreenLoadStatus::NoCreateExport) {
        // A library that is not there is reported with the system's code for a missing file.
        const int code = result.errorCode != 0                            ? result.errorCode
                         : result.status == ScreenLoadStatus::FileMissing ? ENOENT
                                                                          : 0;
        char text[128];
        std::snprintf(text, sizeof text, "Loading Error %d : %s", code, kPanelModule);
        KXMessageBox(GetParentWnd() ? GetParentWnd() : this, text, "", 0);
        return;
    }
    m_pPanelLibrary = result.status == ScreenLoadStatus::Created ? result.library : nullptr;
    {
        const HiddenWhileCreating hidden(this);
        for (int32_t i = 0; i < products; ++i) {
            CreatePanel();
        }
    }
    // The board works with the panels that exist: a panel the library failed to make is not
    // counted, laid out or passed anything.
    m_nPanelCount = static_cast<int32_t>(m_arrPanels.size());
    m_bPanelsLoaded = true;
}

BoardHostedPanel* Scr3001Form::CreatePanel() {
    if (!m_pPanelLibrary || !m_pPanelLibrary->createFunction()) {
        return nullptr;
    }
    auto* panelOf =
        m_pPanelLibrary->library().function<BoardHostedPanelFunction>(kBoardHostedPanelExport);
    void* screen = nullptr;
    if (m_pPanelLibrary->createFunction()(this, &screen, "") != 1 || !screen) {
        return nullptr;
    }
    LoadedScreen owned(m_pPanelLibrary, screen);
    BoardHostedPanel* panel = panelOf ? panelOf(screen) : nullptr;
    if (!panel || !panel->Form()) {
        return nullptr;  // not a rate panel: destroyed again with `owned`
    }
    panel->Form()->hide();
    panel->SetBoardHosted(1);
    m_arrPanels.push_back(panel);
    m_arrPanelScreens.push_back(std::move(owned));
    return panel;
}

void Scr3001Form::DestroyPanels() {
    while (!m_arrPanels.empty()) {
        // The panel's own teardown ends its subscriptions before its window goes.
        m_arrPanels.back()->Form()->OnDestroy();
        m_arrPanels.pop_back();
        m_arrPanelScreens.pop_back();
    }
    m_nPanelCount = 0;
}

void Scr3001Form::RemoveExcludedPairs(BoardHostedPanel* panel) {
    QComboBox* combo = panel->GetCodeCombo();
    if (!combo) {
        return;
    }
    for (int i = combo->count() - 1; i >= 0; --i) {
        const std::string pair = combo->itemData(i, Qt::UserRole).toString().toStdString();
        if (rateboard::IsExcludedPair(pair)) {
            combo->removeItem(i);
        }
    }
}

void Scr3001Form::AssignPanelPair(BoardHostedPanel* panel, const std::string& pair) {
    panel->ClearCurrencyPair();
    CurrencyPairUtil::SelCodeCombo(panel->GetCodeCombo(), pair);
    panel->SetSkipPriceRequest(1);
    panel->Form()->OnSelchangeCodeCombo(pair);
}

// --- showing and laying out ----------------------------------------------------------------------

void Scr3001Form::ShowPanelDisplay() {
    if (m_bPanelsLoaded) {
        m_pOneRowGrid->hide();
        m_pTwoRowGrid->hide();
        if (m_bResync) {
            ResyncPanels();
        } else {
            LayoutPanels(false, false);
        }
        return;
    }
    LoadPanels();
    LayoutPanels(true, false);
}

void Scr3001Form::LayoutPanels(bool reassign, bool keepFrame) {
    if (BoardProducts().empty() || m_arrPanels.empty() || m_bInLayout) {
        return;
    }
    m_bInLayout = true;
    const std::vector<std::string> pairs = BoardPairs();
    const double s = ScreenScale();
    int32_t radioTop = 0;
    if (CKXButton* radio = DisplayButton(kIdPanelButton)) {
        radioTop = radio->geometry().top();
    }
    const int32_t originX = m_rcPanelArea.left + 2;
    const int32_t originY = m_rcPanelArea.top + radioTop + static_cast<int32_t>(25 * s);
    const int32_t available = width() - 4;
    const platform::ui::Rect design = m_arrPanels.front()->GetPanelDesignRect();
    int32_t right = design.right;
    int32_t bottom = design.bottom;
    if (reassign) {
        // The panels' initial update has not run yet: use the size it will give them.
        right = design.right + kHostedPanelExtraWidth;
        bottom = kHostedPanelDesignHeight;
        const int32_t step = (right - design.left) * static_cast<int32_t>(s + 4);
        m_nPanelsPerRow = std::max(3, step > 0 ? available / step : 0);
    }
    const int32_t perRow = std::max(1, m_nPanelsPerRow);
    m_nPanelsPerRow = perRow;
    const int32_t panelWidth = static_cast<int32_t>((right - design.left) * s);
    const int32_t panelHeight = static_cast<int32_t>((bottom - design.top) * s);
    const int32_t count = static_cast<int32_t>(m_arrPanels.size());
    for (int32_t k = 0; k < count; ++k) {
        BoardHostedPanel* panel = m_arrPanels[static_cast<std::size_t>(k)];
        if (reassign) {
            panel->Form()->OnInitialUpdate();
            RemoveExcludedPairs(panel);
            if (static_cast<std::size_t>(k) < pairs.size() && !pairs[k].empty()) {
                AssignPanelPair(panel, pairs[k]);
            }
        }
        const rateboard::PanelCell cell = rateboard::PanelCellOf(k, perRow);
        panel->Form()->setGeometry(originX + cell.column * (panelWidth + kPanelGap),
                                   originY + cell.row * (panelHeight + kPanelGap), panelWidth,
                                   panelHeight);
    }
    for (BoardHostedPanel* panel : m_arrPanels) {
        if (reassign) {
            panel->ResetFontEntry();
        }
        panel->Form()->ChangeFont(GetFontEntry(), m_bFontFollow);
        panel->Form()->show();
    }
    const rateboard::PanelGrid used = rateboard::PanelGridOf(count, perRow);
    const int32_t cellWidth = right - design.left + kPanelGap;
    const int32_t cellHeight = bottom - design.top + kPanelGap;
    m_ptContentExtent = {originX + cellWidth * used.columnsUsed,
                         originY + used.rowsUsed * cellHeight};
    const int32_t formWidth =
        static_cast<int32_t>(cellWidth * used.columnsUsed * s) + (GetFontEntry() == 3 ? 2 : 0);
    const int32_t formHeight =
        static_cast<int32_t>(used.rowsUsed * cellHeight * s) + static_cast<int32_t>(26 * s);
    if (!keepFrame) {
        if (auto* frame = dynamic_cast<CKXMDIChildWnd*>(GetParentWnd())) {
            const platform::ui::FrameBorders b = frame->CalcFrameBorders();
            // The frame keeps the panel area's height, and grows to show every row: the form
            // has no scroll bars to reach rows below the frame.
            const int32_t clientHeight = std::max(m_rcPanelArea.height(), formHeight);
            platform::ui::ResizeWindow(
                frame, {formWidth + b.left + b.right, clientHeight + b.top + b.bottom});
        } else {
            platform::ui::ResizeWindow(this, {formWidth, formHeight});
        }
    }
    m_bInLayout = false;
}

void Scr3001Form::OnPanelAreaResized(int32_t cx, int32_t cy) {
    if (m_bInLayout || !m_bPanelsLoaded || m_arrPanels.empty()) {
        return;
    }
    m_rcPanelArea.right = m_rcPanelArea.left + cx;
    m_rcPanelArea.bottom = m_rcPanelArea.top + cy;
    const int32_t panelWidth = m_arrPanels.front()->Form()->width();
    m_nPanelsPerRow = std::max(1, cx / (panelWidth + kPanelGap));
    LayoutPanels(false, true);
}

// --- product-list changes ------------------------------------------------------------------------

void Scr3001Form::ResyncPanels() {
    m_bResync = false;
    const std::vector<std::string> pairs = BoardPairs();
    const std::size_t n = pairs.size();
    const auto update = [&](std::size_t j) {
        if (pairs[j].empty()) {
            return;
        }
        BoardHostedPanel* panel = m_arrPanels[j];
        panel->Form()->OnChangeCurrencyList();
        RemoveExcludedPairs(panel);
        CurrencyPairUtil::SelCodeCombo(panel->GetCodeCombo(), pairs[j]);
        // A panel that shows the pair already changes nothing; setting the skip flag for it
        // would swallow its next own price request (after the user picks another pair).
        if (panel->GetCurrencyPair() != pairs[j]) {
            panel->SetSkipPriceRequest(1);
            panel->Form()->OnSelchangeCodeCombo(pairs[j]);
        }
    };
    const std::size_t existing = m_arrPanels.size();
    for (std::size_t j = 0; j < std::min(n, existing); ++j) {
        update(j);
    }
    for (std::size_t j = existing; j < n; ++j) {
        BoardHostedPanel* panel = nullptr;
        {
            const HiddenWhileCreating hidden(this);
            panel = CreatePanel();
        }
        if (!panel) {
            break;
        }
        panel->Form()->OnInitialUpdate();
        panel->ResetFontEntry();
        panel->Form()->ChangeFont(GetFontEntry(), m_bFontFollow);
        RemoveExcludedPairs(panel);
        if (!pairs[j].empty()) {
            AssignPanelPair(panel, pairs[j]);
        }
    }
    while (m_arrPanels.size() > n) {
        m_arrPanels.back()->Form()->OnDestroy();
        m_arrPanels.pop_back();
        m_arrPanelScreens.pop_back();
    }
    m_nPanelCount = static_cast<int32_t>(m_arrPanels.size());
    LayoutPanels(false, false);
}

// --- passing events on ---------------------------------------------------------------------------

void Scr3001Form::PassPricesToPanels(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply) {
    std::vector<CPriceInfo> prices;
    ReplyProcessGetLatestPrice(reply, prices);
    for (BoardHostedPanel* panel : m_arrPanels) {
        panel->Form()->UpdatePriceInfo(prices);
    }
    EndWaitState();
}

void Scr3001Form::ApplySavedPanelPairs() {
    const std::size_t count = std::min(m_arrPanels.size(), m_arrSavedPairs.size());
    for (std::size_t i = 0; i < count; ++i) {
        BoardHostedPanel* panel = m_arrPanels[i];
        if (CurrencyPairUtil::SelCodeCombo(panel->GetCodeCombo(), m_arrSavedPairs[i]) >= 0) {
            panel->Form()->OnSelchangeCodeCombo(m_arrSavedPairs[i]);
        }
    }
}
