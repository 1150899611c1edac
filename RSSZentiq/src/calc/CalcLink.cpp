#include "calc/CalcLink.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "KXBizManager/addin/AddinChannel.h"
#include "platform/core/IpcCommon.h"

namespace rss::calc {

namespace {

// A connection whose peer stopped reading: written to no more, dropped from the event loop.
constexpr const char* kDropping = "rssDropping";

bool PeerIsThisUser(qintptr fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof peer && peer.uid == ::geteuid();
}

}  // namespace

CalcLink::CalcLink(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), server_(std::make_unique<QLocalServer>()) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &CalcLink::accept);
}

CalcLink::~CalcLink() = default;

std::string CalcLink::DefaultSocketPath(std::string* error) {
    platform::IpcError ipcError;
    const std::string folder = platform::IpcRuntimeFolder(&ipcError);
    if (folder.empty()) {
        if (error != nullptr) {
            *error = ipcError.text;
        }
        return {};
    }
    return folder + "/" + kRssAddinSocketName;
}

bool CalcLink::listen(const std::string& path, std::string* error) {
    const QString name = QString::fromStdString(path);
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) {
        if (error != nullptr) {
            *error = "another RSSZentiq already listens on " + path;
        }
        return false;
    }
    QLocalServer::removeServer(name);  // a socket left by a process that died
    if (!server_->listen(name)) {
        if (error != nullptr) {
            *error = "cannot listen on " + path + ": " + server_->errorString().toStdString();
        }
        return false;
    }
    return true;
}

void CalcLink::accept() {
    bool accepted = false;
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        socket->setReadBufferSize(kMaxLine + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        accepted = true;
    }
    if (accepted && linksChanged_) {
        linksChanged_();
    }
}

void CalcLink::read(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        // Read without a size: given one, QIODevice sets aside that much for every line (about
        // 0.5 ms of work a line for the limit's megabyte). The socket holds at most kMaxLine + 1
        // bytes, so a whole line is no longer than that.
        const QByteArray line = socket->readLine();
        if (line.size() > kMaxLine || !line.endsWith('\n')) {
            drop(socket);  // longer than the limit
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            drop(socket);
            return;
        }
        const QJsonObject message = document.object();
        if (message.contains("reply")) {  // Calc's answer to a request of ours
            const qint64 id = message.value("reply").toInteger();
            for (Wait* wait : waits_) {
                if (wait->id == id && !wait->done) {
                    wait->answer = message;
                    wait->done = true;
                    wait->loop->quit();  // an outer wait returns once the inner ones have
                }
            }
            continue;
        }
        // Handled from the event loop, not inside this readyRead: a handler may wait for Calc's
        // answer to a request, and Qt does not deliver readyRead again while its slot runs.
        qint64& held = pendingBytes_[socket];
        if (pending_.size() >= kMaxPendingMessages || held + line.size() > kMaxPendingBytes) {
            drop(socket);
            return;
        }
        held += line.size();
        pending_.push_back({message, QPointer<QLocalSocket>(socket), line.size()});
        QMetaObject::invokeMethod(this, &CalcLink::handleNext, Qt::QueuedConnection);
    }
    if (socket->bytesAvailable() > kMaxLine) {
        drop(socket);
    }
}

void CalcLink::handleNext() {
    // While a request of ours waits, only what Calc itself waits for is served (its body may not
    // ask, and Calc may need its answer before it can answer ours); a message Calc does not wait
    // for may ask Calc, which could not be asked now (one request at a time), so it waits in
    // order until the request has ended. A step of afterPending waits in order as such a message
    // does.
    auto next = pending_.begin();
    if (!waits_.empty()) {
        next = std::find_if(pending_.begin(), pending_.end(),
                            [](const Pending& p) { return p.message.contains("id"); });
    }
    if (next == pending_.end()) {
        return;
    }
    auto [message, socket, size, step] = std::move(*next);
    pending_.erase(next);
    if (step) {
        step();
        return;
    }
    if (!socket) {
        return;  // its connection has ended
    }
    if (auto held = pendingBytes_.find(socket.data()); held != pendingBytes_.end()) {
        held->second -= size;
    }
    const QJsonValue id = message.value("id");
    handler_(message, [this, socket, id](QJsonObject answer) {
        if (socket && !id.isUndefined()) {
            answer.insert("reply", id);
            send(socket, answer);
        }
    });
}

