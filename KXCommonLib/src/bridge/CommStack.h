#pragma once
// The communication stack of the client-agent bridge, owned by the process-wide bridge object:
// the agent connection and what passes through it.
//
// - Building: Init reads the install folder's settings (CommSettings.h) and starts the agent
//   stack (the agent, its transfer pool, the push channel, news and chart services and the
//   error display) into the agent container; Cleanup, or the destruction of this object, tears
//   it down again.
// - Sending: requests go to the agent in the container (a test puts its own there without a
//   stack), with the error state of every component cleared first, as each new request starts
//   with a clean slate.
// - Receiving: subscriptions register the handler for the topic's notices at the agent.
// - Cancelling: by handler, at the agent; the agent reports each cancellation at once.
//
// Every call finds the agent through the container, so it does nothing (or returns null / 0)
// while no agent is there. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "tradeagent-api/AsyncRequestOperation.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"
#include "varenda-tradeagent/ErrorAlertDialog.h"

namespace kxl {
class AgentStack;
class AsyncReplyHandler;
class VodavoZever;
class VodavoZeverNoticeMessageHandler;
}  // namespace kxl

namespace bridge {

class CommStack {
public:
    CommStack();
    // Tears a running stack down.
    ~CommStack();
    CommStack(const CommStack&) = delete;
    CommStack& operator=(const CommStack&) = delete;

    // Builds the stack from Config/System.ini, Config/CommInfo.ini and the Data folder under
    // appPath, with the error display's alerts. True at once when it runs already. False, with
    // the cause in *error and nothing left running, when a setting is refused (the message names
    // it), the error-text table cannot be read or the agent refuses its configuration.
    bool Init(const std::string& appPath, const kxl::ErrorAlertDialogFactory& alerts,
              kxl::ErrorInfo* error);
    bool IsInitialized() const { return stack_ != nullptr; }
    // The agent's asyncStart.
    void Start();
    // On the agent: every notice handler and listener removed, then stop.
    void Stop();
    void Logout();
    // Tears the stack down (pool, container, error display, process-wide transport state).
    void Cleanup();
    // True when url is one of the maintenance pages of the running stack.
    bool IsMaintenancePage(const std::string& url) const;

    // The agent in the container; null before Init and after Cleanup (unless a test put one).
    static kxl::VodavoZever* Agent();

    // Sends an asynchronous request; the agent delivers its one outcome to handler. Null without
    // an agent (nothing is reported then: the caller reports it).
    static kxl::RefCountedPtr<kxl::AsyncRequestOperation> Send(
        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::AsyncReplyHandler* handler,
        void* user);
    // Sends a blocking request. Null on failure with *error filled; error must not be null.
    static kxl::RefCountedPtr<kxl::VodavoZeverMessage> SendAndWait(
        const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::ErrorInfo* error);
    // Cancels the handler's requests at the agent (of the path only, with a path).
    static void Cancel(kxl::AsyncReplyHandler* handler);
    static void Cancel(kxl::AsyncReplyHandler* handler, const std::string& path);

    // Registers handler for the notices of (topic, key) and subscribes: the agent's count of
    // subscriptions of the pair afterwards, 0 without an agent.
    static int Subscribe(const std::string& topic, const std::string& key,
                         kxl::VodavoZeverNoticeMessageHandler* handler);
    // The reverse: the remaining count.
    static int Unsubscribe(const std::string& topic, const std::string& key,
                           kxl::VodavoZeverNoticeMessageHandler* handler);

private:
    std::unique_ptr<kxl::AgentStack> stack_;
    // The maintenance pages of the running stack; a redirect to one of them ends the session.
    std::vector<std::string> maintenanceUrls_;
};

}  // namespace bridge
