// The chart-data service's feed input and output: reading and framing, dispatch
// by message type, the outgoing queue with its send time-outs, the heartbeat
// echo and the heartbeat check.

#include <cerrno>
#include <cstring>
#include <exception>

#include "chart/DaruChartErrors.h"
#include "chart/FeedFramer.h"
#include "common/FileLogger.h"
#include "platform/core/AsyncSocket.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/UiThread.h"
#include "platform/core/WindowTimers.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/VodavoZeverErrorManager.h"
#include "varenda-tradeagent/DaruChartConstants.h"
#include "varenda-tradeagent/DaruChartService.h"
#include "varenda-tradeagent/UserMessageConstants.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxl {
namespace {

using Chart = DaruChartConstants;

// One read notification reads at most this much before the data read so far is
// dispatched; the socket is then read again. Keeps the buffer bounded however
// fast the server writes.
constexpr std::size_t kReadBurstLimit = 64 * 1024;
// After this much has been handled in one notification, the rest waits for the
// next one, so that a server that never stops writing cannot hold the UI
// thread.
constexpr std::size_t kNotificationBudget = 1024 * 1024;
// Four receives of exactly this size reach kReadBurstLimit (4 * 16 KiB = 64 KiB), which ends one
// burst.
constexpr std::size_t kReadSize = 16 * 1024;

// The bytes carry no terminating zero, so whatever uses the result must be given the length too.
const char* asText(const uint8_t* data) {
    return reinterpret_cast<const char*>(data);
}

}  // namespace

// Messages are logged from the level given as minimumVerbose upwards: with verbose_ at 5,
// "partraw" and "sentraw" records appear, but "writeraw", which asks for 6, does not.
void DaruChartService::logRaw(int32_t minimumVerbose, const char* tag, const uint8_t* data,
                              std::size_t size) {
    if (!logger_ || verbose_ < minimumVerbose) {
        return;
    }
    const platform::LocalTime now = platform::CurrentLocalTime();
    // The size is passed twice, once as the printed byte count and once as the precision that
    // keeps %.*s inside the unterminated buffer.
    logger_->log("[%02d/%02d/%02d %02d:%02d:%02d.%03d][%s %d B]<%.*s>\n", now.year, now.month,
                 now.day, now.hour, now.minute, now.second, now.millisecond, tag,
                 static_cast<int>(size), static_cast<int>(size), asText(data));
}

// Receiving.

void DaruChartService::processIncomingData() {
    // Handlers called below may stop the service or open a new connection. Comparing this copy
    // with connectionEpoch_ tells the loop that the connection it was reading is gone.
    const uint64_t epoch = connectionEpoch_;
    const uint64_t startBytes = statistics_.bytesReceived;
    FeedBytes chunk;
    while (running_ && epoch == connectionEpoch_) {
        // The test sits between chunks, so the budget can be overshot by what one further call
        // reads. The posted message stands in for a socket event, because data already held in the
        // framer would raise none.
        if (statistics_.bytesReceived - startBytes >= kNotificationBudget) {
            // Leave the rest for the next notification.
            platform::PostWindowMessage(
                connectionWindow_->handle(), UserMessageConstants::WM_SOCKET_EVENT,
                static_cast<platform::WParam>(socket_->id()), platform::kSocketRead);
            break;
        }
        const ChunkKind kind = readOneMessageChunk(chunk);
        if (kind == ChunkKind::None) {
            break;
        }
        // Whole chunks refresh the tick, not single bytes: a peer that delivers just part of a
        // message still counts as silent for onHeartbeatTimer.
        lastReceiveTick_ = platform::TickCount64();
        if (kind == ChunkKind::ProxyReply) {
            processProxyReply(chunk);
        } else {
            dispatchChunk(chunk, epoch);
            // Data counts as current only after the server's ACCEPT record has been handled, and
            // not if the dispatch has just ended this connection.
            if (accepted_ && epoch == connectionEpoch_) {
                setDataCurrent(true);
            }
        }
    }
    // From here on peerClosed_ and the socket may belong to a newer connection or to none, so a
    // stale call must neither report a close nor arm anything.
    if (!running_ || epoch != connectionEpoch_) {
        return;
    }
    if (peerClosed_) {
        // Whatever whole messages came before the close have been handed on above.
        logLine(1, "read EOF, connection closed by remote peer?");
        const ErrorInfo error =
            chart::feedError(VodavoZeverConstants::ERR_ConnectionClosedByRemotePeer,
                             "connection closed by remote peer", ErrorTypeHint::NetworkFailure);
        internalStopOnError(&error);
        return;
    }
    rearmNotifications();
}

