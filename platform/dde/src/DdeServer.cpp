#include "platform/dde/DdeServer.h"

#include <QObject>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "DdeReader.h"
#include "DdeSocket.h"
#include "WakePipe.h"
#include "platform/core/AppPath.h"
#include "platform/core/TextMap.h"

namespace platform::dde {

std::string DdeSocketPath(std::string_view service, IpcError* error) {
    if (service.empty() || service.size() > 64 || !IsSafePathComponent(service)) {
        if (error != nullptr) {
            error->status = IpcStatus::BadName;
            error->text = "the service name \"" + std::string(service) +
                          "\" is not a plain file name of at most 64 bytes";
        }
        return {};
    }
    std::string folder = IpcRuntimeFolder(error);
    if (folder.empty()) {
        return {};
    }
    return folder + "/dde-" + std::string(service) + ".sock";
}

namespace {

// The server's output, sent by a thread of its own: the UI thread only hands bytes over. Per
// conversation the bytes wait in order; of the advise frames handed over since the last reply
// and not yet taken by the thread, only the newest of each item is kept (in the place of the
// first), so a client that reads slowly holds at most one unsent value per item. Replies are
// never merged. A conversation whose waiting bytes would pass kMaxPendingOutput, or whose
// socket fails, is reported (on the writer thread) to be dropped.
class DdeWriter {
public:
    using Bytes = std::shared_ptr<const std::string>;
    // One frame of a post for one conversation: item is the index of its name in the post's
    // item list.
    struct Advise {
        ConversationId id;
        std::size_t item;
        Bytes frame;
    };

    explicit DdeWriter(std::function<void(ConversationId)> failed) : failed_(std::move(failed)) {
        thread_ = std::thread([this] { run(); });
    }

    ~DdeWriter() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake();
        thread_.join();
    }

    DdeWriter(const DdeWriter&) = delete;
    DdeWriter& operator=(const DdeWriter&) = delete;

    void add(ConversationId id, std::shared_ptr<OwnedSocket> socket) {
        std::lock_guard<std::mutex> lock(mutex_);
        clients_[id].socket = std::move(socket);
    }

    // Ends the conversation: what it has waiting (a refusal, say) is still sent if its socket
    // takes it at once; then the writer lets go of the socket.
    void remove(ConversationId id) {
        bool signal = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = clients_.find(id);
            if (it == clients_.end()) {
                return;
            }
            if (it->second.queue.empty()) {
                clients_.erase(it);
                return;
            }
            it->second.closing = true;
            signal = takeSleeper();
        }
        if (signal) {
            wake();
        }
    }

    // Queues a reply; false when the conversation's waiting bytes would pass the bound.
    bool reply(ConversationId id, std::string bytes) {
        bool ok = true;
        bool signal = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = clients_.find(id);
            if (it == clients_.end()) {
                return true;
            }
            Client& client = it->second;
            if (client.queued + bytes.size() > DdeServer::kMaxPendingOutput) {
                ok = false;
            } else {
                client.queued += bytes.size();
                client.closeOpenFrames();  // later advise frames go after the reply
                client.queue.push_back(
                    {kNoItem, std::make_shared<const std::string>(std::move(bytes))});
                signal = takeSleeper();
            }
        }
        if (signal) {
            wake();
        }
        return ok;
    }

    // Queues the advise frames of one post of items (grouped by conversation, in item order
    // within each); the conversations whose waiting bytes would pass the bound go into *over.
    void advise(std::span<const std::string> items, const std::vector<Advise>& batch,
                std::vector<ConversationId>* over) {
        bool signal = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Each item's number is looked up once for the post, not once per conversation.
            postIds_.assign(items.size(), kUnlooked);
            Client* client = nullptr;
            ConversationId current = 0;
            bool refused = false;
            for (const Advise& a : batch) {
                if (client == nullptr || a.id != current) {
                    current = a.id;
                    auto it = clients_.find(a.id);
                    client = it == clients_.end() ? nullptr : &it->second;
                    refused = false;
                    if (client == nullptr) {
                        continue;
                    }
                }
                if (client == nullptr || refused) {
                    continue;
                }
                ItemId& item = postIds_[a.item];
                if (item == kUnlooked) {
                    item = idOf(items[a.item]);
                }
                if (item != kNoItem) {
                    if (client->open.size() <= item) {
                        client->open.resize(itemIds_.size(), 0);
                    }
                    if (const std::size_t slot = client->open[item]; slot != 0) {
                        Entry& waiting = client->queue[slot - 1];
                        client->queued = client->queued - waiting.bytes->size() + a.frame->size();
                        waiting.bytes = a.frame;
                        continue;
                    }
                }
                if (client->queued + a.frame->size() > DdeServer::kMaxPendingOutput) {
                    refused = true;
                    over->push_back(a.id);
                    continue;
                }
                client->queued += a.frame->size();
                client->queue.push_back({item, a.frame});
                if (item != kNoItem) {
                    client->open[item] = client->queue.size();
                }
            }
            signal = takeSleeper();
        }
        if (signal) {
            wake();
        }
    }

