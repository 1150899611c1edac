// The gateway agent's real-time side: topic names, subscriptions, the push channel's reports and
// notice dispatch.
//
// The push channel thread never touches the subscription table: its connect report is posted to
// the agent's window, and the UI thread subscribes the fixed topics and then every counted
// entry, in that order. Each event the channel hands over is posted as its own record and
// reported handled to the channel once the UI thread is done with it, which keeps the number of
// event records in the UI thread's queue bounded.

#include <cstring>
#include <string_view>

#include "common/LogLine.h"
#include "common/VodavoZeverEventInfo.h"
#include "platform/core/UiThread.h"
#include "push/LumawaveChannel.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxl {

namespace {

using C = VarendaVuzadiFxConstants;
constexpr int kJsonOptions = 8;  // member names without quotes

}  // namespace

std::string CommonGwVodavoZever::createSubjectCode(const std::string& messageType,
                                                   const std::string& subject) const {
    if (subject.empty())
        return messageType;
    std::string code = messageType + ".";
    if (messageType == "price" || messageType == "tradeprice")
        code += "SPOT_";
    return code + subject;
}

void CommonGwVodavoZever::doSubscribe(const std::string& messageType, const std::string& subject) {
    KX_CHECK_UI_THREAD();
    const std::string code = createSubjectCode(messageType, subject);
    channel_->subscribe(code);
    logLine(1, "[vodavoZever]created subscription for " + code + "\n");
}

void CommonGwVodavoZever::doUnsubscribe(const std::string& messageType,
                                        const std::string& subject) {
    KX_CHECK_UI_THREAD();
    // The push protocol has no unsubscribe frame: notices of the code keep coming until the
    // connection ends and reach whatever handlers are still registered.
    logLine(1, "[vodavoZever]removed  subscription for " + createSubjectCode(messageType, subject) +
                   "\n");
}

void CommonGwVodavoZever::handleRealServiceConnected() {
    auto event = std::make_unique<VodavoZeverEventInfo>();
    event->kind = EVENT_REAL_SERVICE_CONNECTED;
    postEvent(std::move(event));
}

void CommonGwVodavoZever::handleRealNotice(const char* text, std::size_t length) {
    auto event = std::make_unique<VodavoZeverEventInfo>();
    event->kind = EVENT_REAL_NOTICE;
    event->buffer.reset(new char[length + 1]);
    if (length)
        std::memcpy(event->buffer.get(), text, length);
    event->buffer[length] = '\0';
    event->length = static_cast<uint32_t>(length);
    postEvent(std::move(event));
}

void CommonGwVodavoZever::handleRealServiceStopped(std::unique_ptr<ErrorInfo> error) {
    auto event = std::make_unique<VodavoZeverEventInfo>();
    event->kind = EVENT_REAL_SERVICE_STOPPED;
    event->error = std::move(error);
    postEvent(std::move(event));
}

void CommonGwVodavoZever::handleRealServiceRetryFailed(std::unique_ptr<ErrorInfo> error) {
    // The channel goes on retrying; the listeners hear of the lost events now.
    auto event = std::make_unique<VodavoZeverEventInfo>();
    event->kind = EVENT_ERROR;
    event->error = std::move(error);
    postEvent(std::move(event));
}

void CommonGwVodavoZever::handleRealEventsCurrent(bool current) {
    auto event = std::make_unique<VodavoZeverEventInfo>();
    event->kind = EVENT_REAL_EVENTS_CURRENT;
    event->text1 = current ? "1" : "0";
    postEvent(std::move(event));
}

void CommonGwVodavoZever::clearRealServiceErrors() {
    // The channel reports this for every payload; one request on its way is enough.
    if (clearErrorsPending_.exchange(true))
        return;
    auto event = std::make_unique<VodavoZeverEventInfo>();
    event->kind = EVENT_CLEAR_REAL_SERVICE_ERRORS;
    postEvent(std::move(event));
}

void CommonGwVodavoZever::onRealServiceConnected() {
    for (const char* topic : FIXED_TOPICS)
        channel_->subscribe(topic);
    for (const InternalSubscriptionInfo& entry : getActiveSubscriptions())
        doSubscribe(entry.messageType, entry.subject);
    fireConnected();
}

void CommonGwVodavoZever::onRealNotice(const char* text, uint32_t length) {
    // Every event the channel handed over is reported handled, however its handling ends
    // (dropped, delivered, or a handler that threw): the channel hands over the next ones then.
    struct ReportHandled {
        LumawaveChannel& channel;
        ~ReportHandled() { channel.noticeHandled(); }
    } reportHandled{*channel_};
    const std::string_view event(text, length);
    ErrorInfo error(C::ComponentCode_Lumawave);
    RefCountedPtr<FieldValue> value =
        jsonParser_->parseOneJsonValue(text, length, kJsonOptions, &error);
    if (!value || value->getFieldType() != FIELD_RECORD) {
        logRealService(1, "invalid json data <" + loggableText(event) + ">");
        return;
    }
    RefCountedPtr<MappedMessage> notice = channel_->toNoticeMessage(value->asRecord());
    if (!notice) {
        if (getRealServiceVerbose() >= 6)
            logRealService(6, "ignored real data chunk2<" + loggableText(event) + ">");
        return;
    }
    dispatchNoticeMessage(notice->header().getMessageTypeId(),
                          RefCountedPtr<VodavoZeverMessage>(notice.get()));
}

void CommonGwVodavoZever::dispatchNoticeMessage(const std::string& messageType,
                                                const RefCountedPtr<VodavoZeverMessage>& notice) {
    std::string subject;
    if (RefCountedPtr<FieldValue> key =
            notice->header().getFieldValue(C::HEADER_FLDNAME_NOTICE_KEY))
        subject = key->toString();
    fireNoticeMessage(messageType, subject, notice);
}

CommonGwVodavoZever::RetryOnErrorEnum CommonGwVodavoZever::getRetryOnErrorStage(
    const ErrorInfo& error) const {
    if (error.getComponentCode() != C::ComponentCode_Lumawave)
        return RETRY_NONE;
    if (error.getDomain() == VodavoZeverConstants::ErrorDomain_VodavoZever &&
        error.getErrorCode() == C::ERR_OutgoingHeartbeatFailed)
        return RETRY_NONE;
    VodavoZeverErrorManager* manager = getErrorManager();
    return manager && manager->isNetworkFailure(error) ? RETRY_ON_NETWORK_FAILURE
                                                       : RETRY_ON_SYSTEM_ERROR;
}

void CommonGwVodavoZever::stopRealService(const ErrorInfo*) {
    channel_->stop(nullptr);
}

}  // namespace kxl
