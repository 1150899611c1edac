#pragma once

// Test servers of the push channel tests: the scripted push server, the socket.io 0.9 server and
// the CONNECT proxy from testing/peers, each started on 127.0.0.1 with a port of its own, and
// throw-away certificates for "localhost".

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "kxtest/FunctionRef.h"
#include "kxtest/TestSupport.h"

namespace kxtest {

// Certificates made once per test program (CA, "localhost", "otherhost.invalid", and a
// certificate for "otherhost.invalid" whose common name is "localhost").
struct TestCertificates {
    std::string dir;
    std::string caFile;
    std::string localhostCert, localhostKey;
    std::string otherhostCert, otherhostKey;
    std::string cnLocalhostCert, cnLocalhostKey;
};
const TestCertificates& testCertificates();

// A peer process that prints "PORT <n>" on its first line. The destructor ends it (SIGTERM,
// then SIGKILL after a second) and reaps it.
class PushPeer {
public:
    // Starts the program with the arguments and waits up to `deadline` for its port; throws
    // std::runtime_error on failure.
    PushPeer(const std::vector<std::string>& argv, std::chrono::milliseconds deadline);
    ~PushPeer();
    PushPeer(const PushPeer&) = delete;
    PushPeer& operator=(const PushPeer&) = delete;
    int port() const { return port_; }
    // Lines the peer printed after its port line (read so far).
    std::vector<std::string> outputLines();

private:
    void stop();

    pid_t pid_ = -1;
    int output_ = -1;
    int port_ = 0;
    std::string pending_;
    std::vector<std::string> lines_;
};

// Which certificate a test server shows.
enum class ServerCertificate {
    Localhost,             // DNS name "localhost"
    OtherHost,             // DNS name "otherhost.invalid"
    OtherHostCnLocalhost,  // DNS name "otherhost.invalid", common name "localhost"
};

// The scripted push server with a scenario (JSON text), recording into `recordFile`.
std::unique_ptr<PushPeer> startPushServer(
    const std::string& scenario, const std::string& recordFile,
    ServerCertificate certificate = ServerCertificate::Localhost);
// The npm socket.io 0.9 server (skipped by the caller when node_modules is missing).
std::unique_ptr<PushPeer> startSocketIoServer();
bool socketIoServerInstalled();
// The CONNECT proxy; with a user, it asks for Basic credentials.
std::unique_ptr<PushPeer> startConnectProxy(const std::string& recordFile,
                                            const std::string& user = "",
                                            const std::string& password = "");

// One line of a peer's record file.
struct PeerRecord {
    std::string ev;  // "login", "handshake", "ws-open", "frame", "ws-closed", "connect", ...
    std::string text, path, body, target, auth, reason;
    int code = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::map<std::string, std::string> form;
    // Values of every header with the name (case-insensitive), in order.
    std::vector<std::string> header(const std::string& name) const;
};
std::vector<PeerRecord> readRecords(const std::string& path);
std::vector<PeerRecord> recordsOf(const std::vector<PeerRecord>& records, const std::string& ev);
// Polls `condition` until it holds or the deadline passes; returns its last answer.
bool waitUntil(kxtest::FunctionRef<bool()> condition, std::chrono::milliseconds deadline);

// The peak resident memory of this process from construction on (Linux's VmHWM, reset through
// /proc/self/clear_refs), for tests that bound what a misbehaving peer may cost.
class PeakMemory {
public:
    PeakMemory();
    // Bytes the peak grew by since construction.
    long growth() const;
    // False in builds whose allocator keeps freed memory (AddressSanitizer's quarantine): there
    // the peak says nothing about what the code holds.
    static bool meaningful();

private:
    long start_ = 0;
};

}  // namespace kxtest
