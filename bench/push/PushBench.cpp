// The push channel's delivery delay: price events from the scripted push server (stream of
// KX_PUSH_EVENTS events) go through the channel, are posted to a window on this thread (the UI
// thread), parsed and turned into notices; the notice handler takes the delay from the send
// time the server put into each event. Reported: median and 99th percentile delay and the CPU
// time of the whole process (getrusage: the channel's socket thread, the UI thread and every
// other) per event, counted as the reference clients count theirs. The first KX_PUSH_WARMUP
// events are not counted.
//
// Environment: KX_PUSH_URL (base URL of the push service), KX_PUSH_CA (CA file),
// KX_PUSH_EVENTS, KX_PUSH_WARMUP. Started by run.sh.

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/core/MessageWindow.h"
#include "push/LumawaveChannel.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "varenda-tradeagent/LumawaveChannelOwner.h"

namespace {

int64_t nowNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

// CPU time of the whole process, user and system, in nanoseconds.
int64_t processCpuNs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (int64_t{usage.ru_utime.tv_sec} + usage.ru_stime.tv_sec) * 1000000000 +
           (int64_t{usage.ru_utime.tv_usec} + usage.ru_stime.tv_usec) * 1000;
}

std::string env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// Behaves like the gateway agent: copy the event, post it to the UI thread, parse it there and
// hand the notice to the handler.
class BenchOwner : public kxl::LumawaveChannelOwner {
public:
    explicit BenchOwner(int warmup)
        : warmup_(warmup),
          cache_(kxl::SimpleObjectCache::defaultRawDataConverter()),
          parser_(&cache_),
          window_([this](platform::Message& m) { return onEvent(m); }) {}

    void setChannel(kxl::LumawaveChannel* channel) { channel_ = channel; }
    void handleRealServiceConnected() override {}
    void handleRealNotice(const char* text, std::size_t length) override {
        platform::PostOwnedRecord(window_.handle(), 1027, 4,
                                  std::make_unique<std::string>(text, length));
    }
    void handleRealServiceStopped(std::unique_ptr<kxl::ErrorInfo> error) override {
        stopped_ = true;
        if (error) {
            std::fprintf(stderr, "channel stopped: %s\n", error->toString().c_str());
        }
    }
    void handleRealServiceRetryFailed(std::unique_ptr<kxl::ErrorInfo>) override {}
    void handleRealEventsCurrent(bool) override {}
    void clearRealServiceErrors() override {}

    platform::WindowHandle window() const { return window_.handle(); }
    int received() const { return received_; }
    bool stopped() const { return stopped_; }
    std::vector<int64_t>& delays() { return delays_; }
    // The whole process's CPU time from the first counted event until now.
    int64_t countedCpuNs() const { return processCpuNs() - cpuStartNs_; }

private:
    platform::MessageResult onEvent(platform::Message& m) {
        if (received_ == warmup_) {
            cpuStartNs_ = processCpuNs();
        }
        const auto* text = reinterpret_cast<const std::string*>(m.lParam);
        kxl::RefCountedPtr<kxl::FieldValue> value =
            parser_.parseOneJsonValue(text->data(), text->size(), 0, nullptr);
        if (value && value->getFieldType() == kxl::FIELD_RECORD) {
            if (auto notice = channel_->toNoticeMessage(value->asRecord())) {
                onNotice(*notice);
            }
        }
        channel_->noticeHandled();
        return 0;
    }

    // The notice handler.
    void onNotice(const kxl::MappedMessage& notice) {
        int64_t now = nowNs(CLOCK_MONOTONIC);
        ++received_;
        auto sent = notice.getFieldValue("sentNs");
        if (sent && received_ > warmup_) {
            delays_.push_back(now - sent->longlongValue());
        }
    }

    int warmup_;
    kxl::LumawaveChannel* channel_ = nullptr;
    kxl::SimpleObjectCache cache_;
    kxl::JsonMessageParser parser_;
    platform::MessageWindow window_;
    int received_ = 0;
    bool stopped_ = false;
    int64_t cpuStartNs_ = 0;
    std::vector<int64_t> delays_;
};

int RunStream() {
    const std::string url = env("KX_PUSH_URL", "");
    const int events = std::atoi(env("KX_PUSH_EVENTS", "31000").c_str());
    const int warmup = std::atoi(env("KX_PUSH_WARMUP", "1000").c_str());
    if (url.empty()) {
        std::fprintf(stderr, "KX_PUSH_URL not set (run bench/push/run.sh)\n");
        return 1;
    }
    {
        BenchOwner owner(warmup);
        kxl::InetClientInfo clientInfo;
        clientInfo.setCertFile(env("KX_PUSH_CA", ""));
        kxl::LumawaveChannel channel(&owner);
        owner.setChannel(&channel);
        channel.setClientInfo(&clientInfo);
        channel.setRealServiceUrl(url);
        channel.setAccountId("bench");
        channel.setPassword("bench");
        channel.setPriceFieldNames({"code", "kind", "bid", "ask", "high", "low", "seq", "sentNs"});
        owner.delays().reserve(static_cast<size_t>(events));
        channel.start();
        platform::FilteredLoop loop(platform::MessageQueue::ui(), {owner.window()});
        loop.runUntil([&] { return owner.received() >= events || owner.stopped(); },
                      std::chrono::seconds(120));
        channel.stop();

        std::vector<int64_t>& d = owner.delays();
        if (d.empty()) {
            std::fprintf(stderr, "no events received\n");
            return 1;
        }
        std::sort(d.begin(), d.end());
        double median = d[d.size() / 2] / 1000.0;
        double p99 = d[std::min(d.size() - 1, d.size() * 99 / 100)] / 1000.0;
        double cpu = owner.countedCpuNs() / 1000.0 / static_cast<double>(d.size());
        std::printf("RESULT ours events=%zu median_us=%.1f p99_us=%.1f cpu_us_per_event=%.2f\n",
                    d.size(), median, p99, cpu);
    }
    return 0;
}

}  // namespace

int main() {
    return RunStream();
}
