/*
 * Runs one thread that polls a wake pipe, the listening socket and the clients' sockets, and turns
 * the bytes into events for the UI thread. connections_ and connectionsOfPeer_ belong to that
 * thread and need no lock; the event queue, waiting_ and the request lists are shared under
 * mutex_. Data flows from pump() through report() into the queue and out through take(). In the
 * other direction take() and close() leave a request and wake the thread, which carries it out at
 * the top of its loop.
 */
#include "DdeReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

namespace platform::dde {

namespace {

using Clock = std::chrono::steady_clock;

// Reads per readiness of one connection before the others get their turn.
constexpr int kReadsPerTurn = 8;

}  // namespace

DdeReader::DdeReader(int listenFd, const DdeServerLimits& limits, std::function<void()> ready)
    : listenFd_(listenFd), limits_(limits), ready_(std::move(ready)) {
    thread_ = std::thread([this] { run(); });
}

// The flag is set before the wake, as the thread may be in a poll() without time-out and looks at
// the flag only after it returns.
DdeReader::~DdeReader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake();
    thread_.join();
}

// With 70 events waiting and max 64, the first call returns 64 and true, and signalled_ stays set
// so that report() does not call ready_ again. The second call returns 6, clears signalled_, and
// the next event signals anew.
bool DdeReader::take(std::vector<Event>& out, std::size_t max) {
    out.clear();
    bool resume = false;
    bool more = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!events_.empty() && out.size() < max) {
            out.push_back(std::move(events_.front()));
            events_.pop_front();
            const Event& event = out.back();
            if (event.kind != Event::Kind::Message) {
                continue;
            }
            const auto it = waiting_.find(event.id);
            // The entry may be gone, as the reader can end a conversation whose messages still
            // wait here. Reading resumes at zero, not just below the limit, so a busy client is
            // not paused and resumed for each message.
            if (it != waiting_.end() && --it->second.count == 0 && it->second.paused) {
                it->second.paused = false;
                resumeRequests_.push_back(event.id);
                resume = true;
            }
        }
        more = !events_.empty();
        signalled_ = more;
    }
    if (resume) {
        wake();
    }
    return more;
}

void DdeReader::close(ConversationId id) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = waiting_.find(id);
        if (it == waiting_.end() || it->second.closing) {
            return;  // the reader ended it already, or it was asked to
        }
        // Set under the same lock that report() takes, so no event of this conversation is queued
        // after the ones removed below.
        it->second.closing = true;
        if (it->second.count != 0) {
            events_.erase(std::remove_if(events_.begin(), events_.end(),
                                         [id](const Event& e) { return e.id == id; }),
                          events_.end());
            it->second.count = 0;
        }
        closeRequests_.push_back(id);
    }
    wake();
}

void DdeReader::wake() {
    wakePipe_.wake();
}

void DdeReader::run() {
    std::vector<pollfd> polled;
    std::vector<ConversationId> polledIds;
    std::vector<ConversationId> closing;
    std::vector<ConversationId> resuming;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                break;
            }
            // The lists are swapped out because end() and pump() lock mutex_ themselves, which
            // would deadlock if it were still held.
            closing.swap(closeRequests_);
            resuming.swap(resumeRequests_);
        }
        for (const ConversationId id : closing) {
            // The UI thread asked for this end, so no Ended event is sent back.
            end(id, false);
        }
        closing.clear();
        // What a resumed conversation has buffered comes first: its socket may have nothing new.
        for (const ConversationId id : resuming) {
            pump(id);
        }
        resuming.clear();

        polled.clear();
        polledIds.clear();
        // The first two places are fixed, so the connection at polledIds[i] is found at polled[i +
        // 2].
        polled.push_back({wakePipe_.readEnd(), POLLIN, 0});
        polled.push_back({listenFd_, POLLIN, 0});
        std::optional<Clock::time_point> deadline;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& [id, connection] : connections_) {
                if (!connection.reported) {
                    deadline = deadline ? std::min(*deadline, connection.connectDeadline)
                                        : connection.connectDeadline;
                }
                const auto it = waiting_.find(id);
                // Unread bytes would make poll() return at once each time, so a paused socket left
                // in the set would keep the thread spinning.
                if (it != waiting_.end() && it->second.paused) {
                    continue;
                }
                polled.push_back({connection.socket->fd, POLLIN, 0});
                polledIds.push_back(id);
            }
        }
        int timeout = -1;
        if (deadline) {
            // Rounded up: with 0.4 ms left, rounding down would give 0 and poll() would spin until
            // the deadline.
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, INT_MAX));
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) {
            break;  // nothing to wait on: the server's sockets are gone
        }
        if ((polled[0].revents & POLLIN) != 0) {
            // Requests are queued before their wake, so whatever this drain swallows is seen by
            // the swap at the top of the loop.
            wakePipe_.drain();
        }
        if ((polled[1].revents & POLLIN) != 0) {
            acceptAll();
        }
        for (std::size_t i = 0; i < polledIds.size(); ++i) {
            // Hang-ups and errors count too: the recv() in pump() finds out what happened.
            if (polled[i + 2].revents != 0) {
                pump(polledIds[i]);
            }
        }
        // Connections that have not sent their Connect in time.
        const Clock::time_point now = Clock::now();
        // Gathered first, because end() erases from connections_ and would break the loop over it.
        std::vector<ConversationId> late;
        for (const auto& [id, connection] : connections_) {
            if (!connection.reported && connection.connectDeadline <= now) {
                late.push_back(id);
            }
        }
        for (const ConversationId id : late) {
            end(id, false);
        }
    }
    connections_.clear();
}

