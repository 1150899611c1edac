#pragma once
// An agent wired as the client wires it (AgentStack: worker pool in the container, error manager
// and display, the agent's window on this thread), the test gateway and, when asked, the push peer
// beside it. Handlers and listeners that record what reached them, on which thread.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kxtest/FunctionRef.h"
#include "kxtest/TestSupport.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"
#include "tradeagent-api/VodavoZeverListener.h"
#include "varenda-tradeagent/AgentStack.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"

namespace kxtest {

// Every outcome one handler received.
struct RecordingReplyHandler : kxl::AsyncReplyHandler {
    struct Outcome {
        std::string kind;  // "reply", "timeout", "canceled", "error"
        kxl::ErrorInfo error;
        kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply;
        std::string userText;  // the user pointer read as text (the agreement document's path)
        bool onUiThread = false;
    };
    std::vector<Outcome> outcomes;
    bool readUserAsText = false;

    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, void* user) override;
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, void*) override;
    void onCanceled(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, void*) override;
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, const kxl::ErrorInfo& error,
                 void*) override;
    std::string kinds() const;

private:
    Outcome& add(const std::string& kind);
};

struct RecordingListener : kxl::VodavoZeverListener {
    std::vector<std::string> events;
    std::vector<kxl::ErrorInfo> errors;
    int connected = 0;
    bool allOnUiThread = true;

    void onAllDodividProcessCompleted(kxl::VodavoZever*, const kxl::RecordData&) override {}
    void onLoginReplyMessage(kxl::VodavoZever*, const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&,
                             bool, const std::string&, const std::string&) override {}
    void onReloginRequired(kxl::VodavoZever*, const kxl::ErrorInfo&) override {}
    void onError(kxl::VodavoZever*, const kxl::ErrorInfo& error) override;
    void onConnected(kxl::VodavoZever*) override;
    void onFileDownloaded(kxl::VodavoZever*, const kxl::FileDownloadInfo&, const char*,
                          uint32_t) override {}
    void onStopped(kxl::VodavoZever*, const kxl::ErrorInfo* error) override;
    void onRealTimeServiceStarted(kxl::VodavoZever*, bool) override {}
    void onRealTimeServiceStopped(kxl::VodavoZever*, const kxl::ErrorInfo*) override {}

private:
    void note(const std::string& event);
};

struct RecordingNoticeHandler : kxl::VodavoZeverNoticeMessageHandler {
    std::vector<kxl::RefCountedPtr<kxl::VodavoZeverMessage>> notices;
    bool allOnUiThread = true;
    std::function<void()> onNotice;
    void onNoticeMessage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) override;
};

// The password the tests log in as "tr01" with (the simulated broker's account holds it): its
// "&", "=" and "+" must arrive escaped in a form body.
inline constexpr const char* kTestPassword = "Pw&s3cret=+x";

struct HarnessOptions {
    std::string gatewayScript = "{}";  // JSON, see testing/peers/gateway_server.py
    std::string pushScenario;          // JSON; empty: no push peer
    // JSON scenario of the simulated broker (testing/peers/sim_broker.py); when set, the broker
    // serves both the gateway (gatewayScript on top) and the push channel, and pushScenario is
    // not used.
    std::string brokerScenario;
    std::vector<std::string> brokerArguments;  // further command-line arguments of the broker
    int verbose = 0;
    std::map<std::string, std::string> properties;  // extra configuration
};

class GatewayAgentHarness {
public:
    explicit GatewayAgentHarness(const HarnessOptions& options);
    ~GatewayAgentHarness();

    bool ready() const { return ready_; }
    kxl::CommonGwVodavoZever& agent() { return *stack_->agent(); }
    // Stops and releases the agent before the harness ends; agent() and pump() are then unusable.
    void destroyAgent();
    // The worker pool the agent's transfers run on.
    kxl::SimpleWindowsThreadPool& pool() { return *stack_->pool(); }
    kxl::VodavoZeverErrorManager& errorManager() { return *stack_->errorManager(); }
    kxl::AgentStack& stack() { return *stack_; }
    TempDir& dir() { return dir_; }
    // Runs the agent window's loop until done() holds or the deadline passes; true when it held.
    bool pump(kxtest::FunctionRef<bool()> done,
              std::chrono::milliseconds deadline = std::chrono::seconds(15));
    // A request message of the type with string body fields.
    static kxl::RefCountedPtr<kxl::VodavoZeverMessage> message(
        const std::string& type, const std::map<std::string, std::string>& body = {});
    // The records of the gateway (ev "request") and the push peer, one parsed line each.
    std::vector<kxl::RefCountedPtr<kxl::RecordData>> gatewayRecords() const;
    std::vector<kxl::RefCountedPtr<kxl::RecordData>> pushRecords() const;
    // The texts of the push peer's "frame" records, in order.
    std::vector<std::string> pushFrames() const;
    // The last gateway record of a request of the type; null when there is none.
    kxl::RefCountedPtr<kxl::RecordData> lastGatewayRequest(const std::string& type) const;
    std::string logText() const;

private:
    TempDir dir_;
    bool ready_ = false;
    std::unique_ptr<PeerProcess> gateway_;
    std::unique_ptr<PeerProcess> push_;
    std::unique_ptr<kxl::AgentStack> stack_;
};

// A field of a parsed record line, as text ("" when absent); "a/b" reaches into records.
std::string field(const kxl::RecordData& record, const std::string& path);

}  // namespace kxtest