// Each WSAAsyncSelect call replaces the socket's earlier event set, so every event still wanted
// must be named again. The call also posts a notification at once for a condition that already
// holds, which keeps reading and sending going without a loop here.
void DaruChartService::rearmNotifications() {
    uint32_t events = connectionState_ == STATE_CONNECTED
                          ? platform::kSocketRead
                          : (platform::kSocketRead | platform::kSocketConnect);
    // Write events are asked for only while something waits; otherwise a writable socket would
    // raise notifications with nothing to send.
    if (!outgoing_.empty()) {
        events |= platform::kSocketWrite;
    }
    if (const int error = socket_->select(connectionWindow_->handle(),
                                          UserMessageConstants::WM_SOCKET_EVENT, events);
        error != 0) {
        stopOnSocketError("WSAAsyncSelect", error, __FILE__, __LINE__, true, 1);
    }
}

// Works in two steps: first fill the framer from the socket, then cut one chunk of whole messages
// from what it holds. None can mean that more bytes are needed or that an error has already been
// handled, so the caller has to check running_ and the epoch afterwards.
DaruChartService::ChunkKind DaruChartService::readOneMessageChunk(FeedBytes& chunk) {
    std::size_t readNow = 0;
    // Once the peer has closed, later calls skip the socket and just drain what the framer still
    // holds.
    while (!peerClosed_ && readNow < kReadBurstLimit) {
        std::size_t available = 0;
        uint8_t* space = framer_->freeSpace(kReadSize, &available);
        int error = 0;
        const ssize_t count = socket_->receive(space, available, error);
        if (count > 0) {
            framer_->commit(static_cast<std::size_t>(count));
            statistics_.bytesReceived += static_cast<uint64_t>(count);
            readNow += static_cast<std::size_t>(count);
            logRaw(5, "partraw", space, static_cast<std::size_t>(count));
        } else if (count == 0) {
            // Zero bytes is an orderly close, not an error. The scan below still runs, so messages
            // that came just before the close are delivered before processIncomingData acts on the
            // flag.
            peerClosed_ = true;
        } else if (error == EWOULDBLOCK || error == EAGAIN) {
            // The socket is empty for now; bytes read earlier in this call still go on to the
            // scan.
            break;
        } else {
            stopOnSocketError("recv", error, __FILE__, __LINE__, true);
            return ChunkKind::None;
        }
    }

    if (proxyHandshakePending_) {
        // Only the proxy's reply header is taken; feed bytes behind it wait for the
        // login.
        const FeedFramer::Scan scan = framer_->scanProxyReply();
        if (scan.result == FeedFramer::ScanResult::ReplyTooLong) {
            logLine(1, "[INFO]ProxyConnecting: no end of reply header in %d bytes",
                    static_cast<int>(framer_->used()));
            // The overlong reply is thrown away and the handshake flag stays set, so no feed
            // message can go out on this connection attempt.
            framer_->clear();
            return ChunkKind::None;
        }
        if (scan.result != FeedFramer::ScanResult::Chunk) {
            return ChunkKind::None;
        }
        framer_->take(scan.chunkSize, chunk);
        return ChunkKind::ProxyReply;
    }
    const FeedFramer::Scan scan = framer_->scanMessages();
    // A bad length leaves no way to find where the next message starts, so the feed is reported as
    // broken and stopped rather than searched for a new boundary.
    if (scan.result == FeedFramer::ScanResult::BadLength) {
        char message[64];
        std::snprintf(message, sizeof message, "invalid message size %d", scan.badLength);
        reportFeedError(VodavoZeverConstants::ERR_InvalidMessageSize, message);
        return ChunkKind::None;
    }
    if (scan.result != FeedFramer::ScanResult::Chunk) {
        return ChunkKind::None;
    }
    // A chunk may hold several messages back to back; dispatchChunk splits it again by their
    // length fields.
    framer_->take(scan.chunkSize, chunk);
    return ChunkKind::Messages;
}

