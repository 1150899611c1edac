// The bridge's communication stack on its own: built from an install folder and torn down with
// its owner, and sending, subscribing and cancelling through the agent in the container.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "VodavoZeverWndTestAgent.h"
#include "bridge/CommStack.h"
#include "kxtest/Messages.h"
#include "kxtest/TempDir.h"
#include "tradeagent-api/VodavoZeverContainer.h"

namespace commstacktest {

using bridge::CommStack;
using namespace bridgetest;
namespace fs = std::filesystem;

class CommStackTest : public BridgeFixture {};

// Guards the error state a request starts with: a component's error left from an earlier
// request must not colour the next one's outcome.
TEST_F(CommStackTest, SendingClearsEveryComponentsErrorFirst) {
    RecordingHandler form;
    for (const bool blocking : {false, true}) {
        SCOPED_TRACE(blocking ? "blocking" : "asynchronous");
        errors_->setErrorOfType(0, kxl::ErrorInfo::ComponentCode_Unknown);
        ASSERT_TRUE(errors_->hasErrorOfType(0, kxl::ErrorInfo::ComponentCode_Unknown));
        kxl::ErrorInfo error;
        if (blocking)
            EXPECT_TRUE(CommStack::SendAndWait(kxtest::RequestMessage("util/Echo"), &error));
        else
            EXPECT_TRUE(CommStack::Send(kxtest::RequestMessage("util/Echo"), &form, nullptr));
        EXPECT_FALSE(errors_->hasErrorOfType(0, kxl::ErrorInfo::ComponentCode_Unknown));
    }
    EXPECT_EQ(1u, agent().sent.size());
    EXPECT_EQ(1u, agent().sentSync.size());
}

TEST_F(CommStackTest, WithoutAnAgentNothingLeavesAndNothingBreaks) {
    container()->setVodavoZever(nullptr);
    RecordingHandler form;
    CommStack stack;
    kxl::ErrorInfo error;
    EXPECT_FALSE(CommStack::Send(kxtest::RequestMessage("util/Echo"), &form, nullptr));
    EXPECT_FALSE(CommStack::SendAndWait(kxtest::RequestMessage("util/Echo"), &error));
    EXPECT_EQ(0, CommStack::Subscribe("price", "USD/JPY", &form));
    EXPECT_EQ(0, CommStack::Unsubscribe("price", "USD/JPY", &form));
    CommStack::Cancel(&form);
    stack.Start();
    stack.Stop();
    stack.Logout();
    EXPECT_TRUE(form.outcomes.empty());
    EXPECT_TRUE(agent().sent.empty());
}

// Guards the owner's tear-down: a stack destroyed while it runs must not leave its agent, pool
// and error manager in the process-wide container.
TEST(CommStackLifetime, DestroyingARunningStackTearsItDown) {
    kxtest::TempDir app;
    fs::create_directories(app.file("Config"));
    fs::create_directories(app.file("Data"));
    for (const char* file : {"gwmessagedef.txt", "SystemErrors.txt"})
        fs::copy_file(std::string(KX_RESOURCES_DIR) + "/Data/" + file,
                      app.file(std::string("Data/") + file));
    kxl::VodavoZeverContainer* container = kxl::VodavoZeverContainer::instance();
    {
        CommStack stack;
        kxl::ErrorInfo error;
        ASSERT_TRUE(stack.Init(app.path(), {}, &error)) << error.toString();
        EXPECT_TRUE(stack.IsInitialized());
        EXPECT_NE(nullptr, CommStack::Agent());
        EXPECT_NE(nullptr, container->getThreadPool());
    }
    EXPECT_EQ(nullptr, CommStack::Agent());
    EXPECT_EQ(nullptr, container->getThreadPool());
    EXPECT_EQ(nullptr, container->getErrorManager());
}

}  // namespace commstacktest