private:
    // Item names are numbered once, so that queueing a frame allocates nothing: a client's open
    // frames are a table by number. Past kMaxItems names a new name gets no number and its frames
    // are queued without replacing an older one.
    using ItemId = std::uint32_t;
    static constexpr ItemId kNoItem = ~ItemId{0};
    static constexpr ItemId kUnlooked = kNoItem - 1;  // in postIds_: not looked up yet
    static constexpr std::size_t kMaxItems = 1 << 16;

    struct Entry {
        ItemId item = kNoItem;  // kNoItem for a reply or the unsent rest of a write
        Bytes bytes;
    };
    struct Client {
        std::shared_ptr<OwnedSocket> socket;
        std::vector<Entry> queue;
        // By item number: 1 + the index in queue of the item's advise frame that a newer value
        // replaces, or 0 when none waits.
        std::vector<std::size_t> open;
        std::size_t queued = 0;  // bytes in the queue
        bool blocked = false;    // the socket took no more: wait until it is writable
        bool failed = false;
        bool closing = false;  // ended: its last bytes go if the socket takes them at once

        // Later advise frames of the queued items are queued behind, not merged (mutex held).
        void closeOpenFrames() {
            for (const Entry& entry : queue) {
                if (entry.item != kNoItem) {
                    open[entry.item] = 0;
                }
            }
        }
    };

    // The item's number, given when first met; kNoItem past kMaxItems names (mutex held).
    ItemId idOf(const std::string& name) {
        if (const auto it = itemIds_.find(std::string_view(name)); it != itemIds_.end()) {
            return it->second;
        }
        if (itemIds_.size() >= kMaxItems) {
            return kNoItem;
        }
        const auto id = static_cast<ItemId>(itemIds_.size());
        itemIds_.emplace(name, id);
        return id;
    }

    // True when the thread sleeps and must be woken for new work (mutex held).
    bool takeSleeper() {
        const bool sleeping = sleeping_;
        sleeping_ = false;
        return sleeping;
    }

    void wake() { wakePipe_.wake(); }

    void run() {
        std::vector<pollfd> polled;
        std::vector<ConversationId> pollIds;
        std::vector<ConversationId> ready;
        std::string out;
        for (;;) {
            polled.clear();
            pollIds.clear();
            ready.clear();
            polled.push_back({wakePipe_.readEnd(), POLLIN, 0});
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) {
                    return;
                }
                for (auto it = clients_.begin(); it != clients_.end();) {
                    const ConversationId id = it->first;
                    Client& client = it->second;
                    if (client.closing &&
                        (client.queue.empty() || client.blocked || client.failed)) {
                        it = clients_.erase(it);
                        continue;
                    }
                    ++it;
                    if (client.queue.empty() || client.failed) {
                        continue;
                    }
                    if (client.blocked) {
                        polled.push_back({client.socket->fd, POLLOUT, 0});
                        pollIds.push_back(id);
                    } else {
                        ready.push_back(id);
                    }
                }
                sleeping_ = ready.empty();
            }
            if (ready.empty()) {
                ::poll(polled.data(), polled.size(), -1);
                if ((polled[0].revents & POLLIN) != 0) {
                    wakePipe_.drain();
                }
                std::lock_guard<std::mutex> lock(mutex_);
                sleeping_ = false;
                for (std::size_t i = 0; i < pollIds.size(); ++i) {
                    auto it = clients_.find(pollIds[i]);
                    if (it != clients_.end() && polled[i + 1].revents != 0) {
                        it->second.blocked = false;
                    }
                }
                continue;
            }
            for (const ConversationId id : ready) {
                sendTo(id, out);
            }
        }
    }

    // Sends what the conversation has waiting; the rest the socket does not take waits at the
    // front of its queue.
    void sendTo(ConversationId id, std::string& out) {
        std::shared_ptr<OwnedSocket> socket;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = clients_.find(id);
            if (it == clients_.end()) {
                return;
            }
            Client& client = it->second;
            client.closeOpenFrames();
            taken_.clear();
            taken_.swap(client.queue);  // both keep their capacity from take to take
            client.queued = 0;
            socket = client.socket;
        }
        out.clear();
        for (const Entry& entry : taken_) {
            out += *entry.bytes;
        }
        taken_.clear();
        std::size_t offset = 0;
        bool failed = false;
        while (offset < out.size()) {
            const ssize_t sent = ::send(socket->fd, out.data() + offset, out.size() - offset,
                                        MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                offset += static_cast<std::size_t>(sent);
                continue;
            }
            if (sent < 0 && errno == EINTR) {
                continue;
            }
            failed = !(sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
            break;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = clients_.find(id);
            if (it == clients_.end()) {
                return;
            }
            Client& client = it->second;
            if (failed) {
                client.failed = true;
            } else if (offset < out.size()) {
                auto rest = std::make_shared<const std::string>(out.substr(offset));
                client.queued += rest->size();
                // What was queued meanwhile goes after the rest; its open frames move with it.
                client.queue.insert(client.queue.begin(), Entry{kNoItem, std::move(rest)});
                for (std::size_t i = 1; i < client.queue.size(); ++i) {
                    if (const ItemId item = client.queue[i].item; item != kNoItem) {
                        if (client.open[item] != 0) {
                            client.open[item] = i + 1;
                        }
                    }
                }
                client.blocked = true;
            }
        }
        if (failed) {
            failed_(id);
        }
    }

    std::function<void(ConversationId)> failed_;
    std::mutex mutex_;
    std::unordered_map<ConversationId, Client> clients_;
    platform::TextMap<ItemId> itemIds_;
    std::vector<ItemId> postIds_;  // advise's: the number of each item of the post (mutex held)
    std::vector<Entry> taken_;     // the writer thread's: what one send takes from a client
    bool stopping_ = false;
    bool sleeping_ = false;
    WakePipe wakePipe_;
    std::thread thread_;
};

}  // namespace