void DaruChartService::processProxyReply(const FeedBytes& chunk) {
    const std::string reply(asText(chunk.data.get()), chunk.size);
    if (logger_ && verbose_ >= 1) {
        logger_->log("[INFO]ProxyConnecting:%s", reply.c_str());
    }
    // Only the first line is examined, so text in a later header cannot pass for the status.
    // Without a line end the whole reply is taken, since substr accepts npos as its length.
    const std::string statusLine = reply.substr(0, reply.find("\r\n"));
    if (statusLine.find("HTTP/1.0 200") != std::string::npos) {
        // The flag must fall before internalOnConnected runs, because processOutgoingData holds
        // back everything but the tunnel request while it is set.
        proxyHandshakePending_ = false;
        proxyReplyStatus_ = 200;
        internalOnConnected();
    }
    // Any other reply opens no tunnel: the handshake runs into its time-out.
}

// Walks the chunk by the length at the start of each message, which counts the whole message
// including the length field. With messages of 40 and 60 bytes, the offset goes 0, 40, 100 and the
// loop ends. If a handler stops or replaces the connection, the remaining messages are dropped, as
// they belong to the old one.
void DaruChartService::dispatchChunk(const FeedBytes& chunk, uint64_t epoch) {
    std::size_t at = 0;
    while (at < chunk.size && running_ && epoch == connectionEpoch_) {
        // Framing has checked every length of the chunk.
        const int32_t length = FeedFramer::readLength(chunk.data.get() + at);
        ++statistics_.messagesDispatched;
        internalProcessNoticeMessage(chunk.data.get() + at, 0, length);
        at += static_cast<std::size_t>(length);
    }
}

// Dispatch.

void DaruChartService::internalProcessNoticeMessage(const uint8_t* data, int32_t offset,
                                                    int32_t size) {
    try {
        processMessage(data + offset, size);
    } catch (...) {
        const ErrorInfo error = chart::feedError(VodavoZeverConstants::ERR_InvalidMessageData,
                                                 "unexpected error occurred", ErrorTypeHint::None);
        fireOnChartError(nullptr, error, std::string(), nullptr);
    }
}

// Used when the byte stream can no longer be followed. Listeners hear of the error first; since
// one of them may stop the service in its callback, running_ is tested again before the stop.
void DaruChartService::reportFeedError(int32_t code, const std::string& message) {
    ErrorInfo error(VarendaVuzadiFxConstants::ComponentCode_ChartService,
                    ErrorInfo::ErrorDomain_System, code, message);
    error.setTypeHint(ErrorTypeHint::NetworkFailure);
    fireOnChartError(nullptr, error, std::string(), nullptr);
    if (running_) {
        internalStopOnError(&error);
    }
    logLine(1, "message size check error...");
}

