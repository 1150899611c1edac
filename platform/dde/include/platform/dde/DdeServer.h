#pragma once
// A rate server other programs of the same user reach by a service name: they open a
// conversation on a topic, request an item's value, start and stop advise loops (the server
// pushes the item's value whenever the owner says it changed), poke data and send commands.
//
// The service listens on a Unix stream socket "dde-<service>.sock" in the user's private IPC
// folder (platform::IpcRuntimeFolder: mode 0700, owned by the user; the socket is 0600). Every
// connection's peer uid is checked with SO_PEERCRED: another user's process is closed at once.
// One server per service and user: start() refuses a service whose socket has a live listener,
// and takes over a socket left behind by a dead one.
//
// Messages follow DdeProtocol.h. A client that breaks the format, sends more than its Connect
// before being accepted, or lets more than kMaxPendingOutput bytes of output pile up unread is
// dropped (and its conversation ends as a disconnect).
//
// Every open connection holds a descriptor of this process, so clients share a bounded number of
// them (DdeServerLimits): a connection past the server's cap or past the cap of its client
// process (the peer's pid) is closed as soon as it is accepted, the last places of the server's
// cap are kept for client processes that hold no connection yet (one each), and a connection that
// has not completed its Connect within the connect time-out is closed. One program that opens
// connections without end therefore holds off neither the other programs nor the rest of this
// process.
//
// Threads: the owner calls from the UI thread only. Every handler call runs on the UI thread,
// inside Qt's event loop, never inside a call the owner made, except postAdvise, which asks the
// handler for the values it sends. The clients' sockets are read by a reader thread of the
// server's own, which accepts connections, applies the caps and the connect time-out and frames
// the messages; the UI thread is woken only when whole messages wait, and answers at most
// kMessagesPerTurn of them per turn of the event loop, so a client that sends without pause
// neither holds the UI thread nor, with at most kMaxWaitingMessages of its messages waiting
// before it is no longer read, this process's memory. The bytes for the clients are written by
// a writer thread of the server's own: the UI thread only hands them over. Of the advise values a
// client has not been sent yet, only the newest of each item waits (replies keep their order), so a
// client that reads slowly is sent the newest values when it reads again and holds at most one
// unsent value per item.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/IpcCommon.h"
#include "platform/dde/DdeProtocol.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform::dde {

using ConversationId = uint64_t;

// What the server asks the owner; every call on the UI thread.
class DdeServerHandler {
public:
    enum class ValueFor { Request, Advise };

    virtual ~DdeServerHandler() = default;
    // A client asks for a conversation on topic with service; true accepts it.
    virtual bool onConnect(std::string_view topic, std::string_view service) = 0;
    // The accepted conversation is open (its Ack is on its way).
    virtual void onConnectConfirm(ConversationId id, std::string_view topic) = 0;
    // An accepted conversation ended (the client closed, broke the format or was dropped).
    virtual void onDisconnect(ConversationId id) = 0;
    // true starts the advise loop of the item for the conversation.
    virtual bool onAdviseStart(ConversationId id, uint16_t format, std::string_view topic,
                               std::string_view item) = 0;
    // The item's value for a request or an advise; nothing refuses it.
    virtual std::optional<std::string> onValue(ValueFor why, ConversationId id, uint16_t format,
                                               std::string_view topic, std::string_view item) = 0;
    // Data poked into the item; Ack or NotProcessed.
    virtual DdeStatus onPoke(ConversationId id, uint16_t format, std::string_view topic,
                             std::string_view item, std::string_view data) = 0;
    // A command; Ack or NotProcessed.
    virtual DdeStatus onExecute(ConversationId id, std::string_view topic,
                                std::string_view command) = 0;
};

// The socket of a service in the user's IPC folder; empty with *error filled when the folder
// cannot be used or the service is not one plain file name.
std::string DdeSocketPath(std::string_view service, IpcError* error);

// What the clients may hold of the server together and each on its own.
struct DdeServerLimits {
    // Open connections of every client together, accepted or still before their Connect.
    std::size_t maxConnections = 64;
    // Open connections of one client process.
    std::size_t maxConnectionsPerPeer = 16;
    // Time a new connection has to send its Connect before it is closed.
    std::chrono::milliseconds connectTimeout{5000};
    // Of maxConnections, the places only a client process without a connection may take, one
    // each: a new program gets in however many connections the others hold.
    std::size_t reservedForNewPeers = 16;
};

class DdeServer {
public:
    // Output a client may leave unread before it is dropped.
    static constexpr std::size_t kMaxPendingOutput = 1 << 20;
    // Messages of one client read and waiting to be answered before its socket is no longer
    // read until they are.
    static constexpr std::size_t kMaxWaitingMessages = 64;
    // Messages answered in one turn of the UI thread's event loop.
    static constexpr std::size_t kMessagesPerTurn = 64;

    DdeServer();
    // Stops the server.
    ~DdeServer();
    DdeServer(const DdeServer&) = delete;
    DdeServer& operator=(const DdeServer&) = delete;

    // Listens for the service; the handler must outlive the server (or its stop()). False with
    // *error filled (AlreadyExists when another live server has the service).
    bool start(std::string_view service, DdeServerHandler* handler, IpcError* error,
               const DdeServerLimits& limits = {});
    // Closes every conversation (without handler calls) and the listening socket, and removes
    // the socket file.
    void stop();
    bool isStarted() const;
    const std::string& socketPath() const;

    // Sends the current value of the item (every item when item is empty) to each conversation
    // that advises it. The handler is asked once per item; the same bytes go to every client.
    void postAdvise(std::string_view topic, std::string_view item);
    // The same for several items at once: each conversation gets the frames of the items it
    // advises in one write, the cheap path for the items one price notice changed.
    void postAdvise(std::string_view topic, std::span<const std::string> items);

    std::size_t conversationCount() const;
    // Number of advise loops on the item over all conversations.
    std::size_t adviseCount(std::string_view item) const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::dde

#pragma GCC visibility pop
