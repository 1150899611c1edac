#pragma once

#include <cstdint>
#include <string>

#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ErrorInfo;
class FileDownloadInfo;
class RecordData;
class VodavoZever;

// Receives the life-cycle events of a client agent. Every callback runs on the UI thread with
// the agent first. Listeners are not owned by the agent: remove a listener before destroying it.
class VodavoZeverListener {
public:
    virtual ~VodavoZeverListener() = default;

    virtual void onAllDodividProcessCompleted(VodavoZever* agent, const RecordData& data) = 0;
    virtual void onLoginReplyMessage(VodavoZever* agent,
                                     const RefCountedPtr<VodavoZeverMessage>& reply, bool success,
                                     const std::string& text1, const std::string& text2) = 0;
    virtual void onReloginRequired(VodavoZever* agent, const ErrorInfo& error) = 0;
    virtual void onError(VodavoZever* agent, const ErrorInfo& error) = 0;
    virtual void onConnected(VodavoZever* agent) = 0;
    virtual void onFileDownloaded(VodavoZever* agent, const FileDownloadInfo& info,
                                  const char* data, uint32_t length) = 0;
    // `error` is null when the agent stopped without an error.
    virtual void onStopped(VodavoZever* agent, const ErrorInfo* error) = 0;
    virtual void onRealTimeServiceStarted(VodavoZever* agent, bool started) = 0;
    // `error` is null when the service stopped without an error.
    virtual void onRealTimeServiceStopped(VodavoZever* agent, const ErrorInfo* error) = 0;
    // Whether the real-time events (prices above all) are current: false from the moment the
    // push channel's server owes a heartbeat or its connection is lost, true again when its
    // events flow. Told on a change; the events are current until told otherwise.
    virtual void onRealTimeEventsCurrent(VodavoZever* agent, bool current) {
        (void)agent;
        (void)current;
    }
};

// Receives the outcome of an asynchronous request: exactly one of the four callbacks, once, on
// the UI thread. Not owned by the agent.
class AsyncReplyHandler {
public:
    virtual ~AsyncReplyHandler() = default;

    // The reply comes first, then the request it answers.
    virtual void onReply(const RefCountedPtr<VodavoZeverMessage>& reply,
                         const RefCountedPtr<VodavoZeverMessage>& request, void* user) = 0;
    virtual void onTimeout(const RefCountedPtr<VodavoZeverMessage>& request, void* user) = 0;
    virtual void onCanceled(const RefCountedPtr<VodavoZeverMessage>& request, void* user) = 0;
    virtual void onError(const RefCountedPtr<VodavoZeverMessage>& request, const ErrorInfo& error,
                         void* user) = 0;
};

// Receives notice messages of the (type, subject) pairs it is registered for, on the UI thread.
// Not owned by the agent.
class VodavoZeverNoticeMessageHandler {
public:
    virtual ~VodavoZeverNoticeMessageHandler() = default;

    virtual void onNoticeMessage(const RefCountedPtr<VodavoZeverMessage>& notice) = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
