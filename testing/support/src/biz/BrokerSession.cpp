/*
 * Starts, logs in and tears down the communication layer and the managers that tests share as
 * process-wide objects. A test starts the bridge, logs in, and ends the session so that the next
 * test begins without this one's state.
 */
#include "kxtest/BrokerSession.h"

#include <gtest/gtest.h>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "kxtest/Messages.h"

namespace kxtest {

void StartBridge(const BridgeMainFrame& mainFrame) {
    // Set before initComm(), so the frame is in place when communication starts.
    CVodavoZeverWnd::SetMainFrame(mainFrame);
    ASSERT_TRUE(VodavoZeverWnd()->initComm());
    VodavoZeverWnd()->startComm();
}

void RequestLogin(const std::string& loginId, const std::string& password) {
    kxl::ErrorInfo error;
    ASSERT_TRUE(VodavoZeverWnd()->request(
        RequestMessage("login/Login", {{"loginId", loginId}, {"password", password}}), &error,
        false, false))
        << error.toString();
}

void SetLoggedInAccount(const std::string& loginId, const std::string& password) {
    CAccountInfo account;
    account.loginId = loginId;
    account.password = password;
    LoginInfoManager()->SetAccountInfo(account);
}

void LogIn(const std::string& loginId, const std::string& password) {
    // A fatal assertion leaves only the function it is in; this check also stops here, so no
    // account is set after a failed login.
    ASSERT_NO_FATAL_FAILURE(RequestLogin(loginId, password));
    SetLoggedInAccount(loginId, password);
}

void EndBrokerSession() {
    // The managers go before the communication object, and the main frame is cleared last.
    DestroyPositionManager();
    DestroyOrderInfoManager();
    DestroyMasterManager();
    DestroyLoginInfoManager();
    CVodavoZeverWnd::DestroyVodavoZeverWnd();
    CVodavoZeverWnd::SetMainFrame({});
}

}  // namespace kxtest
