/*
 * Runs the agent stack inside the test process against scripted server processes and records what
 * comes back. The constructor starts the peers first, because their ports go into the agent's
 * configuration, and then the stack. Tests send messages through the agent, let pump() run its
 * window loop and look at the result from two sides: the recording handlers keep what the agent
 * delivered, and the peers' record files in the temporary folder show what reached them.
 */
#include "GatewayAgentHarness.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/MessageQueue.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/VodavoZeverConfig.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverUtil.h"

namespace kxtest {

namespace {

// The peers stop when the harness ends; their own lifetime only ends a peer the test process left
// behind, so it is far longer than a test may take on a loaded machine.
const char* const kPeerLifetime = "300";

// The first call fixes the id for the rest of the process, and later calls return it from whatever
// thread they come. The constructor therefore calls this before it starts the agent, so that a
// worker's callback cannot be the first caller and pass for the UI thread.
std::thread::id uiThread() {
    static const std::thread::id id = std::this_thread::get_id();
    return id;
}

bool onUi() {
    return std::this_thread::get_id() == uiThread();
}

// Reads the whole file again at each call, so a test can use it as a pump() condition while the
// peer is still adding lines.
std::vector<kxl::RefCountedPtr<kxl::RecordData>> readRecords(const std::string& path) {
    static kxl::SimpleObjectCache cache(kxl::SimpleObjectCache::defaultRawDataConverter());
    kxl::JsonMessageParser parser(&cache);
    std::vector<kxl::RefCountedPtr<kxl::RecordData>> out;
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);) {
        kxl::RefCountedPtr<kxl::FieldValue> value =
            parser.parseOneJsonValue(line.data(), line.size(), 0, nullptr);
        // Lines that give no value, or one that is not a record, are passed over. The stored
        // counted pointer keeps the record after value goes away at the end of the pass.
        if (value && value->getFieldType() == kxl::FIELD_RECORD)
            out.emplace_back(&value->asRecord());
    }
    return out;
}

}  // namespace

// The callback fills in its details through the returned reference at once, before another outcome
// is appended.
RecordingReplyHandler::Outcome& RecordingReplyHandler::add(const std::string& kind) {
    outcomes.emplace_back();
    outcomes.back().kind = kind;
    outcomes.back().onUiThread = onUi();
    return outcomes.back();
}

void RecordingReplyHandler::onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                                    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&,
                                    void* user) {
    Outcome& o = add("reply");
    o.reply = reply;
    // user is an untyped pointer chosen by the sender of the request, so it is read as a C string
    // only when the test has said that it is one.
    if (readUserAsText && user)
        o.userText = static_cast<const char*>(user);
}
void RecordingReplyHandler::onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, void*) {
    add("timeout");
}
void RecordingReplyHandler::onCanceled(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&, void*) {
    add("canceled");
}
void RecordingReplyHandler::onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>&,
                                    const kxl::ErrorInfo& error, void*) {
    add("error").error = error;
}
// Gives "" for no outcome and, say, "timeout,reply" for two, so comparing with a single word also
// checks that the handler was called exactly once.
std::string RecordingReplyHandler::kinds() const {
    std::string out;
    for (const Outcome& o : outcomes)
        out += (out.empty() ? "" : ",") + o.kind;
    return out;
}

void RecordingListener::note(const std::string& event) {
    events.push_back(event);
    // Once false, this stays false, so one check at the end of a test covers all the events before
    // it.
    allOnUiThread = allOnUiThread && onUi();
}
void RecordingListener::onError(kxl::VodavoZever*, const kxl::ErrorInfo& error) {
    note("error");
    errors.push_back(error);
}
void RecordingListener::onConnected(kxl::VodavoZever*) {
    note("connected");
    ++connected;
}
// A null error means a stop without a failure. The event name alone tells the two apart, as the
// error itself is not kept here.
void RecordingListener::onStopped(kxl::VodavoZever*, const kxl::ErrorInfo* error) {
    note(error ? "stopped-with-error" : "stopped");
}

