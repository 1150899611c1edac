#pragma once
// The start-up and tear-down of the agent stack, in one place for the screen framework and the
// tests: the process-wide transport state, the worker pool, the gateway agent, the error manager
// and the error display, the news service and the chart service, each registered in the
// container (VodavoZeverContainer) where the rest of the process finds it.
//
// Order of start-up: CommonGwVodavoZever::initialize; the worker pool (registered); the agent
// (registered; its window becomes the transfer event window); the error manager (verbose 0,
// registered and given to the agent); the error display, loaded from the error-text file and
// added as a listener of the agent; the agent's initialize with the agent configuration; the
// news service and the chart service, each initialised with its property set and registered.
// Tear-down runs the other way: the services and the agent stop, the pool shuts down (running
// transfers end), the container lets go of what it holds, the display and the pool are
// destroyed and the process-wide transport state is cleaned up.
//
// Threads: start and stop on the UI thread only, one stack at a time per process.

#include <memory>
#include <string>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/PropertySet.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverConfig.h"
#include "varenda-tradeagent/ErrorAlertDialog.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class CommonGwVodavoZever;
class DaruChartService;
class DaruNewsService;
class DefaultErrorShower;
class SimpleWindowsThreadPool;
class VodavoZeverErrorManagerImpl;

struct AgentStackSettings {
    static constexpr unsigned kDefaultPoolSize = 40;

    RefCountedPtr<VodavoZeverConfig> agentConfig;  // null: an empty one, which the agent refuses
    RefCountedPtr<PropertySet> newsProperties;     // null: the news service is not made
    RefCountedPtr<PropertySet> chartProperties;    // null: the chart service is not made
    std::string errorMessageFile;                  // empty: the display has no texts of its own
    ErrorAlertDialogFactory errorAlerts;           // null: the display shows no alerts
    unsigned poolSize = kDefaultPoolSize;
};

// What becomes of the container when the stack is torn down.
enum class ContainerAtStop {
    Clear,    // it stays, empty, for a later stack (tests)
    Destroy,  // VodavoZeverContainer::cleanup: the process is ending
};

class AgentStack {
public:
    // Builds the stack in the order above. On a failure (the error-text file cannot be read, the
    // agent's configuration is refused) *error holds the cause, everything built so far is torn
    // down again and the result is null. error may be null.
    static std::unique_ptr<AgentStack> start(const AgentStackSettings& settings, ErrorInfo* error);
    // Tears the stack down unless stop() has done so already.
    ~AgentStack();
    AgentStack(const AgentStack&) = delete;
    AgentStack& operator=(const AgentStack&) = delete;

    // Tears the stack down in the order above; a second call does nothing.
    void stop(ContainerAtStop container = ContainerAtStop::Clear);

    // The parts; null once stopped (news and chart also when they were not asked for).
    CommonGwVodavoZever* agent() const { return agent_.get(); }
    VodavoZeverErrorManagerImpl* errorManager() const { return errorManager_.get(); }
    DefaultErrorShower* errorShower() const { return shower_.get(); }
    SimpleWindowsThreadPool* pool() const { return pool_.get(); }
    DaruNewsService* newsService() const { return news_.get(); }
    DaruChartService* chartService() const { return chart_.get(); }

    // Stops the agent and lets go of it, in the stack and in the container, while the rest of
    // the stack stays up: for tests of what becomes of late transfer events.
    void releaseAgent();

private:
    AgentStack();

    bool started_ = false;
    std::unique_ptr<SimpleWindowsThreadPool> pool_;
    RefCountedPtr<CommonGwVodavoZever> agent_;
    RefCountedPtr<VodavoZeverErrorManagerImpl> errorManager_;
    std::unique_ptr<DefaultErrorShower> shower_;
    RefCountedPtr<DaruNewsService> news_;
    RefCountedPtr<DaruChartService> chart_;
};

}  // namespace kxl

#pragma GCC visibility pop
