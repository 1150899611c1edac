#pragma once
// The main frame's notice handling: the five notice types it registers for, each turned into
// what the user sees and hears. The price notices ("price", "tradeprice") are not among them:
// the frame attaches the process's price feed to the agent instead (AttachPriceFeed in
// KXBizManager/kit/PriceFeed.h), which keeps the latest-price table and tells the screens.
//
//   "order", "execution"         status-bar line, order-message pop-up row, sound (OrderNotice.h)
//   "system_notification"        the end of the login (SystemNotice.h)
//   "reloadContract", "notification"  nothing here: the business data managers take their own
//
// The pop-up row is added with show command 1 (shown as it is), or 5 (shown) when the user
// switched the order-acceptance screens off; in that case nothing is added while the main
// window is minimised. Sounds play only from the install folder's Sound/ or the user's own
// folder; anything else beeps.
//
// UI thread only: the client agent calls the frame's notice handler there.

#include <string>

#include "notice/SystemNotice.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

struct tagOrderMsgInfo;

// What the dispatcher needs of the main window.
class INoticeShell {
public:
    virtual ~INoticeShell() = default;
    // Pane 1 of the status bar with the order icon ("21").
    virtual void ShowOrderStatus(const std::string& text) = 0;
    virtual bool IsShellMinimized() const = 0;
    // The business library's pop-up; false when the library or its export is missing.
    virtual bool AddOrderMessage(const tagOrderMsgInfo& row, int showCommand) = 0;
    // Stores the text (when given) as the re-login text and runs the re-login handling.
    virtual void EndLoginByNotice(const SystemNoticeAction& action) = 0;
};

class CNoticeDispatcher {
public:
    explicit CNoticeDispatcher(INoticeShell& shell) : m_shell(shell) {}

    void OnNotice(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice);

    // The notificationType and timestamp of the last order or execution notice shown.
    const std::string& LastOrderNoticeType() const { return m_strLastType; }
    const std::string& LastOrderNoticeTime() const { return m_strLastTime; }

    // Where notification sounds may come from: <app>/Sound and <app>/User/<login id> (the
    // latter only for a login id that is a safe folder name).
    static std::vector<std::string> AllowedSoundFolders();

private:
    void OnOrderNotice(const kxl::VodavoZeverMessage& notice);

    INoticeShell& m_shell;
    std::string m_strLastType;
    std::string m_strLastTime;
};