class DdeServer::Impl {
public:
    // A conversation the reader thread has reported a message of.
    struct Conversation {
        ConversationId id = 0;
        bool accepted = false;  // Connect answered with Ack
        std::string topic;
        std::size_t advised = 0;  // how many items it advises (in advisers_)
    };
    // A conversation advising an item: only accepted conversations advise, and an ended one
    // leaves every item's list, so the pointer is always to a live conversation.
    struct Adviser {
        ConversationId id;
        const Conversation* conversation;
        friend bool operator<(const Adviser& a, ConversationId id) { return a.id < id; }
    };

    ~Impl() { stop(); }

    bool start(std::string_view service, DdeServerHandler* handler, IpcError* error,
               const DdeServerLimits& limits) {
        stop();
        std::string path = DdeSocketPath(service, error);
        if (path.empty()) {
            return false;
        }
        sockaddr_un address{};
        if (!FillUnixAddress(path, address)) {
            SetIpcError(error, IpcStatus::BadName, "the socket path " + path + " is too long");
            return false;
        }
        // A live server answers a connect; a socket file nobody listens on is left by a dead
        // one and is taken over.
        if (ProbeListener(address)) {
            SetIpcError(error, IpcStatus::AlreadyExists, "another rate server listens on " + path);
            return false;
        }
        ::unlink(path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            SetIpcError(error, IpcStatus::SystemError, ErrnoMessage("socket", errno));
            return false;
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 128) != 0) {
            SetIpcError(error, IpcStatus::SystemError,
                        ErrnoMessage("cannot listen on " + path, errno));
            ::close(fd);
            return false;
        }
        listenFd_ = fd;
        // A failed write is reported on the writer thread; the conversation ends on this one.
        writer_ = std::make_unique<DdeWriter>([this](ConversationId id) {
            QMetaObject::invokeMethod(
                &context_, [this, id] { drop(id); }, Qt::QueuedConnection);
        });
        path_ = std::move(path);
        service_ = std::string(service);
        handler_ = handler;
        // Messages are answered here, in a turn of the event loop after the reader thread has
        // some.
        reader_ = std::make_unique<DdeReader>(listenFd_, limits, [this] {
            QMetaObject::invokeMethod(
                &context_, [this] { serveArrived(); }, Qt::QueuedConnection);
        });
        return true;
    }

    void stop() {
        reader_.reset();  // joins the reader thread: nothing more arrives
        for (auto& [id, conversation] : conversations_) {
            if (writer_) {
                writer_->remove(id);
            }
        }
        conversations_.clear();
        advisers_.clear();
        ++starts_;
        writer_.reset();  // joins the writer thread; what was still waiting is dropped
        if (listenFd_ >= 0) {
            ::close(listenFd_);
            listenFd_ = -1;
            ::unlink(path_.c_str());
        }
        handler_ = nullptr;
    }

    bool isStarted() const { return listenFd_ >= 0; }
    const std::string& path() const { return path_; }

    std::size_t conversationCount() const {
        std::size_t count = 0;
        for (const auto& [id, conversation] : conversations_) {
            count += conversation->accepted ? 1 : 0;
        }
        return count;
    }

    std::size_t adviseCount(std::string_view item) const {
        const auto it = advisers_.find(item);
        return it == advisers_.end() ? 0 : it->second.size();
    }

    void postAdvise(std::string_view topic, std::string_view item) {
        if (item.empty()) {
            std::vector<std::string> every;
            for (const auto& [name, advisers] : advisers_) {
                if (!advisers.empty()) {
                    every.push_back(name);
                }
            }
            postAdvise(topic, every);
            return;
        }
        postAdvise(topic, std::vector<std::string>{std::string(item)});
    }

    void postAdvise(std::string_view topic, std::span<const std::string> items) {
        if (handler_ == nullptr || conversations_.empty() || items.empty()) {
            return;
        }
        // One frame per item, made for the first conversation advising it (the lowest id); the
        // writer thread sends the same bytes to every conversation advising the item. The
        // conversations advising an item are found through the item, not by asking every
        // conversation for every item.
        const std::uint64_t started = starts_;
        DdeWriter::Bytes frame;
        std::vector<DdeWriter::Advise> batch;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto advised = advisers_.find(std::string_view(items[i]));
            if (advised == advisers_.end()) {
                continue;
            }
            frame.reset();
            // The handler may end conversations while it is asked; an ended one leaves this
            // list (which stays where it is: no item leaves advisers_), so after asking, the
            // walk goes on from where the asked conversation now stands.
            const std::vector<Adviser>& advisers = advised->second;
            std::size_t k = 0;
            while (k < advisers.size()) {
                const ConversationId id = advisers[k].id;
                if (advisers[k].conversation->topic != topic) {
                    ++k;
                    continue;
                }
                if (!frame) {
                    auto value = handler_->onValue(DdeServerHandler::ValueFor::Advise, id,
                                                   kFormatText, topic, items[i]);
                    if (starts_ != started) {
                        return;  // the handler stopped the server (and perhaps started it again)
                    }
                    if (!value) {
                        break;  // no value: nobody is advised of the item this time
                    }
                    auto made = std::make_shared<std::string>();
                    AppendDdeAdviseFrame(*made, topic, items[i], *value);
                    frame = std::move(made);
                    const auto at = std::lower_bound(advisers.begin(), advisers.end(), id);
                    k = static_cast<std::size_t>(at - advisers.begin());
                    if (at == advisers.end() || at->id != id) {
                        continue;  // the asked one is gone: its frame goes to the others
                    }
                }
                batch.push_back({id, i, frame});
                ++k;
            }
        }
        if (batch.empty() || !writer_) {
            return;
        }
        // The writer takes the frames grouped by conversation, in item order within each.
        std::sort(batch.begin(), batch.end(),
                  [](const DdeWriter::Advise& a, const DdeWriter::Advise& b) {
                      return a.id != b.id ? a.id < b.id : a.item < b.item;
                  });
        std::vector<ConversationId> dropped;
        writer_->advise(items, batch, &dropped);
        for (ConversationId id : dropped) {
            drop(id);
        }
    }

