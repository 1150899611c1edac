/*
 * Carries topic values from the table to the host's listening cells while limiting how often a
 * topic is sent. A published value goes into the table first; then it is either sent at once or
 * kept as the topic's pending value until its interval has passed. One single-shot timer serves
 * the waiting topics: arm and armFor choose its time, and flushDue hands over what is due and arms
 * it again. The map entries hold the sending state, and since a call to the host can remove
 * entries through the disconnect handler, state is updated before the host is called.
 */
#include "app/LiveFeed.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace rss {

using platform::sheet::CellValue;

LiveFeed::LiveFeed(platform::sheet::SheetHost& host, RtdTopicTable& table,
                   std::function<void(const std::string&)> releaseKey,
                   std::chrono::milliseconds gatherWindow)
    : host_(host), table_(table), releaseKey_(std::move(releaseKey)), gatherWindow_(gatherWindow) {
    // Single-shot, because the next wake-up depends on which topics still wait. Precise, because
    // Qt's default coarse timer may be off by some percent and could fire before the interval is
    // over.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { flushDue(); });
    host_.setTopicHandlers({[this](const std::string& topic) {
                                if (table_.ConnectTopic(topic)) {
                                    // A value from before the first cell: the cell shows it at
                                    // once.
                                    std::string keyText;
                                    int32_t itemNo = 0;
                                    RtdValue value;
                                    if (ParseTopicKey(topic, keyText, itemNo) &&
                                        table_.GetValue(keyText, itemNo, &value)) {
                                        send(topic, topics_[topic], ToCellValue(value));
                                    }
                                }
                            },
                            [this](const std::string& topic) {
                                std::string keyText;
                                // A pending value goes with the entry. The timer may stay armed
                                // for it; flushDue then finds nothing due and arm stops the timer.
                                topics_.erase(topic);
                                if (table_.DisconnectTopic(topic, &keyText) ==
                                        RtdTopicTable::Disconnected::LastOfKey &&
                                    releaseKey_) {
                                    releaseKey_(keyText);
                                }
                            }});
}

LiveFeed::~LiveFeed() {
    // The handlers capture this, so they must be gone from the host before the feed's members are
    // destroyed.
    host_.setTopicHandlers({});
}

CellValue LiveFeed::ToCellValue(const RtdValue& value) {
    switch (value.kind) {
        case RtdValue::Kind::Empty:
            return CellValue::Empty();
        case RtdValue::Kind::Text:
            return CellValue::Text(value.text);
        case RtdValue::Kind::Number:
            return CellValue::Number(value.number);
        case RtdValue::Kind::NotAvailable:
            // Leaves the switch for the shared #N/A return, which also covers a kind outside the
            // enum.
            break;
    }
    return CellValue::Error(platform::sheet::SheetError::NotAvailable);
}

bool LiveFeed::publish(std::string_view keyText, int32_t itemNo, int32_t dataKind,
                       std::string_view text) {
    RtdValue value;
    // Returns before topics_ is touched, so a topic that the table does not accept gets no entry
    // in the map.
    if (!table_.SetValue(keyText, itemNo, dataKind, text, &value)) {
        return false;
    }
    const std::string topic = MakeTopicKey(keyText, itemNo);
    Topic& state = topics_[topic];
    const Clock::time_point now = Clock::now();
    // With a send at 0 ms, values at 50 and 120 ms both wait and the second replaces the first; at
    // 200 ms only the second goes out. sentOnce is needed because a default lastSent says nothing
    // about a real send.
    if (!state.sentOnce || now - state.lastSent >= kMinInterval) {
        send(topic, state, ToCellValue(value));
    } else {
        state.pending = ToCellValue(value);
        // Set before armFor, which may call arm, and arm sees only topics already marked as
        // waiting.
        state.waiting = true;
        armFor(state.lastSent + kMinInterval);
    }
    return true;
}