void RecordingNoticeHandler::onNoticeMessage(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& notice) {
    notices.push_back(notice);
    allOnUiThread = allOnUiThread && onUi();
    // Runs after the notice is stored, so the callback already finds it in notices. The callback
    // is optional.
    if (onNotice)
        onNotice();
}

// Each early return skips the assignment to ready_ and may leave no stack behind, so a test has to
// check ready() before it touches the agent.
GatewayAgentHarness::GatewayAgentHarness(const HarnessOptions& options) {
    uiThread();
    if (!MakeTestCertificates(dir_.path()))
        return;
    // Stays 0 when no push service is wanted; real-service-url is then left out of the
    // configuration.
    int pushPort = 0;
    if (!options.brokerScenario.empty()) {
        std::vector<std::string> arguments{
            "--cert",       dir_.file("localhost.pem"), "--key",         dir_.file("localhost.key"),
            "--scenario",   options.brokerScenario,     "--script",      options.gatewayScript,
            "--record",     dir_.file("gateway.jsonl"), "--push-record", dir_.file("push.jsonl"),
            "--ports-file", dir_.file("ports.txt"),     "--lifetime",    kPeerLifetime};
        arguments.insert(arguments.end(), options.brokerArguments.begin(),
                         options.brokerArguments.end());
        gateway_ = std::make_unique<PeerProcess>("sim_broker.py", arguments);
        // The broker writes its ports file before it announces its gateway port.
        const std::string ports = ReadFile(dir_.file("ports.txt"));
        // The push port is the number behind "push " in the ports file, and the 5 added below
        // skips that word and its space. A missing entry gives 0, which ends the set-up.
        const auto at = ports.find("push ");
        pushPort = at == std::string::npos ? 0 : std::atoi(ports.c_str() + at + 5);
        if (gateway_->port() == 0 || pushPort == 0)
            return;
    } else {
        gateway_ = std::make_unique<PeerProcess>(
            "gateway_server.py",
            std::vector<std::string>{"--cert", dir_.file("localhost.pem"), "--key",
                                     dir_.file("localhost.key"), "--script", options.gatewayScript,
                                     "--record", dir_.file("gateway.jsonl"), "--lifetime",
                                     kPeerLifetime});
        if (gateway_->port() == 0)
            return;
    }
    // The broker already serves both sides, so a separate push peer is started only without it,
    // and pushScenario has no effect when a broker scenario is given.
    if (options.brokerScenario.empty() && !options.pushScenario.empty()) {
        push_ = std::make_unique<PeerProcess>(
            "push_server.py",
            std::vector<std::string>{"--cert", dir_.file("localhost.pem"), "--key",
                                     dir_.file("localhost.key"), "--scenario", options.pushScenario,
                                     "--record", dir_.file("push.jsonl"), "--lifetime",
                                     kPeerLifetime});
        if (push_->port() == 0)
            return;
        pushPort = push_->port();
    }
    kxl::RefCountedPtr<kxl::VodavoZeverConfig> config(new kxl::VodavoZeverConfig());
    const std::string gw = "https://localhost:" + std::to_string(gateway_->port()) + "/gw/";
    config->setProperty("service-base-url", gw);
    if (pushPort != 0)
        config->setProperty("real-service-url",
                            "https://localhost:" + std::to_string(pushPort) + "/push/");
    config->setProperty("cacert-file", dir_.file("ca.pem"));
    config->setProperty("messagedef-file",
                        std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt");
    config->setProperty("request-timeout", "10");
    config->setProperty("real-service-timeout", "5");
    config->setProperty("vodavoZever-auto-retry-interval", "1");
    config->setProperty("max-real-service-retry-count", "3");
    // logText() reads the file named here, so a test that checks the log has to ask for a verbose
    // level above 0.
    if (options.verbose > 0) {
        config->setProperty("vodavoZever-verbose", std::to_string(options.verbose));
        config->setProperty("real-service-verbose", std::to_string(options.verbose));
        config->setProperty("vodavozever-log-file", dir_.file("commongw.log"));
    }
    // Applied last, so a test can replace the settings made above, such as the retry interval.
    for (const auto& [key, value] : options.properties)
        config->setProperty(key, value);

    // The client's own start-up: pool, agent, error manager and display, in the container.
    kxl::AgentStackSettings settings;
    settings.agentConfig = config;
    kxl::ErrorInfo error;
    stack_ = kxl::AgentStack::start(settings, &error);
    // EXPECT_TRUE only records the failure, and the fatal ASSERT macros cannot be used in a
    // constructor, so the return below is needed as well.
    EXPECT_TRUE(stack_ != nullptr) << error.toString();
    if (!stack_)
        return;
    stack_->agent()->asyncStart();
    ready_ = true;
}

GatewayAgentHarness::~GatewayAgentHarness() = default;

// Drops the agent but keeps the stack object. pump() needs the agent's window, so it must not be
// called after this.
void GatewayAgentHarness::destroyAgent() {
    if (stack_)
        stack_->releaseAgent();
}

// The loop is given the agent's window only, so a test that needs its own window served has to
// build its own loop. False means that the loop ended without done() holding, for instance at the
// deadline.
bool GatewayAgentHarness::pump(kxtest::FunctionRef<bool()> done,
                               std::chrono::milliseconds deadline) {
    platform::FilteredLoop loop(platform::MessageQueue::ui(), {agent().getWindow()});
    return loop.runUntil(done, deadline) == platform::LoopEnd::ConditionMet;
}

kxl::RefCountedPtr<kxl::VodavoZeverMessage> GatewayAgentHarness::message(
    const std::string& type, const std::map<std::string, std::string>& body) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId(type);
    for (const auto& [name, value] : body)
        m->setFieldValue(name, value);
    // The returned pointer takes its own reference before m gives up its one, so the message
    // survives the return.
    return kxl::RefCountedPtr<kxl::VodavoZeverMessage>(m.get());
}

