// A stand-in for the quick-order rate panel library, for the board's panel display tests. It
// exports CreateScreen, DestroyScreen and BoardHostedPanel like the real library and records
// what the board asks of each panel as Qt properties of the panel's form, which the tests read
// without knowing this class:
//   "initialUpdates", "fontChanges", "ownRequests" (price requests the panel sent itself),
//   "skippedRequests", "bid" (of its pair from the last UpdatePriceInfo), "theme", "session",
//   "listChanges".

#include <QComboBox>
#include <QVariant>
#include <string>
#include <vector>

#include "KXBizManager/kit/BoardHostedPanel.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXCommonLib/forms/CKXFormView.h"

namespace {

// Builds a panel that the board drives through two views of one object: the CKXFormView pointer
// that CreateScreen hands out, and the BoardHostedPanel interface obtained from it by the export
// of that name. Calls on either view leave their trace as properties on the form. Counters need no
// setup, since a property never set reads as 0 and the first bump makes it 1. DestroyScreen ends
// the panel through the same form pointer.
void Bump(QWidget* widget, const char* name) {
    widget->setProperty(name, widget->property(name).toInt() + 1);
}

class FakePanel final : public CKXFormView, public BoardHostedPanel {
public:
    FakePanel() : m_combo(new QComboBox(this)) {}

    CKXFormView* Form() override { return this; }
    void SetBoardHosted(int32_t hosted) override { m_hosted = hosted; }
    int32_t IsBoardHosted() const override { return m_hosted; }
    // The flag serves one change of pair and is then cleared by OnSelchangeCodeCombo.
    void SetSkipPriceRequest(int32_t skip) override { m_skip = skip; }
    const std::string& GetCurrencyPair() const override { return m_pair; }
    void ClearCurrencyPair() override { m_pair.clear(); }
    QComboBox* GetCodeCombo() const override { return m_combo; }
    void ResetFontEntry() override { m_fontReset = true; }
    platform::ui::Rect GetPanelDesignRect() const override { return m_design; }

    void OnInitialUpdate() override {
        CKXFormView::OnInitialUpdate();
        Bump(this, "initialUpdates");
        FillCombo();
        // Must be marked as hosted before this update, or the design size stays 272 by 170 instead
        // of 276 by 114.
        if (m_hosted) {
            m_design = {0, 0, 272 + 4, 114};
        }
    }
    void ChangeFont(int32_t, bool) override {
        Bump(this, "fontChanges");
        resize(m_design.width(), m_design.height());
    }
    void OnSelchangeCodeCombo(const std::string& pair) override {
        // Choosing the current pair counts as no request and leaves a pending skip flag set for
        // the next real change.
        if (pair == m_pair) {
            return;
        }
        m_pair = pair;
        setProperty("pair", QString::fromStdString(pair));
        if (m_skip) {
            m_skip = 0;
            Bump(this, "skippedRequests");
        } else {
            Bump(this, "ownRequests");
        }
    }
    void UpdatePriceInfo(const std::vector<CPriceInfo>& prices) override {
        for (const CPriceInfo& price : prices) {
            // A list without this pair leaves the last bid standing. The text is stored as given,
            // so a bid read as 170.100 was already padded by the caller.
            if (price.currencyPair == m_pair) {
                setProperty("bid", QString::fromStdString(price.bidStreamingPrice));
            }
        }
    }
    void ChangeTheme(int32_t theme) override { setProperty("theme", theme); }
    void TradingSessionStatus(const std::string& status) override {
        setProperty("session", QString::fromStdString(status));
    }
    void OnChangeCurrencyList() override {
        Bump(this, "listChanges");
        FillCombo();
    }

private:
    void FillCombo() {
        // Cleared first so that a list change does not double the entries. The panel's current
        // pair is not touched, even if it is no longer offered.
        m_combo->clear();
        for (const tagMASTER_INFO* info : MasterDataLookup().UserCurrencyList()) {
            m_combo->addItem(QString::fromStdString(info->currencyPair),
                             QString::fromStdString(info->currencyPair));
        }
    }

    QComboBox* m_combo;
    int32_t m_hosted = 0;
    int32_t m_skip = 0;
    bool m_fontReset = false;
    std::string m_pair;
    platform::ui::Rect m_design{0, 0, 272, 170};
};

}  // namespace

// C linkage keeps the plain names for lookup in the loaded library, and default visibility exports
// them even when the build hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT int CreateScreen(void* parent, void** outScreen, const char*) {
    // The pointer goes out as CKXFormView before it becomes void, because the other exports cast
    // it back to exactly that type.
    auto* panel = new FakePanel();
    panel->Create(static_cast<QWidget*>(parent), platform::ui::Rect{0, 0, 272, 170});
    *outScreen = static_cast<CKXFormView*>(panel);
    return 1;
}

FAKE_EXPORT int DestroyScreen(void* screen) {
    delete static_cast<CKXFormView*>(screen);
    return 1;
}

// The function has the same name as the interface, so the word class is what picks out the type.
FAKE_EXPORT class BoardHostedPanel* BoardHostedPanel(void* screen) {
    if (!screen) {
        return nullptr;
    }
    // Going through FakePanel lets the return adjust the address to the second base; a form of
    // another class gives null.
    return dynamic_cast<FakePanel*>(static_cast<CKXFormView*>(screen));
}
