#pragma once
// The bridge's tests: a client agent without a transport (kxtest::BridgeAgent) put in the agent
// container for the life of the fixture, beside a message pump and an error manager; the fixture
// ends with the process-wide bridge destroyed.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "kxtest/RecordingAgents.h"
#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"

namespace bridgetest {

using Clock = std::chrono::steady_clock;
using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

// The bridge's agent (kxtest::BridgeAgent: blocking requests answered at once, asynchronous ones
// by the test).
using TestAgent = kxtest::BridgeAgent;

// Records every outcome it receives, by kind and user text.
struct RecordingHandler : CVodavoZeverWnd {
    std::vector<std::string> outcomes;  // "reply:<user>", "canceled:<user>", "error:<user>"

    static std::string text(void* user) { return user ? static_cast<const char*>(user) : ""; }
    void onReply(const MessagePtr& r, const MessagePtr& q, void* user) override {
        outcomes.push_back("reply:" + text(user));
        CVodavoZeverWnd::onReply(r, q, user);
    }
    void onCanceled(const MessagePtr& q, void* user) override {
        outcomes.push_back("canceled:" + text(user));
        CVodavoZeverWnd::onCanceled(q, user);
    }
    void onTimeout(const MessagePtr& q, void* user) override {
        outcomes.push_back("timeout:" + text(user));
        CVodavoZeverWnd::onTimeout(q, user);
    }
    void onError(const MessagePtr& q, const kxl::ErrorInfo& e, void* user) override {
        outcomes.push_back("error:" + text(user));
        CVodavoZeverWnd::onError(q, e, user);
    }
};

class BridgeFixture : public testing::Test {
protected:
    BridgeFixture() {
        errors_ = kxl::RefCountedPtr<kxl::VodavoZeverErrorManagerImpl>(
            new kxl::VodavoZeverErrorManagerImpl());
        agent_ = kxl::RefCountedPtr<TestAgent>(new TestAgent());
        container()->setVodavoZever(agent_.get());
        container()->setErrorManager(errors_.get());
    }
    ~BridgeFixture() override {
        CVodavoZeverWnd::DestroyVodavoZeverWnd();
        container()->setVodavoZever(nullptr);
        container()->setErrorManager(nullptr);
    }
    static kxl::VodavoZeverContainer* container() { return kxl::VodavoZeverContainer::instance(); }
    TestAgent& agent() { return *agent_; }

    platform::QtMessagePump pump_;
    kxl::RefCountedPtr<kxl::VodavoZeverErrorManagerImpl> errors_;
    kxl::RefCountedPtr<TestAgent> agent_;
};

}  // namespace bridgetest