std::vector<kxl::RefCountedPtr<kxl::RecordData>> GatewayAgentHarness::gatewayRecords() const {
    return readRecords(dir_.file("gateway.jsonl"));
}

std::vector<kxl::RefCountedPtr<kxl::RecordData>> GatewayAgentHarness::pushRecords() const {
    return readRecords(dir_.file("push.jsonl"));
}

// Keeps the order of the record file, which lets tests check the order of subscriptions. Records
// of other events, such as "login", are left out.
std::vector<std::string> GatewayAgentHarness::pushFrames() const {
    std::vector<std::string> out;
    for (const auto& r : pushRecords())
        if (field(*r, "ev") == "frame")
            out.push_back(field(*r, "text"));
    return out;
}

// Later matches overwrite earlier ones, so the newest request of the type wins; the result is null
// when there was none.
kxl::RefCountedPtr<kxl::RecordData> GatewayAgentHarness::lastGatewayRequest(
    const std::string& type) const {
    kxl::RefCountedPtr<kxl::RecordData> found;
    for (const auto& r : gatewayRecords())
        if (field(*r, "type") == type)
            found = r;
    return found;
}

std::string GatewayAgentHarness::logText() const {
    return ReadFile(dir_.file("commongw.log"));
}

// The path separates levels with a slash, as in "head/loginId". A missing field gives "", so a
// test cannot tell it from an empty one.
std::string field(const kxl::RecordData& record, const std::string& path) {
    kxl::RefCountedPtr<kxl::FieldValue> value =
        kxl::VodavoZeverUtil::getFieldValueWithPath(record, path);
    return value ? value->toString() : std::string();
}

}  // namespace kxtest
