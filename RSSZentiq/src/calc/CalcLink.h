#pragma once
// The add-in process's end of the socket to the RSSZentiq extension inside LibreOffice Calc.
//
// The process listens on a Unix stream socket, RSSZentiq.sock in the user's private IPC folder
// (platform::IpcRuntimeFolder, mode 0700; the socket is 0600) or at a path given for tests. A
// connection whose peer is another user is closed at once. A second process of the same user
// refuses to start while the first one listens; a socket left by a dead one is taken over.
//
// Messages are JSON objects, one per line, UTF-8. A line longer than kMaxLine, or one that is not
// a JSON object, ends that connection: Calc is a peer we do not trust for sizes. Calc's messages:
//   {"op":"call", "id":n?, "function", "args":[value...], "document", "caller":{sheet,address}?}
//       with "id": answer {"reply":n, "value":value}; without: the call's body runs, nothing is
//       answered (order functions, which Calc has already answered with their call text)
//   {"op":"subscribe", "id":n, "topic"}  answered with the topic's latest value (Calc does not
//       wait for it: the answer is applied as an update, before the updates that follow it)
//   {"op":"unsubscribe", "topic"}
//   {"op":"command", "id":n, "name"}      answered when the command has run
//   {"op":"event", "name", "document", ...}
// and what the process sends:
//   {"op":"update", "topic", "value"}     a live value changed
//   requests with an "id" that Calc answers with {"reply":id, ...} (request()):
//   {"op":"read", "document", "sheet", "address"} -> "value", "formula" (as typed), "array"
//   {"op":"find", "document", "text"}             -> "cells": [{sheet, address}...]
//   {"op":"findcall", "document", "function", "references": [{sheet, address}...]} -> "cell"
//   {"op":"sheets", "document"}                   -> "active", "visible": [names]
//   {"op":"calculation", "document", "automatic"}  the calculation held (false) over the writes
//       that follow, or let go; Calc holds it only while it applies them
//   {"op":"screen", "document", "on"}
//   {"op":"write", "document", "sheet", "address", "value"|"formula"(+"array")|"rows"}
//       where "rows" is a block of plain JSON numbers and texts written from the address
// Values are {"kind":"number"|"text"|"empty"|"error"|"missing"|"reference"|"table", ...}.
//
// Threads: the UI thread (Qt's event loop delivers the socket's readiness). Every handler call
// runs from the event loop.

#include <QJsonObject>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QEventLoop;
class QLocalServer;

namespace rss::calc {

class CalcLink : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxLine = 1 << 20;
    static constexpr qint64 kMaxPendingOutput = 64 << 20;
    // Messages read but not handled yet, and their lines' bytes, of one Calc: a Calc that
    // sends more is dropped.
    static constexpr size_t kMaxPendingMessages = 100000;
    static constexpr qint64 kMaxPendingBytes = 64 << 20;

    // A message from Calc; reply answers it (a no-op for a message without "id").
    using Handler =
        std::function<void(const QJsonObject& message, std::function<void(QJsonObject)> reply)>;

    explicit CalcLink(Handler handler, QObject* parent = nullptr);
    ~CalcLink() override;

    // The default socket path; empty when the private folder cannot be made (error says why).
    static std::string DefaultSocketPath(std::string* error);
    // Starts listening; false with *error filled when another process listens there or the
    // socket cannot be made.
    bool listen(const std::string& path, std::string* error);
    // Sends to every connected Calc (there is one in practice).
    void broadcast(const QJsonObject& message);
    // Sends a request to the connected Calc and waits for its answer, at most timeoutMs, in a
    // nested event loop (the calls Calc waits for are served meanwhile; the rest wait until every
    // request has its answer, as they may ask Calc themselves). A request made meanwhile by
    // something else the event loop runs (the program's notices and answers) is sent and waited
    // for in turn: Calc answers in order, and each request returns its own answer. nullopt on
    // time-out or without a connection. Calc answers on its main thread: never ask while Calc
    // waits for an answer of ours, it could not reply.
    std::optional<QJsonObject> request(QJsonObject message, int timeoutMs);
    // Runs step from the event loop once every message read before now has been handed to the
    // handler: it waits in order behind them, as a message Calc does not wait for does, held
    // while any request waits.
    void afterPending(std::function<void()> step);
    int connectionCount() const;
    // Called after a connection has ended (closed by Calc, dropped for breaking the rules).
    void setDropped(std::function<void()> dropped) { dropped_ = std::move(dropped); }
    // Called after a connection was accepted or has ended (after setDropped's handler).
    void setLinksChanged(std::function<void()> changed) { linksChanged_ = std::move(changed); }

private:
    void accept();
    void read(QLocalSocket* socket);
    void handleNext();
    void drop(QLocalSocket* socket);
    void send(QLocalSocket* socket, const QJsonObject& message);

    Handler handler_;
    std::function<void()> dropped_;
    std::function<void()> linksChanged_;
    qint64 nextRequest_ = 1;
    // A request waiting for its answer; waits_ lists them, the innermost last.
    struct Wait {
        qint64 id;
        QEventLoop* loop;
        QLocalSocket* socket;
        std::optional<QJsonObject> answer = {};
        bool done = false;
    };
    std::vector<Wait*> waits_;
    std::unique_ptr<QLocalServer> server_;
    struct Pending {
        QJsonObject message;
        QPointer<QLocalSocket> socket;
        qint64 size;                      // of its line
        std::function<void()> step = {};  // set for a step of afterPending, which has no message
    };
    std::deque<Pending> pending_;
    std::map<QLocalSocket*, qint64> pendingBytes_;  // by connection, while it lasts
};

}  // namespace rss::calc
