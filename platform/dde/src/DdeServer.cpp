#include "platform/dde/DdeServer.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "DdeSocket.h"
#include "platform/core/AppPath.h"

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

class DdeServer::Impl {
public:
    struct Conversation {
        ConversationId id = 0;
        int fd = -1;
        pid_t peer = 0;         // the client process
        bool accepted = false;  // Connect answered with Ack
        std::string topic;
        DdeFrameReader reader;
        std::string pending;  // output not yet taken by the socket
        std::unordered_set<std::string> advised;
        std::unique_ptr<QSocketNotifier> readNotifier;
        std::unique_ptr<QSocketNotifier> writeNotifier;
        std::unique_ptr<QTimer> connectTimer;  // runs until the Connect is answered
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
        path_ = std::move(path);
        service_ = std::string(service);
        handler_ = handler;
        limits_ = limits;
        listenNotifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
        QObject::connect(listenNotifier_.get(), &QSocketNotifier::activated,
                         [this] { acceptAll(); });
        return true;
    }

    void stop() {
        for (auto& [id, conversation] : conversations_) {
            closeFd(*conversation);
        }
        conversations_.clear();
        connectionsOfPeer_.clear();
        listenNotifier_.reset();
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
        std::size_t count = 0;
        const std::string key(item);
        for (const auto& [id, conversation] : conversations_) {
            count += conversation->advised.count(key);
        }
        return count;
    }

    void postAdvise(std::string_view topic, std::string_view item) {
        if (item.empty()) {
            std::vector<std::string> every;
            std::unordered_set<std::string> seen;
            for (const auto& [id, conversation] : conversations_) {
                for (const auto& name : conversation->advised) {
                    if (seen.insert(name).second) {
                        every.push_back(name);
                    }
                }
            }
            postAdvise(topic, every);
            return;
        }
        postAdvise(topic, std::vector<std::string>{std::string(item)});
    }

    void postAdvise(std::string_view topic, const std::vector<std::string>& items) {
        if (handler_ == nullptr || conversations_.empty() || items.empty()) {
            return;
        }
        // One frame per item, made when the first conversation advising it is met.
        std::vector<std::optional<std::string>> frames(items.size());
        std::vector<bool> asked(items.size(), false);
        std::vector<Conversation*> targets;
        targets.reserve(conversations_.size());
        for (const auto& [id, conversation] : conversations_) {
            if (conversation->accepted && !conversation->advised.empty() &&
                conversation->topic == topic) {
                targets.push_back(conversation.get());
            }
        }
        std::vector<ConversationId> dropped;
        std::string out;
        for (Conversation* conversation : targets) {
            out.clear();
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (conversation->advised.count(items[i]) == 0) {
                    continue;
                }
                if (!asked[i]) {
                    asked[i] = true;
                    auto value = handler_->onValue(DdeServerHandler::ValueFor::Advise,
                                                   conversation->id, kFormatText, topic, items[i]);
                    if (value) {
                        frames[i].emplace();
                        AppendDdeAdviseFrame(*frames[i], topic, items[i], *value);
                    }
                }
                if (frames[i]) {
                    out += *frames[i];
                }
            }
            if (!out.empty() && !write(*conversation, out)) {
                dropped.push_back(conversation->id);
            }
        }
        for (ConversationId id : dropped) {
            drop(id);
        }
    }