// Accepts until the queue is empty, so the listening socket has to be non-blocking or the last
// accept4() would hold up the whole thread.
void DdeReader::acceptAll() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;  // EAGAIN, or a failure the next readiness retries
        }
        pid_t peer = 0;
        if (!PeerIsThisUser(fd, &peer)) {
            ::close(fd);
            continue;
        }
        // Past a cap the connection is closed at once: its client sees the end of the
        // conversation instead of waiting in the listen queue.
        // The last reservedForNewPeers places are kept for programs that hold none yet, one
        // each: programs that hold many between them cannot shut a new one out.
        std::size_t& ofPeer = connectionsOfPeer_[peer];
        // The min keeps the subtraction below from wrapping. With the default limits a process
        // without a connection may use all 64 places and any other only 48, so at 48 open
        // connections just newcomers get in.
        const std::size_t reserved = std::min(limits_.reservedForNewPeers, limits_.maxConnections);
        const std::size_t room =
            ofPeer == 0 ? limits_.maxConnections : limits_.maxConnections - reserved;
        if (connections_.size() >= room || ofPeer >= limits_.maxConnectionsPerPeer) {
            // The lookup above created a zero entry; without this, each refused process would
            // leave one behind.
            if (ofPeer == 0) {
                connectionsOfPeer_.erase(peer);
            }
            ::close(fd);
            continue;
        }
        ++ofPeer;
        // Ids start at 1 and are not reused, so a late request for an ended conversation cannot
        // hit a newer one.
        const ConversationId id = ++lastId_;
        Connection connection;
        connection.socket = std::make_shared<OwnedSocket>(fd);
        connection.peer = peer;
        connection.connectDeadline = Clock::now() + limits_.connectTimeout;
        connections_.emplace(id, std::move(connection));
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.emplace(id, Waiting{});
    }
}

// Alternates between reporting the whole frames buffered and reading more, at most 8 reads of 8192
// bytes, 64 KiB, per call. Looking the id up first makes a resume request for a conversation
// closed meanwhile harmless.
void DdeReader::pump(ConversationId id) {
    char buffer[8192];
    for (int reads = 0;;) {
        auto it = connections_.find(id);
        if (it == connections_.end()) {
            return;
        }
        Connection& connection = it->second;
        // The whole messages buffered go first.
        for (;;) {
            Event event;
            const auto result = connection.reader.next(&event.message);
            if (result == DdeFrameReader::Result::NeedMore) {
                break;
            }
            if (result == DdeFrameReader::Result::Error ||
                (!connection.reported && event.message.type != DdeMessageType::Connect)) {
                // A connection that has not had its Connect reported ends silently, as the UI
                // thread does not know its id.
                end(id, connection.reported);
                return;
            }
            event.id = id;
            if (!connection.reported) {
                event.socket = connection.socket;
                connection.reported = true;
            }
            bool paused = false;
            if (!report(std::move(event), &paused)) {
                return;  // ended by the UI thread: closed at the top of the loop
            }
            if (paused) {
                return;  // read again once the UI thread has taken its messages
            }
        }
        // Tested after the frames are reported, not right after the read: whole messages left in
        // the buffer would wait until the socket had something new.
        if (reads == kReadsPerTurn) {
            return;  // the rest at the next readiness
        }
        ++reads;
        const ssize_t got = ::recv(connection.socket->fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            connection.reader.feed(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            return;
        }
        end(id, connection.reported);  // closed by the client, or a read error
        return;
    }
}

// The event that brings the count to kMaxWaitingMessages is still queued; only the reading after
// it stops. An Ended event is not counted and so never pauses.
bool DdeReader::report(Event event, bool* paused) {
    bool signal = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Waiting& waiting = waiting_[event.id];
        if (waiting.closing) {
            return false;
        }
        const bool message = event.kind == Event::Kind::Message;
        events_.push_back(std::move(event));
        if (message && ++waiting.count >= kMaxWaitingMessages) {
            waiting.paused = true;
            *paused = true;
        }
        signal = !signalled_;
        signalled_ = true;
    }
    // Called after the lock is released, so the callback does not run with mutex_ held.
    if (signal) {
        ready_();
    }
    return true;
}

// Does nothing harmful for a conversation already gone, which happens when the client hangs up
// just as the UI thread closes it. mutex_ must not be held by the caller.
void DdeReader::end(ConversationId id, bool reportEnd) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.erase(id);
        return;
    }
    const pid_t peer = it->second.peer;
    // The reader's hold on the socket goes before the UI thread hears of the end.
    connections_.erase(it);
    const auto ofPeer = connectionsOfPeer_.find(peer);
    if (ofPeer != connectionsOfPeer_.end() && --ofPeer->second == 0) {
        connectionsOfPeer_.erase(ofPeer);
    }
    // report() drops this event when the UI thread has closed the conversation itself.
    if (reportEnd) {
        Event ended;
        ended.kind = Event::Kind::Ended;
        ended.id = id;
        bool paused = false;
        report(std::move(ended), &paused);
    }
    // Erased last: report() looks the entry up by id, and would create a new one, without the
    // closing mark, if it were gone.
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.erase(id);
}

}  // namespace platform::dde
