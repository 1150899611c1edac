// The communication stack of the client-agent bridge: building and tearing down the agent stack,
// and sending, subscribing and cancelling through the agent in the container.
#include "bridge/CommStack.h"

#include <algorithm>
#include <cerrno>

#include "bridge/CommSettings.h"
#include "platform/core/UiThread.h"
#include "tradeagent-api/VodavoZever.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManager.h"
#include "varenda-tradeagent/AgentStack.h"

namespace bridge {

namespace {

// The container and its error manager can each be null, so both are tested. Send and SendAndWait
// call this just before a request, so that component errors left from earlier work are cleared
// first.
void ClearComponentErrors() {
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    if (container != nullptr && container->getErrorManager() != nullptr)
        container->getErrorManager()->clearErrorForAllComponents(0);
}

}  // namespace

CommStack::CommStack() = default;

// Runs the same teardown as an explicit Cleanup, so destroying an object whose stack is still up
// is also bound to the UI thread.
CommStack::~CommStack() {
    Cleanup();
}

// stack_ marks whether the stack is up. A second call returns true at once and ignores its
// arguments; new settings take effect only after Cleanup and another Init.
bool CommStack::Init(const std::string& appPath, const kxl::ErrorAlertDialogFactory& alerts,
                     kxl::ErrorInfo* error) {
    KX_CHECK_UI_THREAD();
    if (stack_)
        return true;
    const platform::Result<kxbridge::CommSettings> read = kxbridge::ReadCommSettings(appPath);
    if (!read) {
        if (error != nullptr) {
            // A settings failure is reported as POSIX EINVAL, with the message that names the
            // setting. The caller may pass no error object, hence the null test.
            error->setDomain(kxl::ErrorInfo::ErrorDomain_POSIX);
            error->setErrorCode(EINVAL);
            error->setErrorMessage(read.error().message);
        }
        return false;
    }
    const kxbridge::CommSettings& settings = *read;
    kxl::AgentStackSettings stackSettings;
    stackSettings.agentConfig = settings.agent;
    stackSettings.newsProperties = settings.news;
    stackSettings.chartProperties = settings.chart;
    stackSettings.errorMessageFile = settings.errorMessageFile;
    stackSettings.errorAlerts = alerts;
    stack_ = kxl::AgentStack::start(stackSettings, error);
    if (!stack_)
        return false;
    // Stored only once the stack has started, so a failed Init leaves no maintenance pages behind.
    maintenanceUrls_ = settings.maintenanceUrls;
    return true;
}

void CommStack::Start() {
    if (kxl::VodavoZever* agent = Agent())
        agent->asyncStart();
}

// Handlers and listeners are removed before the agent stops, so they are no longer registered
// while it shuts down. The stack itself stays until Cleanup, but handlers added through Subscribe
// are gone and must be added again.
void CommStack::Stop() {
    if (kxl::VodavoZever* agent = Agent()) {
        agent->removeAllMessageHandlers();
        agent->removeAllVodavoZeverListeners();
        agent->stop();
    }
}

void CommStack::Logout() {
    if (kxl::VodavoZever* agent = Agent())
        agent->logout();
}

// Can be called repeatedly: without a stack it only empties the URL list, and the thread check is
// skipped. The stack is stopped before its pointer is released.
void CommStack::Cleanup() {
    if (stack_) {
        KX_CHECK_UI_THREAD();
        stack_->stop(kxl::ContainerAtStop::Clear);
        stack_.reset();
    }
    maintenanceUrls_.clear();
}

// An exact match: a listed address without its final slash is not recognised. With no stack up the
// list is empty and the answer is false.
bool CommStack::IsMaintenancePage(const std::string& url) const {
    return std::find(maintenanceUrls_.begin(), maintenanceUrls_.end(), url) !=
           maintenanceUrls_.end();
}

// Looked up anew on each call instead of being stored, so no pointer outlives a teardown. Callers
// must handle null and do not own the result.
kxl::VodavoZever* CommStack::Agent() {
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    return container != nullptr ? container->getVodavoZever() : nullptr;
}

// With no agent the returned operation is empty and the handler has not been passed on, so the
// caller must not wait for a reply.
kxl::RefCountedPtr<kxl::AsyncRequestOperation> CommStack::Send(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::AsyncReplyHandler* handler,
    void* user) {
    kxl::VodavoZever* const agent = Agent();
    if (agent == nullptr)
        return {};
    ClearComponentErrors();
    return agent->asyncRequest(message, handler, user);
}

// With no agent the result is empty and error is left untouched, so test the returned message and
// not error alone.
kxl::RefCountedPtr<kxl::VodavoZeverMessage> CommStack::SendAndWait(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::ErrorInfo* error) {
    kxl::VodavoZever* const agent = Agent();
    if (agent == nullptr)
        return {};
    ClearComponentErrors();
    return agent->request(message, error);
}

void CommStack::Cancel(kxl::AsyncReplyHandler* handler) {
    if (kxl::VodavoZever* agent = Agent())
        agent->cancelAsyncRequestsByHandler(handler);
}

// Narrower than the overload above: the path is passed along with the handler, where the other
// names the handler alone.
void CommStack::Cancel(kxl::AsyncReplyHandler* handler, const std::string& path) {
    if (kxl::VodavoZever* agent = Agent())
        agent->cancelAsyncRequestsByHandler(handler, path);
}

// The handler is registered before the subscription is made, so a notice that arrives at once
// already finds it. With no agent, 0 is returned and nothing is registered.
int CommStack::Subscribe(const std::string& topic, const std::string& key,
                         kxl::VodavoZeverNoticeMessageHandler* handler) {
    kxl::VodavoZever* const agent = Agent();
    if (agent == nullptr)
        return 0;
    agent->addMessageHandler(topic, key, handler);
    return agent->subscribe(topic, key);
}

// The handler goes first, so notices that still arrive while the subscription ends no longer reach
// it.
int CommStack::Unsubscribe(const std::string& topic, const std::string& key,
                           kxl::VodavoZeverNoticeMessageHandler* handler) {
    kxl::VodavoZever* const agent = Agent();
    if (agent == nullptr)
        return 0;
    agent->removeMessageHandler(topic, key, handler);
    return agent->unsubscribe(topic, key);
}

}  // namespace bridge
