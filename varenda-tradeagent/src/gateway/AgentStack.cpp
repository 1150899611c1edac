/*
 * Builds the agent and the objects around it in dependency order, registers them in the
 * process-wide container and takes them down again. start returns a complete stack or null; on
 * failure the half-built stack's destructor calls stop, which copes with members never created.
 * The container and the agent are handed plain pointers from this stack, so stop withdraws them
 * before the members are released. Both start and an effective stop must run on the UI thread.
 */
#include "varenda-tradeagent/AgentStack.h"

#include "platform/core/UiThread.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"
#include "varenda-tradeagent/DaruChartService.h"
#include "varenda-tradeagent/DaruNewsService.h"
#include "varenda-tradeagent/DefaultErrorShower.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"

namespace kxl {

AgentStack::AgentStack() = default;

// Does nothing more if stop was already called, because started_ is false then.
AgentStack::~AgentStack() {
    stop();
}

std::unique_ptr<AgentStack> AgentStack::start(const AgentStackSettings& settings,
                                              ErrorInfo* error) {
    KX_CHECK_UI_THREAD();
    std::unique_ptr<AgentStack> stack(new AgentStack());
    VodavoZeverContainer* const container = VodavoZeverContainer::instance();

    CommonGwVodavoZever::initialize();
    // Set right after the global initialize, so that every later failure still reaches the
    // matching cleanup in stop.
    stack->started_ = true;

    stack->pool_ = std::make_unique<SimpleWindowsThreadPool>();
    stack->pool_->initialize(settings.poolSize);
    container->setThreadPool(stack->pool_.get());

    stack->agent_ = RefCountedPtr<CommonGwVodavoZever>(new CommonGwVodavoZever());
    container->setVodavoZever(stack->agent_.get());

    stack->errorManager_ =
        RefCountedPtr<VodavoZeverErrorManagerImpl>(new VodavoZeverErrorManagerImpl());
    stack->errorManager_->setVerbose(0);
    container->setErrorManager(stack->errorManager_.get());
    stack->agent_->setErrorManager(stack->errorManager_.get());

    stack->shower_ = std::make_unique<DefaultErrorShower>(settings.errorAlerts);
    // Without a file name the shower works with an empty table. A file that cannot be loaded fails
    // the whole start, before the agent is initialized.
    if (!settings.errorMessageFile.empty()) {
        ErrorInfo loadError;
        stack->shower_->loadMessages(settings.errorMessageFile, &loadError);
        if (loadError.hasError()) {
            if (error)
                *error = loadError;
            return nullptr;  // the destructor tears down what was built
        }
    }
    stack->agent_->addVodavoZeverListener(stack->shower_.get());

    ErrorInfo initError;
    // A missing configuration is replaced by a default-constructed one.
    const RefCountedPtr<VodavoZeverConfig> config =
        settings.agentConfig ? settings.agentConfig
                             : RefCountedPtr<VodavoZeverConfig>(new VodavoZeverConfig());
    stack->agent_->initialize(config, &initError);
    if (initError.hasError()) {
        if (error)
            *error = initError;
        return nullptr;
    }

    // News and charts are optional: without properties the service is not created and its member
    // stays null.
    if (settings.newsProperties) {
        stack->news_ = RefCountedPtr<DaruNewsService>(new DaruNewsService());
        stack->news_->initialize(settings.newsProperties);
        container->setXmlNewsService(stack->news_.get());
    }
    if (settings.chartProperties) {
        stack->chart_ = RefCountedPtr<DaruChartService>(new DaruChartService());
        stack->chart_->initialize(settings.chartProperties);
        container->setChartService(stack->chart_.get());
    }
    return stack;
}

// Gives up the agent alone, while the pool, error manager, shower and services stay. A later stop
// finds agent_ null and skips the agent's steps.
void AgentStack::releaseAgent() {
    KX_CHECK_UI_THREAD();
    if (!agent_)
        return;
    agent_->stop();
    if (shower_)
        agent_->removeVodavoZeverListener(shower_.get());
    // The container is cleared only if it still holds this agent, so one registered by someone
    // else in the meantime is left in place.
    if (VodavoZeverContainer* container = VodavoZeverContainer::instance();
        container != nullptr && container->getVodavoZever() == agent_.get())
        container->setVodavoZever(nullptr);
    agent_ = nullptr;
}

void AgentStack::stop(ContainerAtStop containerAtStop) {
    if (!started_)
        return;
    KX_CHECK_UI_THREAD();
    // Cleared before any teardown, so a nested or second call returns at once.
    started_ = false;
    if (chart_)
        chart_->stop();
    if (news_)
        news_->cancelAllPendingAsyncRequests();
    // The shower is removed as a listener while both objects exist, since the agent was given only
    // a plain pointer to it.
    if (agent_) {
        agent_->stop();
        if (shower_)
            agent_->removeVodavoZeverListener(shower_.get());
    }
    // The pool shuts down after the services and the agent have been told to stop, so they do so
    // while it is still running.
    if (pool_)
        pool_->shutdown();

    // The container lets go of the agent, the error manager, the news and the chart service.
    if (VodavoZeverContainer* container = VodavoZeverContainer::instance()) {
        // Destroy removes the container itself; otherwise it stays, with its entries emptied, for
        // a later start to fill. The pool is withdrawn in both cases because this stack owns it
        // and frees it below.
        if (containerAtStop == ContainerAtStop::Destroy) {
            container->setThreadPool(nullptr);
            VodavoZeverContainer::cleanup();
        } else {
            container->setVodavoZever(nullptr);
            container->setErrorManager(nullptr);
            container->setXmlNewsService(nullptr);
            container->setChartService(nullptr);
            container->setThreadPool(nullptr);
        }
    }
    // The services go before the agent, and the agent before the error manager, shower and pool
    // set up for it. The global cleanup comes last, mirroring initialize.
    chart_ = nullptr;
    news_ = nullptr;
    agent_ = nullptr;
    errorManager_ = nullptr;
    shower_.reset();
    pool_.reset();
    CommonGwVodavoZever::cleanup();
}

}  // namespace kxl