// Expects one whole framed message, whose type field directly follows the length field. Price
// notices are handed on, heartbeats are echoed, four session types steer the connection, and other
// types are logged and ignored so that a new notice type does no harm.
void DaruChartService::processMessage(const uint8_t* data, int32_t size) {
    logLine(5, "[rawMsg %dB]<%.*s>", size, size, asText(data));
    const std::string type(asText(data) + Chart::FLDSIZE_MSG_LENGTH, Chart::FLDSIZE_MSGTYPE);

    if (DaruChartMessageUtil::isRealDataNotice(type)) {
        ErrorInfo error(VarendaVuzadiFxConstants::ComponentCode_ChartService);
        RefCountedPtr<ChartRealDataRecImpl> record =
            DaruChartMessageUtil::wireDataToRealDataNotice(data, 0, size, &error);
        if (!record) {
            // A notice too short for its fields: the feed is out of step with us.
            reportFeedError(error.getErrorCode(), error.getErrorMessage());
            return;
        }
        fireOnRealDataReceived(record);
        return;
    }
    if (type == Chart::MSGTYPE_HELTH) {
        logLine(1, "got heartbeat");
        noteHeartbeat();
        // The echo is a byte-for-byte copy. It needs its own buffer because the queue may hold it
        // after the chunk behind data has been released or refilled.
        auto echo = std::make_unique<uint8_t[]>(static_cast<std::size_t>(size));
        std::memcpy(echo.get(), data, static_cast<std::size_t>(size));
        queueAnswer(std::move(echo), static_cast<uint32_t>(size));
        return;
    }
    const bool sessionMessage = type == Chart::MSGTYPE_ACCEPT || type == Chart::MSGTYPE_CLOSE ||
                                type == Chart::MSGTYPE_TERMINATE ||
                                type == Chart::MSGTYPE_ERROR_NOTICE;
    if (!sessionMessage) {
        logLine(4, "ignored unknown notice from real server: %.*s", size, asText(data));
        return;
    }
    ErrorInfo error(VarendaVuzadiFxConstants::ComponentCode_ChartService);
    RefCountedPtr<VodavoZeverMessage> message =
        DaruChartMessageUtil::wireDataToGenericMessage(data, 0, size, &error);
    if (!message) {
        reportFeedError(error.getErrorCode(), error.getErrorMessage());
        return;
    }
    if (type == Chart::MSGTYPE_ACCEPT) {
        // Set before the listeners are called, so they already see an accepted session;
        // dispatchChunk's caller reads the same flag to mark the data as current.
        accepted_ = true;
        lastHeartbeatTick_ = platform::TickCount64();  // the feed's heartbeats count from here
        if (errorManager_) {
            errorManager_->clearErrorOfType(0,
                                            VarendaVuzadiFxConstants::ComponentCode_ChartService);
        }
        fireOnServerNotice(message);
        fireOnChartServiceStarted(message);
    } else if (type == Chart::MSGTYPE_CLOSE) {
        fireOnServerNotice(message);
        // The record is parsed a second time so that changing the type to TERMINATE leaves alone
        // the message object the listeners were just given.
        RefCountedPtr<VodavoZeverMessage> reply =
            DaruChartMessageUtil::wireDataToGenericMessage(data, 0, size, nullptr);
        reply->header().setMessageTypeId(Chart::MSGTYPE_TERMINATE);
        DaruChartMessageUtil::ByteBuffer record =
            DaruChartMessageUtil::getGenericMessageWireData(reply);
        queueAnswer(std::move(record.data), record.size);
    } else if (type == Chart::MSGTYPE_TERMINATE) {
        fireOnServerNotice(message);
        // A TERMINATE record from the server ends the session as a normal stop, without an error
        // for the listeners.
        internalNormalStop();
    } else {
        logLine(1, "ERROR notice: <%.*s>", size, asText(data));
        fireOnServerNotice(message);
        // Of the error notices only this code ends the connection; others are passed to the
        // listeners and the feed runs on. The stop comes before the error is fired, so listeners
        // learn of it when the service is already down.
        if (DaruChartMessageUtil::GetStringValue(message, Chart::FLDNAME_INFO_NUM) == "ERR00104") {
            const ErrorInfo duplicated =
                chart::feedError(VodavoZeverConstants::ERR_DuplicatedUserId,
                                 "duplicated login with the same userId", ErrorTypeHint::None);
            internalNormalStop();
            fireOnChartError(nullptr, duplicated, std::string(), nullptr);
        }
    }
}

// Sending.

void DaruChartService::timeQueueHead() {
    if (!outgoing_.empty() && outgoing_.front().timerId != 0) {
        return;  // the head's time is running
    }
    // Clears a timer left running for a former head that was removed from the queue without
    // cancelling it, as dropAnswers does.
    cancelSendTimer();
    if (outgoing_.empty() || sendTimeout_ <= 0) {
        return;  // nothing to time, or no time limit configured
    }
    startTimer(SEND_TIMEOUT_TIMER_ID, settingDuration(sendTimeout_));
    sendTimer_ = SEND_TIMEOUT_TIMER_ID;
    outgoing_.front().timerId = SEND_TIMEOUT_TIMER_ID;
}

// Resets the mark of whatever message is at the head when it runs, so it belongs before an
// insertion at the front, or after the timed head has been erased.
void DaruChartService::cancelSendTimer() {
    if (sendTimer_ == 0) {
        return;
    }
    timers_->kill(sendTimer_);
    timerEpochs_.erase(sendTimer_);
    sendTimer_ = 0;
    if (!outgoing_.empty()) {
        outgoing_.front().timerId = 0;  // only the head is ever timed
    }
}

// Takes ownership of the message. True means it was accepted, not that it was sent; on false its
// buffer is freed with the parameter. Sending is tried at once, so the message may already have
// left the queue on return.
bool DaruChartService::enqueue(DaruChartMessageUtil::ByteBuffer message) {
    if (outgoing_.size() >= MAX_OUTGOING_MESSAGES) {
        return false;
    }
    logRaw(6, "writeraw", message.data.get(), message.size);
    outgoing_.push_back(std::move(message));
    timeQueueHead();
    processOutgoingData();
    return true;
}

