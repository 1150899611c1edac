#pragma once
// The live-data topics behind the cells of FXMARKETINFO, FXPRODUCTINFO and FXMARGININFO: one
// topic per (key text, item number) with the value last published for it, and the bookkeeping of
// the cells that listen to it. Publishing to the cells goes through the host (its live topics);
// this table only holds what they show.
//
// Rules
// - A topic key is the key text (a symbol code, or the login identifier for margin items), "/"
//   and the item number in decimal. ParseTopicKey splits at the last "/", so a key text holding
//   a slash ("USD/JPY/9") still reads back.
// - Key texts compare byte for byte: two keys that differ in letter case are two topics.
// - A topic is made empty (no value: #N/A); SetValue publishes into an existing topic only, so a
//   value for a topic no cell uses is dropped.
// - A value's type comes from the dictionary item of (data kind, item number): types 2 and 3 are
//   numbers ("-" stays text, an empty text is an empty value), other types text; an empty text
//   publishes #N/A.
// - ConnectTopic is the host's first listener of a topic, DisconnectTopic its last; the latter
//   tells whether another topic of the same key text is left, so the caller releases the key's
//   price subscription only with the last.
// Every operation takes the table's own lock and copies out: any thread.
//
// Layer: Qt-free (RSSZentiq-core).

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "RSSZentiq/core/DataDictionary.h"

namespace rss {

// A topic's value as a cell shows it.
struct RtdValue {
    enum class Kind { NotAvailable, Empty, Text, Number };
    Kind kind = Kind::NotAvailable;
    std::string text;
    double number = 0;

    static RtdValue NotAvailable() { return {}; }
    static RtdValue Empty() { return {Kind::Empty, {}, 0}; }
    static RtdValue Text(std::string text) { return {Kind::Text, std::move(text), 0}; }
    static RtdValue Number(double value) { return {Kind::Number, {}, value}; }
    bool operator==(const RtdValue&) const = default;
};

// The cell value of a published text for a value type (see Rules).
RtdValue MakeRtdValue(std::string_view text, int32_t valueType);
std::string MakeTopicKey(std::string_view keyText, int32_t itemNo);
// False when the key has no "/"; the item number is the decimal value behind the last "/" (0
// when it is none).
bool ParseTopicKey(std::string_view topicKey, std::string& keyText, int32_t& itemNo);

struct RtdTopic {
    std::string key;
    int32_t itemNo = 0;
    std::string text;
    RtdValue value;
    bool hasValue = false;
};

class RtdTopicTable {
public:
    // The dictionary gives the value types; it must outlive the table (null: every value text).
    explicit RtdTopicTable(const DataDictionary* dictionary = nullptr) : dictionary_(dictionary) {}
    void SetDictionary(const DataDictionary* dictionary);

    // Adds an empty topic unless it exists.
    void AddTopic(std::string_view keyText, int32_t itemNo);
    bool FindTopic(std::string_view keyText, int32_t itemNo, RtdTopic* out) const;
    // False when the topic does not exist; else its value (#N/A while it has none).
    bool GetValue(std::string_view keyText, int32_t itemNo, RtdValue* out) const;
    // Whether the topic exists and no value has been set since it was added (an empty text set
    // counts as set: the topic shows #N/A for it).
    bool WaitsForValue(std::string_view keyText, int32_t itemNo) const;
    // Publishes the text into the topic (see Rules); false when the topic does not exist.
    bool SetValue(std::string_view keyText, int32_t itemNo, int32_t dataKind, std::string_view text,
                  RtdValue* out = nullptr);
    bool RemoveTopic(std::string_view keyText, int32_t itemNo);
    // Every topic loses its value (#N/A) and waits for one again, as if just added; the topic
    // keys (MakeTopicKey) of all of them, in the table's order.
    std::vector<std::string> ForgetValues();
    std::size_t CountTopics(std::string_view keyText) const;
    std::size_t Size() const;

    // The host's first listener of the topic: adds it when new. True when it holds a value
    // already (the host may show it at once); false for a key that does not parse.
    bool ConnectTopic(std::string_view topicKey);
    enum class Disconnected {
        NotATopic,  // the key does not parse or names no topic: nothing changed
        KeyInUse,   // removed; other topics of its key text remain
        LastOfKey,  // removed; it was the last of its key text (release its subscription)
    };
    // The host's last listener of the topic left: removes it. keyText receives its key text.
    Disconnected DisconnectTopic(std::string_view topicKey, std::string* keyText = nullptr);

private:
    using Key = std::pair<std::string, int32_t>;
    void Erase(std::map<Key, RtdTopic, std::less<>>::iterator topic);

    mutable std::mutex lock_;
    const DataDictionary* dictionary_;
    std::map<Key, RtdTopic, std::less<>> topics_;
    // Topics without a value set since they were added; changed under the lock, read without it
    // by WaitsForValue's shortcut.
    std::atomic<std::size_t> waiting_{0};
};

}  // namespace rss
