#pragma once
// Logging in for the benchmarks that drive the client against the simulated broker: a
// synchronous login request through the bridge (which must be started), then the account as the
// login info manager keeps it after a login.

#include <string>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "tradeagent-api/MappedMessage.h"

// False, with the error's text, when the login request failed; the account is then not set.
inline bool BenchLogin(const std::string& loginId, const std::string& password,
                       std::string& errorText) {
    kxl::RefCountedPtr<kxl::MappedMessage> login(new kxl::MappedMessage());
    login->header().setMessageTypeId("login/Login");
    login->header().setMessageKind(kxl::MESSAGE_REQUEST);
    login->setFieldValue("loginId", loginId);
    login->setFieldValue("password", password);
    kxl::ErrorInfo error;
    if (!VodavoZeverWnd()->request(kxl::RefCountedPtr<kxl::VodavoZeverMessage>(login.get()), &error,
                                   false, false)) {
        errorText = error.toString();
        return false;
    }
    CAccountInfo account;
    account.loginId = loginId;
    account.password = password;
    LoginInfoManager()->SetAccountInfo(account);
    return true;
}
