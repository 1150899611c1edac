#pragma once
// The steps every test against the simulated broker (kxtest::SimBrokerInstall) takes through the
// screen framework's bridge and the business managers: the communication stack started with the
// test's main window as the bridge's main frame, a login through the bridge, the logged-in
// account handed to the login info manager, and the teardown that leaves no manager or bridge
// behind for the next test. Library kx-test-support-biz; the test program brings KXBizManager
// (or its objects). UI thread only.
//
// The functions that check a step fail the test fatally; call them as
// ASSERT_NO_FATAL_FAILURE(...) so a test stops at the first step that failed.

#include <string>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"

namespace kxtest {

// The simulated broker's test account (testing/peers/broker/data/accounts.json).
inline constexpr const char* kBrokerLoginId = "tr01";
inline constexpr const char* kBrokerPassword = "Pw&s3cret=+x";

// Registers mainFrame as the bridge's main frame, then builds and starts the communication stack
// from the install folder (GetAppPath). Fails when the stack cannot be built.
void StartBridge(const BridgeMainFrame& mainFrame);

// Logs loginId in with a synchronous request through the bridge. Fails, naming the error, when
// no reply came.
void RequestLogin(const std::string& loginId, const std::string& password);

// Hands the account (its id and password) to the login info manager, as the login dialog does
// after a login.
void SetLoggedInAccount(const std::string& loginId, const std::string& password);

// RequestLogin, then SetLoggedInAccount with the same account.
void LogIn(const std::string& loginId = kBrokerLoginId,
           const std::string& password = kBrokerPassword);

// Destroys the position, order, master and login info managers and the bridge (which stops the
// stack), and clears the bridge's main frame. Safe when some of them were never made.
void EndBrokerSession();

}  // namespace kxtest
