// The rate board's panel display (see RateBoardPanels.h).

#include "RateBoardPanels.h"

#include <QComboBox>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "KXBizManager/kit/BoardHostedPanel.h"
#include "KXBizManager/master/CurrencyPairUtil.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "RateBoardRules.h"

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

RateBoardPanels::RateBoardPanels(QWidget& board, Host& host) : m_board(board), m_host(host) {}

RateBoardPanels::~RateBoardPanels() {
    Destroy();
}

// --- loading and creating ------------------------------------------------------------------------

void RateBoardPanels::Load() {
    const int32_t products = static_cast<int32_t>(m_host.BoardPairs().size());
    if (products == 0) {
        return;
    }
    ScreenLoader& loader = m_pLoader ? *m_pLoader : ScreenLoader::Instance();
    ScreenLoadResult result = loader.LoadLibrary(kPanelModule);
    if (result.status != ScreenLoadStatus::Created &&
        result.status != ScreenLoadStatus::NoCreateExport) {
        // A library that is not there is reported with the system's code for a missing file.
        const int code = result.errorCode != 0                            ? result.errorCode
                         : result.status == ScreenLoadStatus::FileMissing ? ENOENT
                                                                          : 0;
        char text[128];
        std::snprintf(text, sizeof text, "Loading Error %d : %s", code, kPanelModule);
        m_host.ShowMessage(text);
        return;
    }
    m_pLibrary = result.status == ScreenLoadStatus::Created ? result.library : nullptr;
    {
        const HiddenWhileCreating hidden(&m_board);
        for (int32_t i = 0; i < products; ++i) {
            CreatePanel();
        }
    }
    // The board works with the panels that exist: a panel the library failed to make is not
    // counted, laid out or passed anything.
    m_nCount = static_cast<int32_t>(m_arrPanels.size());
    m_bLoaded = true;
}

BoardHostedPanel* RateBoardPanels::CreatePanel() {
    if (!m_pLibrary || !m_pLibrary->createFunction()) {
        return nullptr;
    }
    auto* panelOf =
        m_pLibrary->library().function<BoardHostedPanelFunction>(kBoardHostedPanelExport);
    void* screen = nullptr;
    if (m_pLibrary->createFunction()(static_cast<void*>(&m_board), &screen, "") != 1 || !screen) {
        return nullptr;
    }
    LoadedScreen owned(m_pLibrary, screen);
    BoardHostedPanel* panel = panelOf ? panelOf(screen) : nullptr;
    if (!panel || !panel->Form()) {
        return nullptr;  // not a rate panel: destroyed again with `owned`
    }
    panel->Form()->hide();
    panel->SetBoardHosted(1);
    m_arrPanels.push_back(panel);
    m_arrScreens.push_back(std::move(owned));
    return panel;
}

void RateBoardPanels::DestroyLast() {
    // The panel's own teardown ends its subscriptions before its window goes.
    m_arrPanels.back()->Form()->OnDestroy();
    m_arrPanels.pop_back();
    m_arrScreens.pop_back();
}

void RateBoardPanels::Destroy() {
    while (!m_arrPanels.empty()) {
        DestroyLast();
    }
    m_nCount = 0;
}

