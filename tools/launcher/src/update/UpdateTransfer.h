#pragma once
// The transfer of the update: one connection to the update server, over which the run fetches
// its files one after the other into files of TEMP_DOWNLOAD.
//
// Rules of every fetch:
// - Only an answer with HTTP status 200 passes; redirects are not followed.
// - The body is written to a new file (an old one is removed; O_EXCL, O_NOFOLLOW) and
//   must stay within the caller's limit; a body shorter than its announced length fails, and so
//   does one that stalls longer than the stall timeout.
// - On any failure, the cancel included, the file is removed: no partial file stays behind.
// - TLS peers are always verified (the CA file when given, else the system's store); plain
//   http is refused for any host but localhost.
// - A cancel (Events::cancelled turning true) ends a fetch within about a tenth of a second.
//
// Plain code over libcurl, no Qt. One thread at a time per connection (the run's worker).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Result.h"

namespace launcher::update {

// Where the update server is: parsed from [VERSION] URL.
struct ServerAddress {
    std::string scheme;  // "https", or "http" for localhost only
    std::string host;
    int port = 0;
};

// Parses a server URL; refuses other schemes, plain http to anything but localhost, user
// names and a missing host.
platform::Result<ServerAddress> ParseServerUrl(const std::string& url);

// The percent-encoded request target of a file: prefix + folder + name (each component encoded,
// "/" kept), "?", key, "=" and value.
std::string RequestTarget(const std::string& prefix, const std::string& folder,
                          const std::string& name, const std::string& key,
                          const std::string& value);

// The same target with the access value replaced by asterisks, for anything shown or logged.
std::string MaskedTarget(const std::string& target, const std::string& value);

struct TransferSettings {
    ServerAddress server;
    std::string caFile;  // PEM file of trusted authorities; empty: the system's store
    std::string proxy;   // "host:port" of an HTTP proxy; empty: the environment's choice
    std::chrono::milliseconds stallTimeout{30000};
    std::chrono::milliseconds connectTimeout{30000};
};

struct TransferEvents {
    std::function<void(int32_t status)> status;  // 20 connecting, 21 connected
    std::function<bool()> cancelled;             // polled often; true stops the fetch
};

// How a fetch ended.
struct TransferOutcome {
    enum class Kind {
        Ok,
        RequestFailed,   // no connection, or an answer other than 200 (message 104)
        TransferFailed,  // the body broke off, stalled or was too long (message 114)
        WriteFailed,     // a chunk could not be written (message 124)
        Cancelled,
    };
    Kind kind = Kind::Ok;
    // The HTTP status for an answer other than 200, a network error code (12007, 12029, ...),
    // or an errno for a write failure; 0 when none applies.
    int32_t code = 0;
    std::string detail;  // what happened, for a log
    int64_t bytes = 0;   // bytes received and written
    // When the fetch was asked for them (FetchKeep) and ended Ok: the SHA-256 of the bytes
    // written (64 lower-case hex digits), and a copy of them.
    std::string sha256;
    std::string body;
};

// What a fetch keeps of its body besides the file: its digest, so that it need not be read
// back for its check, and a copy of a small body the caller reads at once.
struct FetchKeep {
    bool digest = false;
    bool body = false;
};

class UpdateConnection {
public:
    // Sets up the session; the connection itself is made by the first fetch. Fails when libcurl
    // cannot make a session.
    static platform::Result<std::unique_ptr<UpdateConnection>> Open(TransferSettings settings,
                                                                    TransferEvents events);
    ~UpdateConnection();
    UpdateConnection(const UpdateConnection&) = delete;
    UpdateConnection& operator=(const UpdateConnection&) = delete;

    // Fetches target (path and query, as RequestTarget makes it) into destPath, as the rules
    // above say; maxBytes bounds the body. received, when given, is told the size of each chunk
    // written, on the calling thread; keep says what the outcome carries of the body.
    TransferOutcome Fetch(const std::string& target, const std::string& destPath, int64_t maxBytes,
                          const std::function<void(int64_t)>& received = {}, FetchKeep keep = {});

private:
    struct State;
    explicit UpdateConnection(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace launcher::update
