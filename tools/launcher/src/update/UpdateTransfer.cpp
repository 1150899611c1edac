/*
 * Fetches files from the update server over libcurl, streaming each body to disk while limiting,
 * hashing and optionally copying it. ParseServerUrl yields the address from which Open builds a
 * session, and RequestTarget makes the path and query that Fetch appends to it. Fetch drives the
 * transfer in a polling loop, and libcurl calls back into the shared State, where the callbacks
 * record why they stopped a transfer. Fetch then turns those records, the curl result and the HTTP
 * status into one outcome. State holds a single fetch at a time, so fetches on a connection must
 * not overlap.
 */
#include "update/UpdateTransfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "update/Manifest.h"

namespace launcher::update {

namespace {

// libcurl's global set-up, once per process and before any thread uses it.
void InitCurlOnce() {
    // ParseServerUrl and Open both come through here, so either may be the first use; call_once
    // makes a concurrent caller wait until the set-up is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsLocalHost(const std::string& host) {
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1";
}

// Works on bytes, so a UTF-8 character becomes several escapes. "%" is escaped too, which means
// that encoding a text twice changes it: "%20" would become "%2520".
std::string PercentEncodeComponent(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
            byte == '~' || byte == '/') {
            out += c;
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: "+" is 0x2B and
            // becomes "%2B".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        }
    }
    return out;
}

// The network error code of a failed transfer, as the run reports it.
int32_t NetworkErrorCode(CURLcode code) {
    // A stall arrives here as CURLE_OPERATION_TIMEDOUT, set by Fetch itself, and gives 12002.
    // Whatever has no case of its own, such as a connection that broke off, gives 12030.
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return 12007;
        case CURLE_COULDNT_CONNECT:
            return 12029;
        case CURLE_OPERATION_TIMEDOUT:
            return 12002;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            return 12045;
        default:
            return 12030;
    }
}

}  // namespace

// Keeps only scheme, host and port; a path or query in the URL is dropped without an error.
platform::Result<ServerAddress> ParseServerUrl(const std::string& url) {
    InitCurlOnce();
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return platform::Error{"cannot parse URLs", ENOMEM};
    // Releases the handle on every return below, the error returns included.
    struct Free {
        CURLU* h;
        ~Free() { curl_url_cleanup(h); }
    } freeHandle{handle};
    // With no flags set libcurl does not guess a scheme, so a bare "host/path" is refused here.
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return platform::Error{"\"" + url + "\" is not a URL", EINVAL};
    // A part that the URL lacks comes back as an empty string. libcurl allocates the text, so it
    // is copied and then released with curl_free.
    const auto part = [handle](CURLUPart which, unsigned flags) -> std::string {
        char* text = nullptr;
        if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || text == nullptr)
            return {};
        std::string value(text);
        curl_free(text);
        return value;
    };
    ServerAddress address;
    address.scheme = part(CURLUPART_SCHEME, 0);
    address.host = part(CURLUPART_HOST, 0);
    // The flag fills in the scheme's default when the URL names no port: 443 for https, 80 for
    // http.
    const std::string port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!part(CURLUPART_USER, 0).empty())
        return platform::Error{"the server URL must not carry a user name", EINVAL};
    if (address.host.empty())
        return platform::Error{"the server URL names no host", EINVAL};
    if (address.scheme != "https" && !(address.scheme == "http" && IsLocalHost(address.host)))
        return platform::Error{"the server URL must use https (plain http only to localhost)",
                               EINVAL};
    address.port = port.empty() ? 0 : std::atoi(port.c_str());
    if (address.port <= 0 || address.port > 65535)
        return platform::Error{"the server URL has no usable port", EINVAL};
    return address;
}

// "/p", "/Data/", "A B.zip", "k" and "v+1" give "/p/Data/A%20B.zip?k=v%2B1".
std::string RequestTarget(const std::string& prefix, const std::string& folder,
                          const std::string& name, const std::string& key,
                          const std::string& value) {
    return PercentEncodeComponent(prefix + folder + name) + "?" + PercentEncodeComponent(key) +
           "=" + PercentEncodeComponent(value);
}

std::string MaskedTarget(const std::string& target, const std::string& value) {
    // The target holds the value in its encoded form, so that form is the one to look for: "a+b"
    // stands there as "a%2Bb".
    const std::string encoded = PercentEncodeComponent(value);
    std::string masked = target;
    // An empty search text matches at every position, and the loop below would then insert
    // asterisks without end.
    if (encoded.empty())
        return masked;
    // The search goes on behind the three asterisks just written, so it never looks at its own
    // replacement.
    for (std::size_t at = masked.find(encoded); at != std::string::npos;
         at = masked.find(encoded, at + 3))
        masked.replace(at, encoded.size(), "***");
    return masked;
}

// Lives on the heap at a fixed address, because libcurl keeps raw pointers to it for the
// callbacks. The session members are set by Open and last as long as the connection; the others
// are set anew by each Fetch.
struct UpdateConnection::State {
    TransferSettings settings;
    TransferEvents events;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    std::string base;  // "scheme://host:port"