void RateBoardPanels::RemoveExcludedPairs(BoardHostedPanel* panel) {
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

void RateBoardPanels::AssignPair(BoardHostedPanel* panel, const std::string& pair) {
    panel->ClearCurrencyPair();
    CurrencyPairUtil::SelCodeCombo(panel->GetCodeCombo(), pair);
    panel->SetSkipPriceRequest(1);
    panel->Form()->OnSelchangeCodeCombo(pair);
}

// --- showing and laying out ----------------------------------------------------------------------

void RateBoardPanels::Show() {
    if (m_bLoaded) {
        if (m_bResync) {
            Resync();
        } else {
            Layout(false, false);
        }
        return;
    }
    Load();
    Layout(true, false);
}

void RateBoardPanels::Hide() {
    for (BoardHostedPanel* panel : m_arrPanels) {
        panel->Form()->hide();
    }
}

void RateBoardPanels::Layout(bool reassign, bool keepFrame) {
    const std::vector<std::string> pairs = m_host.BoardPairs();
    if (pairs.empty() || m_arrPanels.empty() || m_bInLayout) {
        return;
    }
    m_bInLayout = true;
    const double s = m_host.ScreenScale();
    const int32_t originX = m_rcArea.left + 2;
    const int32_t originY = m_rcArea.top + m_host.PanelButtonTop() + static_cast<int32_t>(25 * s);
    const int32_t available = m_board.width() - 4;
    const platform::ui::Rect design = m_arrPanels.front()->GetPanelDesignRect();
    int32_t right = design.right;
    int32_t bottom = design.bottom;
    if (reassign) {
        // The panels' initial update has not run yet: use the size it will give them.
        right = design.right + kHostedPanelExtraWidth;
        bottom = kHostedPanelDesignHeight;
        const int32_t step = (right - design.left) * static_cast<int32_t>(s + 4);
        m_nPerRow = std::max(3, step > 0 ? available / step : 0);
    }
    const int32_t perRow = std::max(1, m_nPerRow);
    m_nPerRow = perRow;
    const int32_t panelWidth = static_cast<int32_t>((right - design.left) * s);
    const int32_t panelHeight = static_cast<int32_t>((bottom - design.top) * s);
    const int32_t count = static_cast<int32_t>(m_arrPanels.size());
    for (int32_t k = 0; k < count; ++k) {
        BoardHostedPanel* panel = m_arrPanels[static_cast<std::size_t>(k)];
        if (reassign) {
            panel->Form()->OnInitialUpdate();
            RemoveExcludedPairs(panel);
            if (static_cast<std::size_t>(k) < pairs.size() && !pairs[k].empty()) {
                AssignPair(panel, pairs[k]);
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
        panel->Form()->ChangeFont(m_host.FontEntry(), m_host.FontFollowsScale());
        panel->Form()->show();
    }
    const rateboard::PanelGrid used = rateboard::PanelGridOf(count, perRow);
    const int32_t cellWidth = right - design.left + kPanelGap;
    const int32_t cellHeight = bottom - design.top + kPanelGap;
    m_ptContentExtent = {originX + cellWidth * used.columnsUsed,
                         originY + used.rowsUsed * cellHeight};
    const int32_t formWidth =
        static_cast<int32_t>(cellWidth * used.columnsUsed * s) + (m_host.FontEntry() == 3 ? 2 : 0);
    const int32_t formHeight =
        static_cast<int32_t>(used.rowsUsed * cellHeight * s) + static_cast<int32_t>(26 * s);
    if (!keepFrame) {
        // A frame keeps the panel area's height, and grows to show every row: the form has no
        // scroll bars to reach rows below the frame.
        m_host.ResizeForPanels(formWidth, formHeight, std::max(m_rcArea.height(), formHeight));
    }
    m_bInLayout = false;
}

void RateBoardPanels::OnAreaResized(int32_t cx, int32_t cy) {
    if (m_bInLayout || !m_bLoaded || m_arrPanels.empty()) {
        return;
    }
    m_rcArea.right = m_rcArea.left + cx;
    m_rcArea.bottom = m_rcArea.top + cy;
    const int32_t panelWidth = m_arrPanels.front()->Form()->width();
    m_nPerRow = std::max(1, cx / (panelWidth + kPanelGap));
    Layout(false, true);
}

// --- product-list changes ------------------------------------------------------------------------

void RateBoardPanels::OnProductListChanged() {
    if (m_bLoaded) {
        Resync();
        return;
    }
    // The first load failed earlier: try again and lay the new panels out, so none is left
    // without its initial update.
    Load();
    if (!m_arrPanels.empty()) {
        Layout(true, false);
    }
}

void RateBoardPanels::Resync() {
    m_bResync = false;
    const std::vector<std::string> pairs = m_host.BoardPairs();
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
            const HiddenWhileCreating hidden(&m_board);
            panel = CreatePanel();
        }
        if (!panel) {
            break;
        }
        panel->Form()->OnInitialUpdate();
        panel->ResetFontEntry();
        panel->Form()->ChangeFont(m_host.FontEntry(), m_host.FontFollowsScale());
        RemoveExcludedPairs(panel);
        if (!pairs[j].empty()) {
            AssignPair(panel, pairs[j]);
        }
    }
    while (m_arrPanels.size() > n) {
        DestroyLast();
    }
    m_nCount = static_cast<int32_t>(m_arrPanels.size());
    Layout(false, false);
}

// --- handing on --------------------------------------------------------------------------------

void RateBoardPanels::ChangeFont(int32_t entry, bool scale) {
    for (BoardHostedPanel* panel : m_arrPanels) {
        if (scale) {
            panel->ResetFontEntry();
        }
        panel->Form()->ChangeFont(entry, scale);
    }
    if (!m_arrPanels.empty()) {
        Layout(false, false);
    }
}

void RateBoardPanels::ChangeTheme(int32_t theme) {
    for (BoardHostedPanel* panel : m_arrPanels) {
        panel->Form()->ChangeTheme(theme);
    }
}

void RateBoardPanels::TradingSessionStatus(const std::string& status) {
    for (BoardHostedPanel* panel : m_arrPanels) {
        panel->Form()->TradingSessionStatus(status);
    }
}

void RateBoardPanels::PassPrices(const std::vector<CPriceInfo>& prices) {
    for (BoardHostedPanel* panel : m_arrPanels) {
        panel->Form()->UpdatePriceInfo(prices);
    }
}

void RateBoardPanels::ApplySavedPairs(const std::vector<std::string>& pairs) {
    const std::size_t count = std::min(m_arrPanels.size(), pairs.size());
    for (std::size_t i = 0; i < count; ++i) {
        BoardHostedPanel* panel = m_arrPanels[i];
        if (CurrencyPairUtil::SelCodeCombo(panel->GetCodeCombo(), pairs[i]) >= 0) {
            panel->Form()->OnSelchangeCodeCombo(pairs[i]);
        }
    }
}

std::vector<std::string> RateBoardPanels::Pairs() const {
    std::vector<std::string> pairs;
    for (BoardHostedPanel* panel : m_arrPanels) {
        pairs.push_back(panel->GetCurrencyPair());
    }
    return pairs;
}
