#pragma once
// What the push channel reports to its owner (the gateway agent).

#include <cstddef>
#include <memory>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ErrorInfo;

class LumawaveChannelOwner {
public:
    virtual ~LumawaveChannelOwner() = default;

    // The first socket.io packet of a new connection arrived. Push channel thread; the channel
    // holds no lock, so the owner may call `subscribe` from here.
    virtual void handleRealServiceConnected() = 0;

    // One received event: its JSON object text (not NUL-terminated, valid during the call). The
    // owner copies the text and hands it to its UI thread, and there, once it has handled the
    // event (whatever became of it), calls the channel's noticeHandled: until then the event
    // counts against the few the channel hands over at a time. Called on the push channel
    // thread, or on the UI thread inside noticeHandled; never two calls at once.
    virtual void handleRealNotice(const char* text, std::size_t length) = 0;

    // The channel stopped while it was running: `error` is the failure that ended it, null for
    // a normal stop. The owner takes the record. Called on the thread that stopped the channel
    // (the UI thread, or the push channel thread when retries ran out).
    virtual void handleRealServiceStopped(std::unique_ptr<ErrorInfo> error) = 0;

    // The first retry after a failure failed as well: the channel keeps retrying, but its
    // events have stopped for a while now (a drop after the close time-out, the wait, and a
    // retry that got nowhere), so the owner tells its listeners. `error` is the retry's failure;
    // the owner takes the record. Once per outage: the count starts again when a connection's
    // first packet arrives. Called on the push channel thread or on the thread that called
    // `start`.
    virtual void handleRealServiceRetryFailed(std::unique_ptr<ErrorInfo> error) = 0;

    // Whether the channel's events are current: false from the moment a heartbeat the server
    // owes is overdue or the connection is lost (long before the close time-out and the
    // retries end it), true again with the first payload of a connected session, told before
    // that payload's events are handed over. Called on a change only, in the order of the
    // changes, on the push channel thread or the thread that stopped the channel; true until
    // the first report.
    virtual void handleRealEventsCurrent(bool current) = 0;

    // The channel is working again: the error flags of the push channel (types 0 and 1 of
    // component 2) should be cleared in the error manager. Push channel thread, or the thread
    // that called `start`; the error manager belongs to the UI thread, so the owner hands the
    // request over to it.
    virtual void clearRealServiceErrors() = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