    // The fetch in progress.
    int fd = -1;
    int64_t written = 0;
    int64_t limit = 0;
    // These three say why OnWrite stopped a transfer. libcurl itself reports just a write error
    // for all of them.
    bool tooLong = false;
    bool badStatus = false;
    int writeError = 0;
    // Borrowed from the caller of Fetch and valid only during that call.
    const std::function<void(int64_t)>* received = nullptr;
    std::optional<Sha256Stream> digest;  // of the bytes written, when asked
    std::string* body = nullptr;         // a copy of them, when asked
    std::chrono::steady_clock::time_point lastReceived;

    // Either handle can be null when Open fails halfway. The multi handle owns the open
    // connection, which is what lets one fetch reuse the connection of the last.
    ~State() {
        if (multi != nullptr)
            curl_multi_cleanup(multi);
        if (easy != nullptr)
            curl_easy_cleanup(easy);
    }

    // Takes one chunk of the body. Returning fewer bytes than were offered makes libcurl abort the
    // transfer, so each refusal records its reason first.
    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<State*>(user);
        const size_t bytes = size * count;
        long status = 0;
        curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &status);
        // Checked before anything is written, so the body of an error page never reaches the file.
        // An error answer without a body does not come here; Fetch tests the status again for that
        // case.
        if (status != 200) {
            self->badStatus = true;
            return 0;
        }
        // The whole chunk is refused, not cut: with a limit of 100, 90 bytes written and a chunk
        // of 20, the file stays at 90.
        if (self->written + static_cast<int64_t>(bytes) > self->limit) {
            self->tooLong = true;
            return 0;
        }
        size_t done = 0;
        // write may take only part of the chunk or be interrupted by a signal; the loop carries on
        // from the first unwritten byte.
        while (done < bytes) {
            const ssize_t n = ::write(self->fd, data + done, bytes - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                self->writeError = errno;
                return 0;
            }
            done += static_cast<size_t>(n);
        }
        // Fed only after the whole chunk is in the file, so digest and copy match the bytes
        // written.
        if (self->digest)
            self->digest->Add(data, bytes);
        if (self->body != nullptr)
            self->body->append(data, bytes);
        self->written += static_cast<int64_t>(bytes);
        self->lastReceived = std::chrono::steady_clock::now();
        if (self->received != nullptr && *self->received)
            (*self->received)(static_cast<int64_t>(bytes));
        return bytes;
    }

    // Runs only when libcurl opens a new socket, so a fetch over a reused connection reports no
    // status 20. Close-on-exec keeps the socket out of programs the process starts.
    static curl_socket_t OnOpenSocket(void* user, curlsocktype, struct curl_sockaddr* address) {
        auto* self = static_cast<State*>(user);
        if (self->events.status)
            self->events.status(20);
        return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    }

    // Called once the connection stands, TLS included, and before the request is sent. It runs for
    // a reused connection as well, so status 21 can come without a 20 before it.
    static int OnPrerequest(void* user, char*, char*, int, int) {
        auto* self = static_cast<State*>(user);
        if (self->events.status)
            self->events.status(21);
        return CURL_PREREQFUNC_OK;
    }

    // A nonzero return ends the transfer with CURLE_ABORTED_BY_CALLBACK, which Fetch reports as
    // Cancelled. This catches a cancel while curl_multi_perform is at work.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* self = static_cast<State*>(user);
        return self->events.cancelled && self->events.cancelled() ? 1 : 0;
    }
};

platform::Result<std::unique_ptr<UpdateConnection>> UpdateConnection::Open(
    TransferSettings settings, TransferEvents events) {
    InitCurlOnce();
    auto state = std::make_unique<State>();
    state->settings = std::move(settings);
    state->events = std::move(events);
    state->easy = curl_easy_init();
    state->multi = curl_multi_init();
    // The State destructor frees whichever of the two handles was made.
    if (state->easy == nullptr || state->multi == nullptr)
        return platform::Error{"libcurl cannot make a session", ENOMEM};
    const ServerAddress& server = state->settings.server;
    state->base = server.scheme + "://" + server.host + ":" + std::to_string(server.port);

    CURL* easy = state->easy;
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "KX VersionProcess");
    // Keeps libcurl from using signals for its timeouts, which would not suit a worker thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A redirect therefore arrives as its own status, say 302, and fails the fetch like any other
    // answer that is not 200.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host being contacted.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!state->settings.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, state->settings.caFile.c_str());
    if (!state->settings.proxy.empty()) {
        // The named proxy serves every request, whatever the environment's no_proxy says.
        curl_easy_setopt(easy, CURLOPT_PROXY, ("http://" + state->settings.proxy).c_str());
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(state->settings.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &State::OnWrite);
    // Moving the unique_ptr at the end of Open leaves the State where it is, so the pointers
    // registered here stay valid.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &State::OnOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, state.get());
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &State::OnPrerequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, state.get());
    // Progress reports are off by default, and without this line OnProgress would never run.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &State::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, state.get());
    return std::unique_ptr<UpdateConnection>(new UpdateConnection(std::move(state)));
}

UpdateConnection::UpdateConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
UpdateConnection::~UpdateConnection() = default;

