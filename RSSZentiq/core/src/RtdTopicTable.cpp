/*
 * Holds the live-data topics, each named by a key text and an item number, together with their
 * latest value. Connecting adds a topic, SetValue converts arriving text by the dictionary's value
 * type, and disconnecting removes the topic and tells whether its key still has others. All access
 * to the map goes through lock_. The counter waiting_ follows the number of topics without a
 * value, so each change to a topic's hasValue or to the map must adjust it as well.
 */
#include "RSSZentiq/core/RtdTopicTable.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace rss {

// Only value types 2 and 3 become numbers; the rest stays text. For those two, "-" is kept as text
// and an empty text becomes an Empty value.
RtdValue MakeRtdValue(std::string_view text, int32_t valueType) {
    if (valueType != 2 && valueType != 3) {
        return RtdValue::Text(std::string(text));
    }
    if (text == "-") {
        return RtdValue::Text("-");
    }
    if (text.empty()) {
        return RtdValue::Empty();
    }
    // A plain decimal (a price or an amount as the program writes it) is read without a copy;
    // anything else as strtod reads it (leading blanks, a plus sign, text after the number). The
    // process reads numbers with a dot (UseDotDecimalNumbers), where both read the same value.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A partial read is not accepted here: "1.5 abc" goes to strtod, which gives 1.5, and "abc"
    // gives 0.
    if (error != std::errc() || end != text.data() + text.size()) {
        const std::string copy(text);
        value = std::strtod(copy.c_str(), nullptr);
    }
    // Infinity and NaN are replaced by 0, so "1e999" gives 0.
    return RtdValue::Number(std::isfinite(value) ? value : 0.0);
}

std::string MakeTopicKey(std::string_view keyText, int32_t itemNo) {
    return std::string(keyText) + "/" + std::to_string(itemNo);
}

