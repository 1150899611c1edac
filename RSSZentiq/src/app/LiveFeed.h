#pragma once
// The live values of FXMARKETINFO, FXPRODUCTINFO and FXMARGININFO as the host shows them: the
// topic table (RSSZentiq/core/RtdTopicTable.h) holds each topic's value, the host's live topics
// carry it to the cells that listen.
//
// - The host's first listener of a topic connects it in the table; its last listener
//   disconnects it, and when that was the last topic of its key text the key's price
//   subscription is let go (releaseKey).
// - publish stores a value in the table (only for a topic a cell listens to) and hands it to the
//   host at most once per topic every kMinInterval: a value published sooner waits, and only the
//   latest of the values that waited is handed on when the interval has passed, so a burst of
//   prices costs one recalculation of the topic's cells per interval and the cells end with the
//   last price. The values that come due together are handed on as one update (publishTopics),
//   so the host recalculates once for all of them; values that come due within the gather window
//   of the first of them wait for the last one (at most that much longer), so topics published
//   at about the same time go on together from then on rather than one wake-up and update each.
//
// UI thread only (the host's thread).

#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <unordered_map>

#include "RSSZentiq/core/RtdTopicTable.h"
#include "platform/sheet/SheetHost.h"

namespace rss {

class LiveFeed {
public:
    static constexpr std::chrono::milliseconds kMinInterval{200};
    static constexpr std::chrono::milliseconds kGatherWindow{50};

    // The table and the host must outlive the feed; the feed takes the host's topic handlers.
    LiveFeed(platform::sheet::SheetHost& host, RtdTopicTable& table,
             std::function<void(const std::string& keyText)> releaseKey = {},
             std::chrono::milliseconds gatherWindow = kGatherWindow);
    ~LiveFeed();
    LiveFeed(const LiveFeed&) = delete;
    LiveFeed& operator=(const LiveFeed&) = delete;

    // Publishes the text as the topic's value (see above); false when no cell listens to it.
    bool publish(std::string_view keyText, int32_t itemNo, int32_t dataKind, std::string_view text);

    // Every topic of the table shows #N/A at once, as one update, and waits for a value again
    // (RtdTopicTable::ForgetValues); a value that waited for its interval is dropped.
    void forgetValues();

    // Whether a value waits for its topic's interval to pass.
    bool waiting() const;

    static platform::sheet::CellValue ToCellValue(const RtdValue& value);

private:
    using Clock = std::chrono::steady_clock;
    struct Topic {
        Clock::time_point lastSent{};
        bool sentOnce = false;
        bool waiting = false;
        platform::sheet::CellValue pending;
    };

    void send(const std::string& topic, Topic& state, platform::sheet::CellValue value);
    void flushDue();
    // Arms the timer for the earliest waiting topic and those due within the gather window after
    // it (walks the topics).
    void arm();
    // Arms the timer for one topic that has just begun to wait: it joins the armed time when it is
    // due by then or within the window after the armed topics' earliest.
    void armFor(Clock::time_point due);
    void start(Clock::time_point earliest, Clock::time_point due);

    platform::sheet::SheetHost& host_;
    RtdTopicTable& table_;
    std::function<void(const std::string&)> releaseKey_;
    std::unordered_map<std::string, Topic> topics_;  // by topic key (found on every publish)
    const std::chrono::milliseconds gatherWindow_;
    QTimer timer_;
    Clock::time_point earliest_{};  // the earliest due time of the topics the timer is armed for
    Clock::time_point armedFor_{};
};

}  // namespace rss