// For messages the service sends on its own account: a full queue is reported to the listeners as
// an error, while the connection is kept. Answers to the peer go through queueAnswer, which fires
// no error.
bool DaruChartService::asyncWrite(std::unique_ptr<uint8_t[]> data, uint32_t size) {
    DaruChartMessageUtil::ByteBuffer message;
    message.data = std::move(data);
    message.size = size;
    if (enqueue(std::move(message))) {
        return true;
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "failed to queue outgoing data: %zu messages wait to be sent, the limit is %zu",
                  outgoing_.size(), MAX_OUTGOING_MESSAGES);
    logLine(1, "[WARN]%s", text);
    const ErrorInfo error = chart::feedError(VodavoZeverConstants::ERR_RequestTimeOut, text,
                                             ErrorTypeHint::NetworkFailure);
    fireOnChartError(nullptr, error, std::string(), nullptr);
    return false;
}

// Lets at most one answer of a given type wait. If three heartbeats arrive while the first echo is
// still queued, that one echo goes out and the other two are dropped, so a fast peer cannot fill
// the queue.
void DaruChartService::queueAnswer(std::unique_ptr<uint8_t[]> data, uint32_t size) {
    const std::size_t typeEnd = Chart::FLDSIZE_MSG_LENGTH + Chart::FLDSIZE_MSGTYPE;
    const auto sameType = [&](const DaruChartMessageUtil::ByteBuffer& entry) {
        // Both sizes are tested first so that memcmp stays inside the two buffers. Messages queued
        // through asyncWrite carry a zero mark and do not count as waiting answers, even with the
        // same type.
        return entry.answersConnection != 0 && entry.size >= typeEnd && size >= typeEnd &&
               std::memcmp(entry.data.get() + Chart::FLDSIZE_MSG_LENGTH,
                           data.get() + Chart::FLDSIZE_MSG_LENGTH, Chart::FLDSIZE_MSGTYPE) == 0;
    };
    for (const auto& entry : outgoing_) {
        if (sameType(entry)) {
            logLine(4, "an answer of this type still waits: dropped <%.*s>",
                    static_cast<int>(std::min<std::size_t>(size, typeEnd)), asText(data.get()));
            return;
        }
    }
    DaruChartMessageUtil::ByteBuffer message;
    message.data = std::move(data);
    message.size = size;
    // A nonzero mark is what makes the entry an answer, both for the duplicate test above and for
    // dropAnswers.
    message.answersConnection = connectionEpoch_;
    if (!enqueue(std::move(message))) {
        // The peer is sent nothing more than a full queue: its own flood must not turn into a
        // flood of errors.
        logLine(1, "[WARN]outgoing queue full (%zu messages): answer to the peer dropped",
                outgoing_.size());
    }
}

// Removes the replies meant for a peer and keeps the service's own messages in their order.
void DaruChartService::dropAnswers() {
    // Noted before the erase, which may remove the head itself. If the timed head stays,
    // timeQueueHead leaves its time running; if it went, the next message gets a fresh limit. An
    // untimed queue stays untimed.
    const bool headTimed = !outgoing_.empty() && outgoing_.front().timerId != 0;
    std::erase_if(outgoing_, [](const DaruChartMessageUtil::ByteBuffer& entry) {
        return entry.answersConnection != 0;
    });
    if (headTimed) {
        timeQueueHead();
    }
}

// Puts the tunnel request at the very front of the queue, replacing one left from an earlier
// attempt. It does not go through enqueue, so MAX_OUTGOING_MESSAGES does not hold it back.
void DaruChartService::SendDataToProxyServer(const char* text, uint32_t length) {
    auto copy = std::make_unique<uint8_t[]>(length);
    std::memcpy(copy.get(), text, length);
    // The tunnel request must reach the proxy before any feed message still
    // queued from an earlier connection, and takes over the head's time-out.
    dropProxyRequest();
    // Must come before the insertion, while the old head is still in front. Otherwise that message
    // would keep a nonzero timerId in second place, and timeQueueHead would later take it for
    // timed and start no timer.
    cancelSendTimer();
    // The buffer's address identifies the request. Moving a unique_ptr leaves the address
    // unchanged, so the comparison holds wherever the entry moves in the queue.
    proxyRequest_ = copy.get();
    logRaw(6, "writeraw", copy.get(), length);
    DaruChartMessageUtil::ByteBuffer request;
    request.data = std::move(copy);
    request.size = length;
    outgoing_.insert(outgoing_.begin(), std::move(request));
    timeQueueHead();
    processOutgoingData();
}

void DaruChartService::dropProxyRequest() {
    if (proxyRequest_ == nullptr) {
        return;
    }
    for (auto it = outgoing_.begin(); it != outgoing_.end(); ++it) {
        if (it->data.get() == proxyRequest_) {
            // Read before the erase, which invalidates the iterator.
            const bool timed = it->timerId != 0;
            outgoing_.erase(it);
            if (timed) {
                cancelSendTimer();
                timeQueueHead();
            }
            break;
        }
    }
    // Cleared even if no entry matched, so that a later buffer allocated at the same address is
    // not mistaken for the request.
    proxyRequest_ = nullptr;
}