TransferOutcome UpdateConnection::Fetch(const std::string& target, const std::string& destPath,
                                        int64_t maxBytes,
                                        const std::function<void(int64_t)>& received,
                                        FetchKeep keep) {
    State& s = *state_;
    TransferOutcome outcome;
    // A new file: an old one of the name (or a link planted there) is removed first. The work
    // folder is emptied at each start, so the name is free as a rule and the removal is only
    // tried when the creation finds it taken.
    const auto create = [&destPath] {
        return ::open(destPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    };
    s.fd = create();
    if (s.fd < 0 && errno == EEXIST) {
        ::unlink(destPath.c_str());
        s.fd = create();
    }
    if (s.fd < 0) {
        outcome.kind = TransferOutcome::Kind::WriteFailed;
        outcome.code = errno;
        outcome.detail = "cannot create " + destPath + ": " + std::strerror(errno);
        return outcome;
    }
    // Everything left from the previous fetch is reset before the handle is added; a stale flag
    // would fail this fetch.
    s.written = 0;
    s.limit = maxBytes;
    s.tooLong = false;
    s.badStatus = false;
    s.writeError = 0;
    s.received = &received;
    s.digest.reset();
    if (keep.digest)
        s.digest.emplace();
    // Points into the local outcome, so it is cleared again before returning.
    s.body = keep.body ? &outcome.body : nullptr;

    const std::string url = s.base + target;
    curl_easy_setopt(s.easy, CURLOPT_URL, url.c_str());
    // Refuses an announced length above the limit before the body is read. libcurl takes 0 as no
    // limit, but OnWrite still refuses the first byte then.
    curl_easy_setopt(s.easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_multi_add_handle(s.multi, s.easy);

    bool cancelled = false;
    CURLcode result = CURLE_OK;
    bool finished = false;
    // A stall: nothing received for the stall time, before the answer or within its body.
    s.lastReceived = std::chrono::steady_clock::now();
    while (!finished) {
        if (s.events.cancelled && s.events.cancelled()) {
            cancelled = true;
            break;
        }
        // Only body chunks renew lastReceived, so name lookup, connecting and waiting for the
        // answer all count towards the stall time.
        if (std::chrono::steady_clock::now() - s.lastReceived > s.settings.stallTimeout) {
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        int running = 0;
        if (curl_multi_perform(s.multi, &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(s.multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                finished = true;
            }
        }
        // Sleeps until there is socket activity, but for 100 ms at most, which bounds how late a
        // cancel or stall is noticed.
        if (!finished)
            curl_multi_poll(s.multi, nullptr, 0, 100, nullptr);
    }
    long status = 0;
    curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
    // Needed on every way out of the loop: it drops a transfer still under way and frees the easy
    // handle to be added again.
    curl_multi_remove_handle(s.multi, s.easy);
    // A file system may report a failed write only at close, so the result counts. errno is saved
    // at once, before later calls can change it.
    const bool closed = ::close(s.fd) == 0;
    const int closeError = errno;
    s.fd = -1;
    outcome.bytes = s.written;

    // The order matters. A refusal by OnWrite also leaves a curl error in result, so the specific
    // causes are tested first and the general error last.
    if (cancelled || result == CURLE_ABORTED_BY_CALLBACK) {
        outcome.kind = TransferOutcome::Kind::Cancelled;
        outcome.detail = "cancelled";
    } else if (s.badStatus || (result == CURLE_OK && status != 200)) {
        outcome.kind = TransferOutcome::Kind::RequestFailed;
        outcome.code = static_cast<int32_t>(status);
        outcome.detail = "HTTP status " + std::to_string(status);
    } else if (s.writeError != 0 || (result == CURLE_OK && !closed)) {
        outcome.kind = TransferOutcome::Kind::WriteFailed;
        outcome.code = s.writeError != 0 ? s.writeError : closeError;
        outcome.detail =
            std::string("cannot write ") + destPath + ": " + std::strerror(outcome.code);
    } else if (s.tooLong || result == CURLE_FILESIZE_EXCEEDED) {
        outcome.kind = TransferOutcome::Kind::TransferFailed;
        outcome.code = EFBIG;
        outcome.detail = "the body is longer than " + std::to_string(maxBytes) + " bytes";
    } else if (result != CURLE_OK) {
        // Nothing answered at all: the request could not be made; an answer that broke off: the
        // transfer failed.
        outcome.kind = status == 0 ? TransferOutcome::Kind::RequestFailed
                                   : TransferOutcome::Kind::TransferFailed;
        outcome.code = NetworkErrorCode(result);
        outcome.detail = curl_easy_strerror(result);
    }
    s.body = nullptr;
    // The copy may hold the start of a broken body, so it goes along with the file; bytes still
    // tells how much had arrived.
    if (outcome.kind != TransferOutcome::Kind::Ok) {
        ::unlink(destPath.c_str());
        outcome.body.clear();
    } else if (s.digest) {
        outcome.sha256 = s.digest->HexDigest();
    }
    s.digest.reset();
    return outcome;
}

}  // namespace launcher::update
