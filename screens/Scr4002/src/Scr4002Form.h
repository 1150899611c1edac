#pragma once
// The withdrawal confirmation and receipt dialog (template 4002), opened by the withdrawal
// instruction screen in one of four modes, read from "LINK_CASHOUT_CONFIRM_ACCEPT":
//   "1" withdrawal confirmation: scheduled date and amount, "出金指示" and "戻る";
//   "2" withdrawal receipt: the acceptance message and "閉じる";
//   "3" cancel confirmation: the five values of the registered instruction, "取消実行" and "戻る";
//   "4" cancel receipt: as "2" for the cancel.
// The values come from the opener's CCashOutResponseInfo under "LINK_CASHOUTRESPONSE_INFO", read
// once while the dialog opens and never kept. The dialog sends nothing: 12017 ends it with 1,
// 12018 with 2, and the opener acts on the result. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/kit/FormBandCut.h"
#include "platform/ui/DialogTemplate.h"

class CKXButton;
class CKXGrid;
class CKXStatic;

class Scr4002Form : public CKXFormView {
public:
    static constexpr int32_t kScreenNo = 4002;
    static constexpr int32_t kIdMessage = 12037;
    static constexpr int32_t kIdNote = 12038;
    static constexpr int32_t kIdGrid = 8005;
    static constexpr int32_t kIdOk = 12017;
    static constexpr int32_t kIdBack = 12018;
    static constexpr int32_t kTemplateHeight = 165;

    Scr4002Form();
    ~Scr4002Form() override;

    static platform::ui::DialogTemplate Template();
    bool CreateForm(QWidget* parent);

    void OnInitialUpdate() override;
    void OnLinkDataEvent(const std::string& key) override;

    const std::string& Mode() const { return m_strMode; }
    CKXStatic* MessageLabel() const { return m_pMessage; }
    CKXStatic* NoteLabel() const { return m_pNote; }
    CKXGrid* Grid() const { return m_pGrid; }
    CKXButton* OkButton() const { return m_pOk; }
    CKXButton* BackButton() const { return m_pBack; }

private:
    void Fill();
    // The bands of the form the mode leaves out (FormBandCollapse.h).
    std::vector<FormBand> BandsForMode() const;
    void SetTextsForMode();

    std::string m_strMode;
    CKXStatic* m_pMessage = nullptr;
    CKXStatic* m_pNote = nullptr;
    CKXGrid* m_pGrid = nullptr;
    CKXButton* m_pOk = nullptr;
    CKXButton* m_pBack = nullptr;
};