// Called after queueing as well as for sending later, so it must cope with any state: with no open
// socket, before the connect or during the proxy handshake, messages simply stay queued.
void DaruChartService::processOutgoingData() {
    if (!socket_->isOpen() || !platform::IsWindowAlive(getWindowHandle())) {
        logLine(1, "[WARN]trying to write data before connection established<%d:0x%p>...",
                socket_->id(), reinterpret_cast<void*>(getWindowHandle()));
        return;
    }
    if (!running_ || connectionState_ != STATE_CONNECTED || outgoing_.empty()) {
        return;  // the connect notification starts the sending
    }
    if (proxyHandshakePending_ && outgoing_.front().data.get() != proxyRequest_) {
        return;  // until the tunnel stands, only its request may go out
    }
    // Sends the head until it is complete or the socket takes no more. For a 1000-byte message of
    // which 600 bytes are accepted, written becomes 600 and the next send offers the remaining
    // 400.
    const uint64_t epoch = connectionEpoch_;
    while (running_ && epoch == connectionEpoch_ && !outgoing_.empty()) {
        DaruChartMessageUtil::ByteBuffer& front = outgoing_.front();
        int error = 0;
        const ssize_t sent =
            socket_->send(front.data.get() + front.written, front.size - front.written, error);
        if (sent < 0) {
            // The socket's buffer is full. The head keeps its progress in written, and
            // rearmNotifications asks for the write event that resumes it.
            if (error == EWOULDBLOCK || error == EAGAIN) {
                break;
            }
            stopOnSocketError("send", error, __FILE__, __LINE__, false);
            return;
        }
        front.written += static_cast<uint32_t>(sent);
        if (front.written >= front.size) {
            logRaw(5, "sentraw", front.data.get(), front.size);
            // Tested before the erase below, which destroys front and its buffer.
            if (front.data.get() == proxyRequest_) {
                proxyRequest_ = nullptr;
            }
            outgoing_.erase(outgoing_.begin());
            cancelSendTimer();
            timeQueueHead();  // the next message's time starts now
            break;            // one message per notification; the next goes on the next one
        }
    }
    if (running_ && epoch == connectionEpoch_) {
        rearmNotifications();
    }
}

// Queues a CLOSE record behind whatever already waits. The service is not stopped here; that
// happens in processMessage when a TERMINATE record arrives.
void DaruChartService::SendCLS() {
    KX_CHECK_UI_THREAD();
    RefCountedPtr<MappedMessage> close(new MappedMessage());
    close->header().setMessageTypeId(Chart::MSGTYPE_CLOSE);
    DaruChartMessageUtil::ByteBuffer record = DaruChartMessageUtil::getGenericMessageWireData(
        RefCountedPtr<VodavoZeverMessage>(close.get()));
    asyncWrite(std::move(record.data), record.size);
}

// Empties the queue, with answers, own messages and tunnel request alike, and fires no callback
// for what is dropped.
void DaruChartService::cancelAllOutgoingData(ErrorInfo*) {
    proxyRequest_ = nullptr;
    cancelSendTimer();
    outgoing_.clear();
}

// The head stayed unsent for the whole limit, so the connection is given up and not just that one
// message.
void DaruChartService::onOutgoingDataTimeout(const uint8_t*, uint32_t) {
    const ErrorInfo error =
        chart::feedError(VodavoZeverConstants::ERR_RequestTimeOut,
                         "failed to send outgoing data on time", ErrorTypeHint::NetworkFailure);
    internalStopOnError(&error);
}

void DaruChartService::onHeartbeatTimer() {
    if (!running_) {
        return;
    }
    const uint64_t silence = platform::TickCount64() - lastReceiveTick_;
    // Any whole chunk counts as a sign of life, not just a heartbeat. The comparison is strict:
    // with an interval of 30000 ms, a silence of 30000 passes and 30001 stops the service.
    if (silence > static_cast<uint64_t>(settingDuration(heartbeatInterval_).count())) {
        const ErrorInfo error = chart::feedError(VodavoZeverConstants::ERR_HeartbeatFailed,
                                                 "heart beat check failed", ErrorTypeHint::None);
        internalStopOnError(&error);
    }
}

}  // namespace kxl