// Undoes MakeTopicKey. The last slash separates the item, so the key text may contain slashes
// itself: "USD/JPY/12" gives "USD/JPY" and 12. A number that cannot be read gives item 0, and
// without a slash the outputs are left untouched.
bool ParseTopicKey(std::string_view topicKey, std::string& keyText, int32_t& itemNo) {
    const std::size_t slash = topicKey.rfind('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    keyText.assign(topicKey.substr(0, slash));
    const std::string number(topicKey.substr(slash + 1));
    const long long value = std::strtoll(number.c_str(), nullptr, 10);
    // Out-of-range numbers become 0 instead of being cut to some other item. strtoll stops at its
    // own limits, so longer digit strings are caught here too.
    itemNo = value > INT32_MAX || value < INT32_MIN ? 0 : static_cast<int32_t>(value);
    return true;
}

// Only the pointer is kept, so the dictionary must outlive its use here. With null, SetValue
// stores values as text.
void RtdTopicTable::SetDictionary(const DataDictionary* dictionary) {
    std::lock_guard guard(lock_);
    dictionary_ = dictionary;
}

void RtdTopicTable::AddTopic(std::string_view keyText, int32_t itemNo) {
    std::lock_guard guard(lock_);
    Key key(std::string(keyText), itemNo);
    // A topic already present keeps its value, and adding it again does not disturb waiting_.
    if (topics_.find(key) == topics_.end()) {
        RtdTopic topic;
        // Copied here because the key is moved into the map below.
        topic.key = key.first;
        topic.itemNo = itemNo;
        topics_.emplace(std::move(key), std::move(topic));
        ++waiting_;
    }
}

bool RtdTopicTable::FindTopic(std::string_view keyText, int32_t itemNo, RtdTopic* out) const {
    std::lock_guard guard(lock_);
    const auto found = topics_.find(Key(std::string(keyText), itemNo));
    if (found == topics_.end()) {
        return false;
    }
    if (out != nullptr) {
        *out = found->second;
    }
    return true;
}

// False means there is no such topic; a topic still without a value gives true and NotAvailable.
bool RtdTopicTable::GetValue(std::string_view keyText, int32_t itemNo, RtdValue* out) const {
    std::lock_guard guard(lock_);
    const auto found = topics_.find(Key(std::string(keyText), itemNo));
    if (found == topics_.end()) {
        return false;
    }
    if (out != nullptr) {
        *out = found->second.hasValue ? found->second.value : RtdValue::NotAvailable();
    }
    return true;
}

bool RtdTopicTable::WaitsForValue(std::string_view keyText, int32_t itemNo) const {
    // The counter is only a shortcut: when it is not zero, the search under the lock decides.
    if (waiting_.load(std::memory_order_relaxed) == 0) {
        return false;  // the usual answer, without the lock or a search
    }
    std::lock_guard guard(lock_);
    const auto found = topics_.find(Key(std::string(keyText), itemNo));
    return found != topics_.end() && !found->second.hasValue;
}

// Updates existing topics only; a value for an unknown topic is dropped with false, not added.
bool RtdTopicTable::SetValue(std::string_view keyText, int32_t itemNo, int32_t dataKind,
                             std::string_view text, RtdValue* out) {
    std::lock_guard guard(lock_);
    const auto found = topics_.find(Key(std::string(keyText), itemNo));
    if (found == topics_.end()) {
        return false;
    }
    RtdTopic& topic = found->second;
    // Only the first value lowers the count; later ones find hasValue already set.
    if (!topic.hasValue) {
        --waiting_;
    }
    topic.hasValue = true;
    topic.text.assign(text);
    // An empty text also ends the waiting: the topic then has a value, and that value is
    // NotAvailable.
    if (text.empty()) {
        topic.value = RtdValue::NotAvailable();
    } else {
        const DataDictionaryItem* item =
            dictionary_ != nullptr ? FindDictionaryItemByNumber(*dictionary_, dataKind, itemNo)
                                   : nullptr;
        topic.value = MakeRtdValue(text, item != nullptr ? item->valueType : 0);
    }
    if (out != nullptr) {
        *out = topic.value;
    }
    return true;
}

bool RtdTopicTable::RemoveTopic(std::string_view keyText, int32_t itemNo) {
    std::lock_guard guard(lock_);
    const auto found = topics_.find(Key(std::string(keyText), itemNo));
    if (found == topics_.end()) {
        return false;
    }
    Erase(found);
    return true;
}

// The topics stay connected but all wait again, so the count becomes the size of the map. The
// returned keys have the form that ParseTopicKey reads.
std::vector<std::string> RtdTopicTable::ForgetValues() {
    std::lock_guard guard(lock_);
    std::vector<std::string> keys;
    keys.reserve(topics_.size());
    for (auto& [key, topic] : topics_) {
        topic.hasValue = false;
        topic.text.clear();
        topic.value = RtdValue::NotAvailable();
        keys.push_back(MakeTopicKey(key.first, key.second));
    }
    waiting_ = topics_.size();
    return keys;
}

// The caller must hold lock_. The topic is read before it is erased, since the iterator is invalid
// afterwards.
void RtdTopicTable::Erase(std::map<Key, RtdTopic, std::less<>>::iterator topic) {
    if (!topic->second.hasValue) {
        --waiting_;
    }
    topics_.erase(topic);
}

std::size_t RtdTopicTable::CountTopics(std::string_view keyText) const {
    std::lock_guard guard(lock_);
    std::size_t count = 0;
    // Topics of one key lie next to each other, ordered by item number, so INT32_MIN finds the
    // first of them.
    for (auto it = topics_.lower_bound(Key(std::string(keyText), INT32_MIN));
         it != topics_.end() && it->first.first == keyText; ++it) {
        ++count;
    }
    return count;
}

std::size_t RtdTopicTable::Size() const {
    std::lock_guard guard(lock_);
    return topics_.size();
}

// True means that a value is already there, not merely that the topic was added. The lock is
// released between the two calls, so a topic removed in between also gives false.
bool RtdTopicTable::ConnectTopic(std::string_view topicKey) {
    std::string keyText;
    int32_t itemNo = 0;
    if (!ParseTopicKey(topicKey, keyText, itemNo)) {
        return false;
    }
    AddTopic(keyText, itemNo);
    RtdTopic topic;
    return FindTopic(keyText, itemNo, &topic) && topic.hasValue;
}

RtdTopicTable::Disconnected RtdTopicTable::DisconnectTopic(std::string_view topicKey,
                                                           std::string* keyTextOut) {
    std::string keyText;
    int32_t itemNo = 0;
    if (!ParseTopicKey(topicKey, keyText, itemNo)) {
        return Disconnected::NotATopic;
    }
    // One lock spans the removal and the search for others, so two disconnects cannot both miss or
    // both claim the last topic of a key.
    std::lock_guard guard(lock_);
    const auto found = topics_.find(Key(keyText, itemNo));
    if (found == topics_.end()) {
        return Disconnected::NotATopic;
    }
    Erase(found);
    const auto next = topics_.lower_bound(Key(keyText, INT32_MIN));
    // After "USD/JPY/1" is removed, a remaining "USD/JPY/2" gives KeyInUse. keyTextOut is set only
    // when a topic was really removed.
    const bool others = next != topics_.end() && next->first.first == keyText;
    if (keyTextOut != nullptr) {
        *keyTextOut = keyText;
    }
    return others ? Disconnected::KeyInUse : Disconnected::LastOfKey;
}

}  // namespace rss