private:
    Conversation* find(ConversationId id) {
        auto it = conversations_.find(id);
        return it == conversations_.end() ? nullptr : it->second.get();
    }

    // Answers a batch of the messages the reader thread has read, in order, and asks for a
    // later turn when more wait.
    void serveArrived() {
        if (!reader_) {
            return;  // stopped meanwhile
        }
        std::vector<DdeReader::Event> batch;
        const bool more = reader_->take(batch, kMessagesPerTurn);
        // A handler may stop the server (or stop and start it) while the batch is answered.
        const DdeReader* reader = reader_.get();
        for (DdeReader::Event& event : batch) {
            if (reader_.get() != reader || handler_ == nullptr) {
                return;
            }
            if (event.kind == DdeReader::Event::Kind::Ended) {
                drop(event.id, ReaderSide::Closed);
                continue;
            }
            Conversation* conversation = find(event.id);
            if (conversation == nullptr) {
                if (!event.socket) {
                    continue;  // read before this side ended the conversation
                }
                auto made = std::make_unique<Conversation>();
                made->id = event.id;
                conversation = made.get();
                conversations_.emplace(event.id, std::move(made));
                writer_->add(event.id, std::move(event.socket));
            }
            if (!answer(*conversation, event.message)) {
                drop(event.id);
            }
        }
        if (more && reader_.get() == reader) {
            QMetaObject::invokeMethod(
                &context_, [this] { serveArrived(); }, Qt::QueuedConnection);
        }
    }

    // Handles one message; false when the conversation must end.
    bool answer(Conversation& conversation, const DdeMessage& message) {
        const ConversationId id = conversation.id;
        if (!conversation.accepted) {
            if (message.type != DdeMessageType::Connect) {
                return false;
            }
            const std::string& service = message.fields[0];
            const std::string& topic = message.fields[1];
            if (service != service_ || !handler_->onConnect(topic, service)) {
                reply(conversation, DdeStatus::Refused, {});
                return false;
            }
            conversation.accepted = true;
            conversation.topic = topic;
            if (!reply(conversation, DdeStatus::Ack, {})) {
                return false;
            }
            handler_->onConnectConfirm(id, topic);
            return find(id) != nullptr;
        }
        Conversation* self = &conversation;
        switch (message.type) {
            case DdeMessageType::Request: {
                auto value =
                    handler_->onValue(DdeServerHandler::ValueFor::Request, id, message.number,
                                      conversation.topic, message.fields[0]);
                self = find(id);
                if (self == nullptr) {
                    return true;
                }
                return value ? reply(*self, DdeStatus::Ack, *value)
                             : reply(*self, DdeStatus::Refused, {});
            }
            case DdeMessageType::AdviseStart: {
                const bool ok = handler_->onAdviseStart(id, message.number, conversation.topic,
                                                        message.fields[0]);
                self = find(id);
                if (self == nullptr) {
                    return true;
                }
                if (ok) {
                    startAdvising(*self, message.fields[0]);
                }
                return reply(*self, ok ? DdeStatus::Ack : DdeStatus::Refused, {});
            }
            case DdeMessageType::AdviseStop: {
                const bool had = stopAdvising(conversation, message.fields[0]);
                return reply(conversation, had ? DdeStatus::Ack : DdeStatus::Refused, {});
            }
            case DdeMessageType::Poke: {
                const DdeStatus status = handler_->onPoke(id, message.number, conversation.topic,
                                                          message.fields[0], message.fields[1]);
                self = find(id);
                return self == nullptr || reply(*self, status, {});
            }
            case DdeMessageType::Execute: {
                const DdeStatus status =
                    handler_->onExecute(id, conversation.topic, message.fields[0]);
                self = find(id);
                return self == nullptr || reply(*self, status, {});
            }
            default:
                return false;  // a server's message from a client, or a second Connect
        }
    }

    bool reply(Conversation& conversation, DdeStatus status, std::string_view data) {
        std::string frame;
        AppendDdeFrame(frame, DdeMessageType::Reply, static_cast<uint16_t>(status),
                       {data.substr(0, kMaxFieldLength)});
        return write(conversation, frame);
    }

    // The conversation advises the item from now on (again: nothing changes).
    void startAdvising(Conversation& conversation, const std::string& item) {
        auto found = advisers_.find(std::string_view(item));
        if (found == advisers_.end()) {
            found = advisers_.emplace(item, std::vector<Adviser>{}).first;
        }
        std::vector<Adviser>& advisers = found->second;
        const auto at = std::lower_bound(advisers.begin(), advisers.end(), conversation.id);
        if (at == advisers.end() || at->id != conversation.id) {
            advisers.insert(at, Adviser{conversation.id, &conversation});
            ++conversation.advised;
        }
    }

    // False when the conversation did not advise the item.
    bool stopAdvising(Conversation& conversation, std::string_view item) {
        const auto found = advisers_.find(item);
        if (found == advisers_.end()) {
            return false;
        }
        std::vector<Adviser>& advisers = found->second;
        const auto at = std::lower_bound(advisers.begin(), advisers.end(), conversation.id);
        if (at == advisers.end() || at->id != conversation.id) {
            return false;
        }
        advisers.erase(at);
        --conversation.advised;
        return true;
    }

    // Hands the bytes to the writer thread; false when the client must be dropped (its
    // unread output would pass the bound).
    bool write(Conversation& conversation, std::string_view bytes) {
        return !writer_ || writer_->reply(conversation.id, std::string(bytes));
    }

    // Whether the reader thread has closed its side of a conversation already.
    enum class ReaderSide { Open, Closed };

    // Ends the conversation; the handler hears of it when it had been accepted. Its messages
    // still waiting are dropped, and its socket closes once the writer has sent what it can of
    // its last bytes (a refusal, say).
    void drop(ConversationId id, ReaderSide readerSide = ReaderSide::Open) {
        auto it = conversations_.find(id);
        if (readerSide == ReaderSide::Open && reader_) {
            reader_->close(id);
        }
        if (it == conversations_.end()) {
            return;
        }
        std::unique_ptr<Conversation> conversation = std::move(it->second);
        conversations_.erase(it);
        if (conversation->advised != 0) {
            for (auto& [name, advisers] : advisers_) {
                const auto at = std::lower_bound(advisers.begin(), advisers.end(), id);
                if (at != advisers.end() && at->id == id) {
                    advisers.erase(at);
                }
            }
        }
        if (writer_) {
            writer_->remove(id);
        }
        if (conversation->accepted && handler_ != nullptr) {
            handler_->onDisconnect(id);
        }
    }

    int listenFd_ = -1;
    std::string path_;
    std::string service_;
    DdeServerHandler* handler_ = nullptr;
    std::map<ConversationId, std::unique_ptr<Conversation>> conversations_;
    // By item name: the conversations advising it, by id. An item stays once met (with no
    // conversation when none advises it any more), so that a list stays where it is while the
    // handler is asked for a value; only items the handler accepted are met.
    platform::TextMap<std::vector<Adviser>> advisers_;
    std::uint64_t starts_ = 0;  // stops so far: a handler that stops the server is noticed
    QObject context_;           // runs the reader's and the writer's reports on the UI thread
    // After context_: the threads are joined before the object their reports go to is destroyed.
    std::unique_ptr<DdeWriter> writer_;
    std::unique_ptr<DdeReader> reader_;
};

DdeServer::DdeServer() : impl_(std::make_unique<Impl>()) {}
DdeServer::~DdeServer() = default;

bool DdeServer::start(std::string_view service, DdeServerHandler* handler, IpcError* error,
                      const DdeServerLimits& limits) {
    return impl_->start(service, handler, error, limits);
}
void DdeServer::stop() {
    impl_->stop();
}
bool DdeServer::isStarted() const {
    return impl_->isStarted();
}
const std::string& DdeServer::socketPath() const {
    return impl_->path();
}
void DdeServer::postAdvise(std::string_view topic, std::string_view item) {
    impl_->postAdvise(topic, item);
}
void DdeServer::postAdvise(std::string_view topic, std::span<const std::string> items) {
    impl_->postAdvise(topic, items);
}
std::size_t DdeServer::conversationCount() const {
    return impl_->conversationCount();
}
std::size_t DdeServer::adviseCount(std::string_view item) const {
    return impl_->adviseCount(item);
}

}  // namespace platform::dde
