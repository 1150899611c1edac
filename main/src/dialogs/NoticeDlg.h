#pragma once
// The two notices that show a text file of the install folder's Data folder and a web link:
// the quick-order terms to accept before the quick-order screen is first used
// (CQuickAgreeDlg: "同意する" ends with OK, "同意しない" with Cancel; its link opens the
// quick-order manual of Data/URL.ini [SCREEN_URL] "QUICK"), and the notice that past history is
// in the web version (COldDataGotoWebDlg: "WEB版 ログイン" opens [SCREEN_URL] "LOGIN" in the
// browser and ends with OK).
//
// A text file that cannot be opened is reported ("<file> ファイルオープンエラー") and the text
// stays empty. Only http and https addresses are opened.

#include <string>

#include "platform/ui/TemplateDialog.h"

class QLabel;

inline constexpr int32_t kQuickAgreeTemplateId = 329;
inline constexpr int32_t kOldDataGotoWebTemplateId = 331;
inline constexpr int32_t kIdNoticeTextEdit = 1064;
inline constexpr int32_t kIdWebLoginLink = 6;
inline constexpr int32_t kIdQuickManualLink = 7;

// Data/URL.ini [SCREEN_URL] key, empty when missing.
std::string ReadScreenUrl(const std::string& key);

class CNoticeTextDlg : public platform::ui::TemplateDialog {
public:
    // The text shown (lines joined with "\r\n").
    const std::string& GetNoticeText() const { return m_strText; }
    QLabel* GetLink() const;

protected:
    CNoticeTextDlg(platform::ui::DialogTemplate dialogTemplate, QWidget* parent,
                   std::string fileName, int32_t linkId);
    void onInitDialog() override;
    // Sets the link control's address and text (blue, not underlined, sized to its content).
    void SetLink(const std::string& url);

private:
    std::string m_strFileName;
    int32_t m_nLinkId;
    std::string m_strText;
};

class CQuickAgreeDlg : public CNoticeTextDlg {
public:
    explicit CQuickAgreeDlg(QWidget* parent = nullptr);

protected:
    void onInitDialog() override;
};

class COldDataGotoWebDlg : public CNoticeTextDlg {
public:
    explicit COldDataGotoWebDlg(QWidget* parent = nullptr);

protected:
    void onCommand(int32_t id) override;
};
