#pragma once
// The rate server's intake: a thread of its own accepts the clients' connections and reads their
// messages, so the UI thread neither polls the server's sockets nor hears of a connection before
// it has a whole message to answer.
//
// Rules
// - The thread accepts every connection the listening socket offers and applies the server's
//   caps at once (DdeServerLimits): a connection past them is closed as soon as it is accepted.
//   A connection whose first whole message is not a Connect, or that sends none within the
//   connect time-out, is closed without the UI thread hearing of it.
// - Each whole message becomes an event, in the order the client sent it; the first event of a
//   conversation carries its socket. When the thread ends a conversation it has reported
//   messages of (the client closed it, a read failed or the stream broke the format), an Ended
//   event follows its last message.
// - Events wait in one queue for the UI thread, which takes them in batches (take). The thread
//   calls `ready` when the first event waits after the queue was emptied; the UI thread, not
//   the reader, asks again for a batch while some are left. So the UI thread is woken once for
//   every burst of messages, not once per message.
// - A conversation with kMaxWaitingMessages events waiting is not read until the UI thread has
//   taken them all: a client that sends without pause fills its own socket and blocks, and holds
//   at most that many messages of this process's memory.
// - close() (UI thread) ends a conversation: its waiting events are dropped and the thread closes
//   its side. The socket itself closes when the writer thread lets go of it too.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "DdeSocket.h"
#include "WakePipe.h"
#include "platform/dde/DdeProtocol.h"
#include "platform/dde/DdeServer.h"

namespace platform::dde {

class DdeReader {
public:
    static constexpr std::size_t kMaxWaitingMessages = DdeServer::kMaxWaitingMessages;

    struct Event {
        enum class Kind { Message, Ended };
        Kind kind = Kind::Message;
        ConversationId id = 0;
        DdeMessage message;                   // Kind::Message
        std::shared_ptr<OwnedSocket> socket;  // with the conversation's first message only
    };

    // Takes over nothing: listenFd stays the caller's and must stay open until the reader is
    // destroyed. ready runs on the reader thread and must only schedule a later take().
    DdeReader(int listenFd, const DdeServerLimits& limits, std::function<void()> ready);
    // Stops and joins the thread; the reader's side of every conversation is closed.
    ~DdeReader();
    DdeReader(const DdeReader&) = delete;
    DdeReader& operator=(const DdeReader&) = delete;

    // Moves at most max waiting events, oldest first, into out (cleared first). True when more
    // wait: the caller takes them later (ready is not called for them).
    bool take(std::vector<Event>& out, std::size_t max);
    // Ends the conversation: its waiting events are dropped, and no more are reported.
    void close(ConversationId id);

private:
    struct Connection {
        std::shared_ptr<OwnedSocket> socket;
        pid_t peer = 0;
        DdeFrameReader reader;
        bool reported = false;  // a message of it went to the UI thread
        std::chrono::steady_clock::time_point connectDeadline;  // until its first message
    };
    // What the UI thread and the reader thread share about a conversation (mutex held).
    struct Waiting {
        std::size_t count = 0;  // its events in the queue
        bool paused = false;    // not read until the UI thread has taken them
        bool closing = false;   // ended by the UI thread
    };

    void run();
    void acceptAll();
    // Reads what the connection has (a bounded share) and reports its whole messages; closes
    // it when it ends or breaks the format.
    void pump(ConversationId id);
    // Closes the reader's side; reportEnd: the UI thread may know the conversation.
    void end(ConversationId id, bool reportEnd);
    // Appends an event; false when the UI thread has ended the conversation. *paused is set when
    // the conversation is to wait for the UI thread.
    bool report(Event event, bool* paused);
    void wake();

    const int listenFd_;
    const DdeServerLimits limits_;
    const std::function<void()> ready_;
    WakePipe wakePipe_;

    // The reader thread's own.
    std::unordered_map<ConversationId, Connection> connections_;
    std::unordered_map<pid_t, std::size_t> connectionsOfPeer_;
    ConversationId lastId_ = 0;

    std::mutex mutex_;
    std::deque<Event> events_;
    std::unordered_map<ConversationId, Waiting> waiting_;
    std::vector<ConversationId> closeRequests_;
    std::vector<ConversationId> resumeRequests_;
    bool signalled_ = false;  // ready was called and the queue has not been emptied since
    bool stopping_ = false;

    std::thread thread_;  // last: started when everything above exists
};

}  // namespace platform::dde