void CalcLink::drop(QLocalSocket* socket) {
    if (socket->parent() != this) {
        return;  // dropped already
    }
    pendingBytes_.erase(socket);
    socket->disconnect(this);
    socket->abort();
    socket->setParent(nullptr);  // no longer counted among the connections
    socket->deleteLater();
    for (Wait* wait : waits_) {
        if (wait->socket == socket && !wait->done) {
            wait->done = true;  // the answer will not come
            wait->loop->quit();
        }
    }
    if (dropped_) {
        dropped_();
    }
    if (linksChanged_) {
        linksChanged_();
    }
}

void CalcLink::send(QLocalSocket* socket, const QJsonObject& message) {
    // A Calc that stops reading is dropped rather than queued for without end: nothing more is
    // written to it, and it is dropped from the event loop, since the drop's handlers change
    // what a caller of send may be walking (a topic's results while they are published).
    if (socket->property(kDropping).toBool()) {
        return;
    }
    if (socket->bytesToWrite() > kMaxPendingOutput) {
        socket->setProperty(kDropping, true);
        QMetaObject::invokeMethod(
            this,
            [this, later = QPointer<QLocalSocket>(socket)] {
                if (later) {
                    drop(later);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    line.append('\n');
    socket->write(line);
    // Written now, as far as the socket takes it, rather than when the event loop next turns:
    // Calc waits for it (a deferred write is timed until Calc shows it).
    socket->flush();
}

void CalcLink::broadcast(const QJsonObject& message) {
    for (QLocalSocket* socket : findChildren<QLocalSocket*>()) {
        if (socket->state() == QLocalSocket::ConnectedState) {
            send(socket, message);
        }
    }
}

std::optional<QJsonObject> CalcLink::request(QJsonObject message, int timeoutMs) {
    QLocalSocket* target = nullptr;
    for (QLocalSocket* socket : findChildren<QLocalSocket*>()) {
        if (socket->state() == QLocalSocket::ConnectedState &&
            !socket->property(kDropping).toBool()) {
            target = socket;
            break;
        }
    }
    if (target == nullptr) {
        return std::nullopt;
    }
    const qint64 id = nextRequest_++;
    message.insert("id", id);
    QEventLoop loop;
    Wait wait{id, &loop, target};
    // A request made while another waits (the program's notice rewriting a table while a call's
    // body waits for Calc) is asked too: Calc answers its requests in the order they came, and
    // each answer is kept for its own request, so the inner one returns first and the outer one
    // then finds its answer.
    waits_.push_back(&wait);
    send(target, message);
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; Calc is given the whole bound to answer.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!wait.done) {
        loop.exec();
    }
    std::erase(waits_, &wait);
    // The messages held back during the waits, served from the event loop.
    if (waits_.empty()) {
        for (size_t i = 0; i < pending_.size(); ++i) {
            QMetaObject::invokeMethod(this, &CalcLink::handleNext, Qt::QueuedConnection);
        }
    }
    return std::move(wait.answer);
}

void CalcLink::afterPending(std::function<void()> step) {
    pending_.push_back({QJsonObject(), QPointer<QLocalSocket>(), 0, std::move(step)});
    QMetaObject::invokeMethod(this, &CalcLink::handleNext, Qt::QueuedConnection);
}

int CalcLink::connectionCount() const {
    int count = 0;
    for (QLocalSocket* socket : findChildren<QLocalSocket*>()) {
        count += socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
    }
    return count;
}

}  // namespace rss::calc