private:
    void acceptAll() {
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
            const std::size_t reserved =
                std::min(limits_.reservedForNewPeers, limits_.maxConnections);
            const std::size_t room =
                ofPeer == 0 ? limits_.maxConnections : limits_.maxConnections - reserved;
            if (conversations_.size() >= room || ofPeer >= limits_.maxConnectionsPerPeer) {
                if (ofPeer == 0) {
                    connectionsOfPeer_.erase(peer);
                }
                ::close(fd);
                continue;
            }
            ++ofPeer;
            auto conversation = std::make_unique<Conversation>();
            conversation->id = ++lastId_;
            conversation->fd = fd;
            conversation->peer = peer;
            const ConversationId id = conversation->id;
            conversation->connectTimer = std::make_unique<QTimer>();
            conversation->connectTimer->setSingleShot(true);
            QObject::connect(conversation->connectTimer.get(), &QTimer::timeout,
                             [this, id] { drop(id); });
            conversation->connectTimer->start(limits_.connectTimeout);
            conversation->readNotifier =
                std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(conversation->readNotifier.get(), &QSocketNotifier::activated,
                             [this, id] { readFrom(id); });
            conversation->writeNotifier =
                std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
            conversation->writeNotifier->setEnabled(false);
            QObject::connect(conversation->writeNotifier.get(), &QSocketNotifier::activated,
                             [this, id] { flush(id); });
            conversations_.emplace(id, std::move(conversation));
        }
    }

    Conversation* find(ConversationId id) {
        auto it = conversations_.find(id);
        return it == conversations_.end() ? nullptr : it->second.get();
    }

    void readFrom(ConversationId id) {
        Conversation* conversation = find(id);
        if (conversation == nullptr) {
            return;
        }
        char buffer[8192];
        // A bounded share per readiness event: a client that writes without pause cannot keep
        // the UI thread here; the notifier fires again for the rest.
        for (int reads = 0; reads < 8; ++reads) {
            const ssize_t got = ::recv(conversation->fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                conversation->reader.feed(buffer, static_cast<std::size_t>(got));
                if (!serve(id)) {
                    return;  // dropped, or the server stopped
                }
                conversation = find(id);
                if (conversation == nullptr) {
                    return;
                }
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                return;
            }
            drop(id);  // closed by the client, or a read error
            return;
        }
    }

    // Answers every whole message buffered for the conversation. False when it is gone.
    bool serve(ConversationId id) {
        for (;;) {
            Conversation* conversation = find(id);
            if (conversation == nullptr || handler_ == nullptr) {
                return false;
            }
            DdeMessage message;
            const auto result = conversation->reader.next(&message);
            if (result == DdeFrameReader::Result::NeedMore) {
                return true;
            }
            if (result == DdeFrameReader::Result::Error) {
                drop(id);
                return false;
            }
            if (!answer(*conversation, message)) {
                drop(id);
                return false;
            }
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
            ReleaseLater(conversation.connectTimer);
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
                    self->advised.insert(message.fields[0]);
                }
                return reply(*self, ok ? DdeStatus::Ack : DdeStatus::Refused, {});
            }
            case DdeMessageType::AdviseStop: {
                const bool had = conversation.advised.erase(message.fields[0]) > 0;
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

    // Writes what the socket takes and keeps the rest; false when the client must be dropped.
    bool write(Conversation& conversation, std::string_view bytes) {
        if (conversation.pending.empty()) {
            const ssize_t sent =
                ::send(conversation.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    return false;
                }
            } else {
                bytes.remove_prefix(static_cast<std::size_t>(sent));
            }
            if (bytes.empty()) {
                return true;
            }
        }
        if (conversation.pending.size() + bytes.size() > DdeServer::kMaxPendingOutput) {
            return false;
        }
        conversation.pending.append(bytes);
        conversation.writeNotifier->setEnabled(true);
        return true;
    }

    void flush(ConversationId id) {
        Conversation* conversation = find(id);
        if (conversation == nullptr) {
            return;
        }
        while (!conversation->pending.empty()) {
            const ssize_t sent = ::send(conversation->fd, conversation->pending.data(),
                                        conversation->pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    return;
                }
                drop(id);
                return;
            }
            conversation->pending.erase(0, static_cast<std::size_t>(sent));
        }
        conversation->writeNotifier->setEnabled(false);
    }

    // Ends the conversation; the handler hears of it when it had been accepted. Notifiers are
    // released after the current event, as one of them may be the one being delivered.
    void drop(ConversationId id) {
        auto it = conversations_.find(id);
        if (it == conversations_.end()) {
            return;
        }
        std::unique_ptr<Conversation> conversation = std::move(it->second);
        conversations_.erase(it);
        const bool accepted = conversation->accepted;
        const auto ofPeer = connectionsOfPeer_.find(conversation->peer);
        if (ofPeer != connectionsOfPeer_.end() && --ofPeer->second == 0) {
            connectionsOfPeer_.erase(ofPeer);
        }
        closeFd(*conversation);
        if (accepted && handler_ != nullptr) {
            handler_->onDisconnect(id);
        }
    }

    // Stops and frees a notifier or timer after the current event, which it may be delivering.
    template <typename QtObject>
    static void ReleaseLater(std::unique_ptr<QtObject>& slot) {
        if (!slot) {
            return;
        }
        if constexpr (std::is_same_v<QtObject, QTimer>) {
            slot->stop();
        } else {
            slot->setEnabled(false);
        }
        slot.release()->deleteLater();
    }

    static void closeFd(Conversation& conversation) {
        ReleaseLater(conversation.readNotifier);
        ReleaseLater(conversation.writeNotifier);
        ReleaseLater(conversation.connectTimer);
        if (conversation.fd >= 0) {
            ::close(conversation.fd);
            conversation.fd = -1;
        }
    }

    int listenFd_ = -1;
    std::string path_;
    std::string service_;
    DdeServerHandler* handler_ = nullptr;
    DdeServerLimits limits_;
    std::unique_ptr<QSocketNotifier> listenNotifier_;
    // Open connections (accepted or not) per client process.
    std::unordered_map<pid_t, std::size_t> connectionsOfPeer_;
    std::map<ConversationId, std::unique_ptr<Conversation>> conversations_;
    ConversationId lastId_ = 0;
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
void DdeServer::postAdvise(std::string_view topic, const std::vector<std::string>& items) {
    impl_->postAdvise(topic, items);
}
std::size_t DdeServer::conversationCount() const {
    return impl_->conversationCount();
}
std::size_t DdeServer::adviseCount(std::string_view item) const {
    return impl_->adviseCount(item);
}

}  // namespace platform::dde
