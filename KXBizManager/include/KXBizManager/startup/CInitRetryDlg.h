#pragma once
// The start-up retry dialog: the installation's introductory text (System.ini, section
// "INIT_ERRMSG", key "01"), a line break and the error of the failed start-up request, with
// "再試行" (retry, command 4000) and "アプリケーション終了" (end the application, command 2).
// Both buttons end the dialog with OK, so only m_bRetry tells them apart; Escape and the close
// box count as the second button.
//
// The managers that load start-up data reach it through AskInitRetry (InitRetry.h), which runs
// it; only code that looks at the dialog itself includes this header. UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <string>

#include "KXBizManager/startup/InitRetry.h"
#include "platform/ui/TemplateDialog.h"

#pragma GCC visibility push(default)

inline constexpr int32_t kInitRetryTemplateId = 331;
inline constexpr int32_t kIdInitRetryMessage = 1046;
inline constexpr int32_t kIdInitRetryButton = 4000;

class CInitRetryDlg : public platform::ui::TemplateDialog {
public:
    CInitRetryDlg();

    std::string m_strMessage;  // the error text, set before the dialog runs
    bool m_bRetry = false;     // the user chose retry

    // The text the text box shows: the installation text, "\n", then the message.
    std::string MessageBoxText() const;

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;

public:
    void reject() override;
};

#pragma GCC visibility pop
