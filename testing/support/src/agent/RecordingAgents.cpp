/*
 * Records the requests tests send and answers them only as far as a test says. Asynchronous
 * requests go into one list, synchronous ones into another, both in the order sent. A test later
 * names an asynchronous request by its index, and its handler is then called directly, before the
 * call returns. Synchronous requests are answered on the spot, by a fixed reply or by the test's
 * own function.
 */
#include "kxtest/RecordingAgents.h"

#include <algorithm>

#include "kxtest/Messages.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FieldValue.h"

namespace kxtest {
namespace {

// "path:pageNo" of each request ("<none>" for a request without a page number).
std::vector<std::string> PathsAndPages(const std::vector<RecordingAgent::Sent>& requests) {
    std::vector<std::string> out;
    for (const RecordingAgent::Sent& s : requests) {
        const kxl::RefCountedPtr<kxl::FieldValue> page = s.message->getFieldValue("pageNo");
        out.push_back(s.path + ":" + (page ? page->toString() : std::string("<none>")));
    }
    return out;
}

}  // namespace

kxl::RefCountedPtr<kxl::AsyncRequestOperation> RecordingAgent::asyncRequest(
    const MessagePtr& message, int, kxl::AsyncReplyHandler* handler, void* user) {
    // Message, handler and user pointer are kept together because a later reply or time-out is
    // delivered from this entry alone. The time-out given is ignored.
    sent.push_back({message->header().getMessageTypeId(), Clock::now(), message, handler, user});
    return kxl::RefCountedPtr<kxl::AsyncRequestOperation>(
        new HeldOperation(message, handler, user));
}

std::vector<std::string> RecordingAgent::sentPaths() const {
    std::vector<std::string> out;
    for (const Sent& s : sent)
        out.push_back(s.path);
    return out;
}

void RecordingAgent::recordSync(const MessagePtr& message) {
    sentSync.push_back({message->header().getMessageTypeId(), Clock::now(), message});
}

RecordingAgent::MessagePtr BridgeAgent::request(const MessagePtr& message, int, kxl::ErrorInfo*) {
    recordSync(message);
    return RequestMessage("reply");
}

void BridgeAgent::reply(std::size_t i) {
    // The index counts from 0 in the order sent; at() throws for one that was never sent.
    sent.at(i).handler->onReply(RequestMessage("reply"), sent.at(i).message, sent.at(i).user);
}

RecordingAgent::MessagePtr ScriptedAgent::request(const MessagePtr& message, int,
                                                  kxl::ErrorInfo* error) {
    recordSync(message);
    // With no answer function set the reply is null, which takes the same failure path as a
    // function that returns null.
    MessagePtr reply = answer ? answer(message) : MessagePtr();
    if (!reply && error)
        *error = kxl::ErrorInfo::make(1, "test", 5, "no reply");
    return reply;
}

void ScriptedAgent::addMessageHandler(const std::string& type, const std::string& subject,
                                      kxl::VodavoZeverNoticeMessageHandler* handler) {
    // Type and subject become one key, so "a" and "b" are held as "a|b". Registering the same
    // handler twice makes two entries.
    noticeHandlers.emplace_back(type + "|" + subject, handler);
}

int ScriptedAgent::removeMessageHandler(const std::string& type, const std::string& subject,
                                        const kxl::VodavoZeverNoticeMessageHandler* handler) {
    // Both the key and the handler's address must match. Only the first match is removed, so a
    // handler registered twice needs two calls.
    auto it = std::find_if(noticeHandlers.begin(), noticeHandlers.end(), [&](const auto& e) {
        return e.first == type + "|" + subject && e.second == handler;
    });
    if (it == noticeHandlers.end())
        return 0;
    noticeHandlers.erase(it);
    return 1;
}

void ScriptedAgent::reply(std::size_t i, const MessagePtr& reply) {
    Sent& s = sent.at(i);
    // Marked before the handler runs, so code called from the handler already sees this request as
    // answered.
    s.answered = true;
    s.handler->onReply(reply, s.message, s.user);
}

void ScriptedAgent::timeout(std::size_t i) {
    Sent& s = sent.at(i);
    s.answered = true;
    s.handler->onTimeout(s.message, s.user);
}

std::vector<std::string> ScriptedAgent::pages() const {
    return PathsAndPages(sent);
}

std::vector<std::string> ScriptedAgent::syncPages() const {
    return PathsAndPages(sentSync);
}

}  // namespace kxtest
