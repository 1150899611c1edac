#include "calc/CalcLink.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include "platform/core/IpcCommon.h"

namespace rss::calc {

namespace {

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
    return folder + "/RSSZentiq.sock";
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
    }
}

void CalcLink::read(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxLine + 1);
        if (!line.endsWith('\n')) {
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
        const QJsonValue id = message.value("id");
        QPointer<QLocalSocket> guarded(socket);
        handler_(message, [guarded, id](QJsonObject answer) {
            if (guarded && !id.isUndefined()) {
                answer.insert("reply", id);
                send(guarded, answer);
            }
        });
        if (!guarded) {
            return;
        }
    }
    if (socket->bytesAvailable() > kMaxLine) {
        drop(socket);
    }
}

void CalcLink::drop(QLocalSocket* socket) {
    socket->disconnect(this);
    socket->abort();
    socket->setParent(nullptr);  // no longer counted among the connections
    socket->deleteLater();
    if (dropped_) {
        dropped_();
    }
}

void CalcLink::send(QLocalSocket* socket, const QJsonObject& message) {
    // A Calc that stops reading is dropped rather than queued for without end.
    if (socket->bytesToWrite() > kMaxPendingOutput) {
        socket->abort();
        return;
    }
    QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    line.append('\n');
    socket->write(line);
}

void CalcLink::broadcast(const QJsonObject& message) {
    for (QLocalSocket* socket : findChildren<QLocalSocket*>()) {
        if (socket->state() == QLocalSocket::ConnectedState) {
            send(socket, message);
        }
    }
}

int CalcLink::connectionCount() const {
    int count = 0;
    for (QLocalSocket* socket : findChildren<QLocalSocket*>()) {
        count += socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
    }
    return count;
}

}  // namespace rss::calc