void LiveFeed::forgetValues() {
    std::vector<std::pair<std::string, CellValue>> lost;
    const CellValue notAvailable = ToCellValue(RtdValue::NotAvailable());
    const Clock::time_point now = Clock::now();
    for (std::string& topic : table_.ForgetValues()) {
        Topic& state = topics_[topic];
        // The #N/A counts as a send, so a real value arriving within the next 200 ms waits its
        // turn like any other.
        state.lastSent = now;
        state.sentOnce = true;
        state.waiting = false;
        lost.emplace_back(std::move(topic), notAvailable);
    }
    // The armed time may belong to a value just dropped, so it is worked out afresh from the
    // topics that still wait.
    timer_.stop();
    arm();
    if (!lost.empty()) {
        host_.publishTopics(std::move(lost));
    }
}

// Clearing waiting also drops an older pending value, so it cannot follow a newer one. The state
// is written before the host call, after which the reference may no longer be valid.
void LiveFeed::send(const std::string& topic, Topic& state, CellValue value) {
    state.lastSent = Clock::now();
    state.sentOnce = true;
    state.waiting = false;
    host_.publishTopic(topic, std::move(value));
}

void LiveFeed::flushDue() {
    // The due topics are handed to the host as one update, so their cells are recalculated once
    // for all of them. They are taken out of the map's state first: handing values to the host
    // may recalculate cells, and a cell that stops listening removes its topic from the map.
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<std::string, CellValue>> due;
    for (auto& [topic, state] : topics_) {
        if (state.waiting && now - state.lastSent >= kMinInterval) {
            state.lastSent = now;
            state.sentOnce = true;
            state.waiting = false;
            due.emplace_back(topic, std::move(state.pending));
        }
    }
    if (!due.empty()) {
        host_.publishTopics(std::move(due));
    }
    // Runs after the host call, so it also takes in topics that began to wait, or were removed,
    // during it.
    arm();
}

bool LiveFeed::waiting() const {
    return std::any_of(topics_.begin(), topics_.end(),
                       [](const auto& entry) { return entry.second.waiting; });
}

void LiveFeed::arm() {
    std::optional<Clock::time_point> earliest;
    for (const auto& [topic, state] : topics_) {
        if (state.waiting) {
            const Clock::time_point at = state.lastSent + kMinInterval;
            earliest = earliest ? std::min(*earliest, at) : at;
        }
    }
    if (!earliest) {
        timer_.stop();
        return;
    }
    Clock::time_point last = *earliest;
    for (const auto& [topic, state] : topics_) {
        const Clock::time_point at = state.lastSent + kMinInterval;
        // The window is measured from the earliest topic, not from the last one added, so the
        // delay cannot grow step by step. Due times of 1000, 1030 and 1070 ms arm the timer for
        // 1030; 1070 lies past 1050 and is left to the next round.
        if (state.waiting && at > last && at <= *earliest + gatherWindow_) {
            last = at;
        }
    }
    start(*earliest, last);
}

void LiveFeed::armFor(Clock::time_point due) {
    if (timer_.isActive() && due >= earliest_) {
        // Due by the armed time: the flush takes it. Due within the window: the timer waits for
        // it. Later: the flush arms the timer again for whatever still waits.
        if (due > armedFor_ && due <= earliest_ + gatherWindow_) {
            // earliest_ is passed on unchanged so that the window does not slide. With earliest
            // 1000 and armed time 1010, a topic due at 1040 moves the timer to 1040, while one due
            // at 1060 leaves it alone.
            start(earliest_, due);
        }
        return;
    }
    if (timer_.isActive()) {
        arm();  // due before the armed topics
        return;
    }
    start(due, due);
}

void LiveFeed::start(Clock::time_point earliest, Clock::time_point due) {
    earliest_ = earliest;
    armedFor_ = due;
    // Rounded up, since waking a fraction of a millisecond early would find the topic not yet due:
    // 3.2 ms becomes 4. A time already past gives 0, as a timer cannot take a negative wait.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    timer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}

}  // namespace rss
