#pragma once
// The settings dialog "設定画面": the page list on the left (the settings entries of the menu
// definition), the current page on the right under its bold title, and OK, Cancel and Apply
// below (on the mail page the confirmation-code button and a second cancel button instead).
//
// - Choosing another entry (by mouse: the arrow keys do nothing in the list) cancels the shown
//   page's requests, runs its Cancel and deletes it, dropping its edits, then makes the chosen
//   page from the page table.
// - OK saves the page (SaveData) and closes the dialog only when it succeeded; Apply applies it
//   and keeps the dialog open; Cancel, the second cancel button, Escape in the dialog and
//   WM_KX_SETUP_CANCEL from a page cancel the requests of the dialog and the page, run the
//   page's Cancel and close the dialog.
// - RequestAccountMargin refreshes the margin record that the leverage page reads.
// UI thread only.

#include <QLabel>
#include <cstdint>
#include <memory>

#include "KXBizManager/records/CShokokinJyokyoData.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXMainSetup/setup/CSetupBaseDlg.h"
#include "platform/ui/FlatTree.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"

inline constexpr int32_t kMainSetupTemplateId = 320;
inline constexpr int32_t kIdSetupTree = 1031;
inline constexpr int32_t kIdSetupTitle = 12031;
inline constexpr int32_t kIdSetupFrame = 1359;
inline constexpr int32_t kIdSetupApply = 1001;
inline constexpr int32_t kIdSetupAuthCode = 1002;
inline constexpr int32_t kIdSetupCancel2 = 1003;

// The dialog's template (320).
platform::ui::DialogTemplate MainSetupTemplate();

// The page list: a flat tree whose selection moves by mouse only.
class CTreeCtrlEx : public platform::ui::FlatTree {
public:
    explicit CTreeCtrlEx(QWidget* parent);
};

class CMainSetupDlg : public platform::ui::TemplateDialog, public CVodavoZeverWnd {
public:
    explicit CMainSetupDlg(int32_t pageId, QWidget* parent = nullptr);
    ~CMainSetupDlg() override;

    int32_t GetCurrentPageId() const { return m_nCurrentPageId; }
    CSetupBaseDlg* GetCurrentPage() const { return m_pCurrentPage.get(); }

    // Refreshes the margin record from reference/GetAccountMargin (synchronously); a failure
    // is shown as every request failure of the pages is.
    bool RequestAccountMargin();
    const CShokokinJyokyoData& GetMarginStatus() const { return m_MarginStatus; }

    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    platform::WindowHandle GetOwnWindowHandle() const override { return m_Binding.handle(); }

    void reject() override;

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;

private:
    void OnTvnSelchangedTree(int32_t index);
    void CreatePage();
    void DestroyPage();
    void OnBnClickedOk();
    void OnBnClickedApply();
    void OnBnClickedAuthCode();
    void OnBnClickedCancel();
    // Colours the dialog, its page list, its buttons and the page shown in the current theme: at
    // the start, and again when the page has applied another theme, so the open dialog looks as
    // one opened in that theme.
    void ApplyTheme();
    void SetButtonVisible(int32_t id, bool visible);
    void SetButtonEnabled(int32_t id, bool enabled);
    QWidget* Control(int32_t id) const { return control(id); }

    int32_t m_nCurrentPageId = 0;
    // The theme the dialog is coloured in (-1 before the start).
    int32_t m_nTheme = -1;
    std::unique_ptr<CSetupBaseDlg> m_pCurrentPage;
    CShokokinJyokyoData m_MarginStatus;
    CTreeCtrlEx* m_pTree = nullptr;
    platform::ui::MessageWindowBinding m_Binding;
};
