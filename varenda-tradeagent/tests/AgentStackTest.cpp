// The start-up and tear-down of the agent stack: what the container holds after each, the process
// state a second stack finds, the failures that undo a half-built stack, and the line written
// when a service finds the process wiring missing.
#include "varenda-tradeagent/AgentStack.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "gateway/TransferWiring.h"
#include "kxtest/TestSupport.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"
#include "varenda-tradeagent/DaruChartService.h"
#include "varenda-tradeagent/DaruNewsService.h"
#include "varenda-tradeagent/DefaultErrorShower.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"

namespace {

using kxl::AgentStack;
using kxl::AgentStackSettings;
using kxl::ErrorInfo;
using kxl::VodavoZeverContainer;

// What the container and the process state hold, one line for a failure message.
std::string wiring() {
    const VodavoZeverContainer* c = VodavoZeverContainer::instance();
    return "agent=" + std::to_string(c->getVodavoZever() != nullptr) +
           " manager=" + std::to_string(c->getErrorManager() != nullptr) +
           " pool=" + std::to_string(c->getThreadPool() != nullptr) +
           " news=" + std::to_string(c->getXmlNewsService() != nullptr) +
           " chart=" + std::to_string(c->getChartService() != nullptr) +
           " window=" + std::to_string(kxl::AsyncUrlLoaderImpl::getUrlLoadingEventWindow());
}

// The configuration the agent needs at the least: the gateway's message definitions.
kxl::RefCountedPtr<kxl::VodavoZeverConfig> agentConfig() {
    kxl::RefCountedPtr<kxl::VodavoZeverConfig> config(new kxl::VodavoZeverConfig());
    config->setProperty("messagedef-file",
                        std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt");
    return config;
}

const char* const kNothingWired = "agent=0 manager=0 pool=0 news=0 chart=0 window=0";

AgentStackSettings fullSettings(const kxtest::TempDir& dir) {
    std::ofstream(dir.file("errors.txt")) << "NetworkFailure\tthe network is down\n";
    AgentStackSettings settings;
    settings.agentConfig = agentConfig();
    settings.newsProperties = kxl::RefCountedPtr<kxl::PropertySet>(new kxl::VodavoZeverConfig());
    settings.chartProperties = kxl::RefCountedPtr<kxl::PropertySet>(new kxl::VodavoZeverConfig());
    settings.errorMessageFile = dir.file("errors.txt");
    settings.poolSize = 3;
    return settings;
}

// Two stacks one after the other: the second must find the process as the first found it
// (a stale event window or pool in the container sends the second stack's events nowhere).
TEST(AgentStack, RegistersEveryPartAndLeavesNothingBehind) {
    kxtest::TempDir dir;
    ASSERT_EQ(kNothingWired, wiring());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("stack " + std::to_string(round + 1));
        ErrorInfo error;
        std::unique_ptr<AgentStack> stack = AgentStack::start(fullSettings(dir), &error);
        ASSERT_NE(nullptr, stack) << error.toString();
        EXPECT_FALSE(error.hasError()) << error.toString();

        const VodavoZeverContainer* c = VodavoZeverContainer::instance();
        EXPECT_EQ(c->getVodavoZever(), stack->agent());
        EXPECT_EQ(c->getErrorManager(), stack->errorManager());
        EXPECT_EQ(stack->agent()->getErrorManager(), stack->errorManager());
        EXPECT_EQ(c->getThreadPool(), stack->pool());
        EXPECT_EQ(3u, stack->pool()->getThreadCount());
        EXPECT_EQ(c->getXmlNewsService(), stack->newsService());
        EXPECT_EQ(c->getChartService(), stack->chartService());
        EXPECT_EQ(kxl::AsyncUrlLoaderImpl::getUrlLoadingEventWindow(), stack->agent()->getWindow());
        EXPECT_EQ("the network is down", stack->errorShower()->findErrorMessage("NetworkFailure"));
        EXPECT_TRUE(kxl::CheckTransferWiring("test"));

        stack->stop();
        EXPECT_EQ(kNothingWired, wiring());
        EXPECT_EQ(nullptr, stack->agent());
        stack->stop();  // a second stop does nothing
    }
}

TEST(AgentStack, ServicesWithoutPropertiesAreNotMade) {
    AgentStackSettings settings;
    settings.agentConfig = agentConfig();
    ErrorInfo error;
    std::unique_ptr<AgentStack> stack = AgentStack::start(settings, &error);
    ASSERT_NE(nullptr, stack) << error.toString();
    EXPECT_EQ(AgentStackSettings::kDefaultPoolSize, stack->pool()->getThreadCount());
    EXPECT_EQ(nullptr, stack->newsService());
    EXPECT_EQ(nullptr, stack->chartService());
    EXPECT_EQ("agent=1 manager=1 pool=1 news=0 chart=0 window=" +
                  std::to_string(stack->agent()->getWindow()),
              wiring());
    stack.reset();  // the destructor tears down
    EXPECT_EQ(kNothingWired, wiring());
}

// A stack that cannot start tells why and undoes what it built.
TEST(AgentStack, AFailedStartReportsTheCauseAndUndoesEverything) {
    kxtest::TempDir dir;
    struct Case {
        const char* name;
        std::string errorFileText;  // written to the error-text file; missing when empty
        bool agentConfigured;       // false: the agent's message definitions are missing
        std::string domain;
        int code;
    };
    const Case cases[] = {
        {"missing error-text file", "", true, ErrorInfo::ErrorDomain_POSIX, ENOENT},
        {"missing message definitions", "A\ta\n", false, ErrorInfo::ErrorDomain_POSIX, ENOENT},
        {"error-text line without TAB", "NetworkFailure down\n", true,
         kxl::VodavoZeverConstants::ErrorDomain_VodavoZever,
         kxl::VodavoZeverConstants::ERR_UnexpectedError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string("errors-") + c.name);
        if (!c.errorFileText.empty())
            std::ofstream(path) << c.errorFileText;
        AgentStackSettings settings = fullSettings(dir);
        settings.errorMessageFile = path;
        if (!c.agentConfigured)
            settings.agentConfig->setProperty("messagedef-file", dir.file("none.txt"));
        ErrorInfo error;
        EXPECT_EQ(nullptr, AgentStack::start(settings, &error));
        EXPECT_EQ(c.domain, error.getDomain()) << error.toString();
        EXPECT_EQ(c.code, error.getErrorCode()) << error.toString();
        if (c.agentConfigured) {
            EXPECT_NE(std::string::npos, error.getErrorMessage().find(path)) << error.toString();
        }
        EXPECT_EQ(kNothingWired, wiring());
    }
}

// A service initialised without the process wiring said nothing and its requests never ended.
TEST(AgentStack, MissingWiringIsNamedOnStandardError) {
    ASSERT_EQ(kNothingWired, wiring());
    testing::internal::CaptureStderr();
    const bool complete = kxl::CheckTransferWiring("news service");
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(complete);
    EXPECT_NE(std::string::npos, text.find("news service: no worker pool in the container"))
        << text;
    EXPECT_NE(std::string::npos, text.find("news service: no transfer event window")) << text;

    kxl::SimpleWindowsThreadPool pool;
    VodavoZeverContainer::instance()->setThreadPool(&pool);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(kxl::CheckTransferWiring("chart service"));
    const std::string onlyWindow = testing::internal::GetCapturedStderr();
    VodavoZeverContainer::instance()->setThreadPool(nullptr);
    EXPECT_EQ(std::string::npos, onlyWindow.find("worker pool")) << onlyWindow;
    EXPECT_NE(std::string::npos, onlyWindow.find("chart service: no transfer event window"))
        << onlyWindow;
}

}  // namespace
