// The chart-data service's real-time subscriptions and the notice listeners.

#include <algorithm>
#include <set>

#include "platform/core/UiThread.h"
#include "varenda-tradeagent/DaruChartConstants.h"
#include "varenda-tradeagent/DaruChartService.h"

namespace kxl {

using Chart = DaruChartConstants;

// Subscriptions.

bool DaruChartService::requestRealData(std::string requestCode, std::string periodType,
                                       std::string date, std::string time) {
    KX_CHECK_UI_THREAD();
    // The limit counts distinct request codes, not entries, so one code under two periods takes
    // one place. A match ends the walk with the set incomplete, which does not matter: the limit
    // is tested only when nothing matched.
    std::set<std::string> codes;
    bool matched = false;
    for (auto& entry : subscriptions_) {
        codes.insert(entry.requestCode);
        if (entry.requestCode == requestCode && entry.periodType == periodType) {
            // A repeated request shares the entry and raises its count, so two accepted requests
            // for one pair need two stops.
            ++entry.count;
            matched = true;
            break;
        }
    }
    if (!matched) {
        if (codes.size() >= MAX_SUBSCRIBED_CODES) {
            return false;
        }
        subscriptions_.push_back({requestCode, periodType, 1});
    }
    DaruChartMessageUtil::ByteBuffer record = DaruChartMessageUtil::getRealDataRequestWireData(
        userId_, requestCode, periodType, date, time);
    if (!asyncWrite(std::move(record.data), record.size)) {
        // Refused (the queue is full): the request subscribes nothing. The listeners told of the
        // refusal may have changed the subscriptions meanwhile, so look the entry up again.
        const auto it = std::find_if(
            subscriptions_.begin(), subscriptions_.end(), [&](const Subscription& entry) {
                return entry.requestCode == requestCode && entry.periodType == periodType;
            });
        // An entry that has gone meanwhile needs no undoing. A new one falls from 1 to 0 and is
        // erased; a repeat falls from 2 to 1 and the earlier request keeps its subscription.
        if (it != subscriptions_.end() && --it->count <= 0) {
            subscriptions_.erase(it);
        }
        return false;
    }
    logLine(5, "subscribed real data %s-%s", requestCode.c_str(), periodType.c_str());
    return true;
}

// Gives back one requestRealData call for the pair. The stop record names the code but no period,
// so it may be written only once no entry of that code is left.
void DaruChartService::stopRealDataFor(std::string requestCode, std::string periodType) {
    KX_CHECK_UI_THREAD();
    auto it = subscriptions_.begin();
    while (it != subscriptions_.end() &&
           !(it->requestCode == requestCode && it->periodType == periodType)) {
        ++it;
    }
    if (it == subscriptions_.end()) {
        logLine(1, "real data %s-%s was not subscribed", requestCode.c_str(), periodType.c_str());
        return;
    }
    if (--it->count <= 0) {
        subscriptions_.erase(it);
    }
    // Finds the same pair while its count is above 0, or the code under another period. With
    // periods P and Q subscribed once each, stopping P finds Q and writes nothing; stopping Q then
    // finds no entry and the stop goes out.
    for (const auto& entry : subscriptions_) {
        if (entry.requestCode == requestCode) {
            logLine(1, "does NOT stop real data for %s, subscription %s-%s  still alive",
                    requestCode.c_str(), requestCode.c_str(), periodType.c_str());
            return;
        }
    }
    internalStopRealData(requestCode);
}

// Drops the code under all its periods, whatever their counts, so requests not yet given back
// singly are cancelled too; one stop record covers them.
void DaruChartService::stopRealDataFor(std::string requestCode) {
    KX_CHECK_UI_THREAD();
    const auto before = subscriptions_.size();
    std::erase_if(subscriptions_,
                  [&](const Subscription& entry) { return entry.requestCode == requestCode; });
    if (subscriptions_.size() != before) {
        internalStopRealData(requestCode);
    } else {
        logLine(1, "no subscription for real data  %s", requestCode.c_str());
    }
}

void DaruChartService::internalStopRealData(const std::string& requestCode) {
    logLine(1, "stopping real data for %s", requestCode.c_str());
    DaruChartMessageUtil::ByteBuffer record =
        DaruChartMessageUtil::getRealDataStopWireData(userId_, requestCode);
    asyncWrite(std::move(record.data), record.size);
}

// Empties the bookkeeping without writing a stop record. From then on fireOnRealDataReceived
// ignores records until requestRealData adds entries again.
void DaruChartService::forgetSubscriptions() {
    subscriptions_.clear();
}

// Notice listeners.

std::string DaruChartService::getSubjectCode(const std::string& messageType,
                                             const std::string& subject) {
    // The key of noticeListeners_: type T with subject S gives "T-S", and an empty subject gives
    // plain "T" with no dash. The dispatch below builds its keys by hand in the same form, so the
    // two must change together.
    return subject.empty() ? messageType : messageType + "-" + subject;
}

void DaruChartService::addChartNoticeListener(ChartNoticeMessageListener* listener,
                                              std::string messageType, std::string subject) {
    KX_CHECK_UI_THREAD();
    noticeListeners_[getSubjectCode(messageType, subject)].add(listener);
}

void DaruChartService::removeChartNoticeListener(ChartNoticeMessageListener* listener,
                                                 std::string messageType, std::string subject) {
    KX_CHECK_UI_THREAD();
    // Looked up with find, as operator[] would create a list for a key nobody registered. A list
    // that loses its last listener stays in the map.
    const auto found = noticeListeners_.find(getSubjectCode(messageType, subject));
    if (found != noticeListeners_.end()) {
        found->second.remove(listener);
    }
}

// Removes the listener from the one list for this type and subject; its registrations under other
// keys stay.
void DaruChartService::removeAllChartNoticeListeners(ChartNoticeMessageListener* listener,
                                                     std::string messageType, std::string subject) {
    removeChartNoticeListener(listener, std::move(messageType), std::move(subject));
}

void DaruChartService::removeAllChartNoticeListeners() {
    KX_CHECK_UI_THREAD();
    // Emptied before they go: a dispatch walking one of them calls nobody after this.
    for (auto& [subjectCode, listeners] : noticeListeners_) {
        listeners.clear();
    }
    noticeListeners_.clear();
}

void DaruChartService::removeAllChartNoticeListenersForMessage(std::string messageType,
                                                               std::string subject) {
    KX_CHECK_UI_THREAD();
    const auto found = noticeListeners_.find(getSubjectCode(messageType, subject));
    if (found != noticeListeners_.end()) {
        found->second.clear();  // as above
        noticeListeners_.erase(found);
    }
}

bool DaruChartService::hasChartNoticeListenerForMessage(ChartNoticeMessageListener* listener,
                                                        std::string messageType,
                                                        std::string subject) {
    const auto found = noticeListeners_.find(getSubjectCode(messageType, subject));
    return found != noticeListeners_.end() && found->second.contains(listener);
}

std::vector<ChartNoticeMessageListener*> DaruChartService::getChartNoticeListenersForMessage(
    std::string messageType, std::string subject) {
    const auto found = noticeListeners_.find(getSubjectCode(messageType, subject));
    return found != noticeListeners_.end() ? found->second.listeners()
                                           : std::vector<ChartNoticeMessageListener*>();
}

// Looks the key up afresh on each use, so a change made by a listener during one walk already
// counts in the next walk of the same dispatch.
template <typename Call>
void DaruChartService::forEachNoticeListener(const std::string& subjectCode, Call&& call) {
    // The list may be emptied, erased or created again during any call: the walk stays on the
    // list it began with, whose emptied entries it no longer calls.
    const auto found = noticeListeners_.find(subjectCode);
    if (found != noticeListeners_.end()) {
        found->second.forEach(call);
    }
}

// Dispatch.

void DaruChartService::fireOnRealDataReceived(const RefCountedPtr<ChartRealDataRecImpl>& record) {
    if (!record) {
        return;
    }
    const std::string type = record->getMessageType();
    const std::string period = record->getPeriodType();
    const std::string code =
        DaruChartMessageUtil::getRequestCode(record->getSymbolCode(), record->getPriceKind());
    bool subscribed = false;
    for (const auto& entry : subscriptions_) {
        // The code must match in either case; the period is ignored for MSGTYPE_REAL_NOTICE_211,
        // so such a record passes if the code is subscribed under any period.
        if (entry.requestCode == code &&
            (type == Chart::MSGTYPE_REAL_NOTICE_211 || entry.periodType == period)) {
            subscribed = true;
            break;
        }
    }
    if (!subscribed) {
        logLine(5, "ignored real data for %s-%s, msgType=%s", code.c_str(), period.c_str(),
                type.c_str());
        return;
    }
    const auto call = [&](ChartNoticeMessageListener* listener) {
        listener->onRealDataReceived(this, record);
    };
    // From the narrowest key to the widest: this type and code, the wildcard with this code, then
    // the bare wildcard. A listener registered under two of them is called twice, and one
    // registered under the type without a subject is not reached here.
    forEachNoticeListener(type + "-" + code, call);
    forEachNoticeListener(Chart::MSGTYPE_WILDCARD + "-" + code, call);
    forEachNoticeListener(Chart::MSGTYPE_WILDCARD, call);
}

void DaruChartService::fireOnServerNotice(const RefCountedPtr<VodavoZeverMessage>& message) {
    if (!message) {
        return;
    }
    const auto call = [&](ChartNoticeMessageListener* listener) {
        listener->onServerNotice(this, message);
    };
    // Server notices are looked up without a subject, so only listeners under the bare type id or
    // the bare wildcard are reached.
    forEachNoticeListener(message->header().getMessageTypeId(), call);
    forEachNoticeListener(Chart::MSGTYPE_WILDCARD, call);
}

}  // namespace kxl
