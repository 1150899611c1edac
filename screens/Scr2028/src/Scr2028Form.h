#pragma once
// The all-settlement confirmation (screen "2028"): asks the user to confirm the order that
// settles every open position ("全決済注文を実行しますか？"), or, in its receipt layout, says
// the order was accepted. It sends nothing: the open-position list opens it as a modal dialog and
// sends order/DoAllSettlementOrder itself when the dialog ends with result 1.
//
// Link items read once while it opens (clear-on-read): ORDER_CONFIRM_ACCEPT ("1" confirmation,
// anything else receipt) and LINK_POSITIONSUM_INFO (the summaries to settle; taken so the item
// is empty afterwards, nothing of it is shown).
// "注文" / "閉じる" end the dialog with result 1, "戻る" / "約定履歴へ" with 3006.
//
// UI thread only.

#include <cstdint>
#include <string>

#include "KXCommonLib/forms/CKXFormView.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXStatic;

class Scr2028Form : public CKXFormView {
public:
    static constexpr int32_t kScreenNo = 2028;
    static constexpr int32_t kIdMessage = 12037;
    static constexpr int32_t kIdOk = 12031;
    static constexpr int32_t kIdBack = 12033;

    Scr2028Form();
    ~Scr2028Form() override;

    // The dialog template 2028 (357 x 65 dialog units, "MS UI Gothic" 6 pt).
    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;

    const std::string& Layout() const { return m_strLayout; }
    CKXStatic* MessageLabel() const { return m_pMessage; }
    CKXButton* OkButton() const { return m_pOk; }
    CKXButton* BackButton() const { return m_pBack; }

private:
    std::string m_strLayout;
    CKXStatic* m_pMessage = nullptr;
    CKXButton* m_pOk = nullptr;
    CKXButton* m_pBack = nullptr;
};
