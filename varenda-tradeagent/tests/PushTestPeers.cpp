/*
 * Starts helper programs as child processes for the push channel tests and reads back what they
 * observed. Each start function builds a command line and hands it to PushPeer, which spawns the
 * program, waits for the port line on its standard output and ends the process when destroyed.
 * Some peers also write a record file of JSON lines, which readRecords parses and recordsOf
 * filters by event. Since the peers run on their own, tests use waitUntil to wait for an effect.
 * PeakMemory measures the test process itself, not the peers.
 */
#include "PushTestPeers.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>

extern char** environ;

namespace kxtest {

namespace {

const std::string kPeers = KX_PEERS_DIR;

// Returns the child's pid and stores the read end of its standard output in `output`. The caller
// then owns both: it must close the descriptor and reap the child. On failure nothing is left
// open.
pid_t spawn(const std::vector<std::string>& argv, int* output) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of this child and of peers started later. The copy
    // that dup2 makes on standard output does not carry the flag, so the child can still write.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        // posix_spawnp wants non-const pointers. They point into the strings of `argv`, which
        // outlive the call.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    // The error number is the return value, not errno, hence strerror(rc) below.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end still open, the pipe would never report a hangup after the child
    // exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    *output = fds[0];
    return pid;
}

}  // namespace

const TestCertificates& testCertificates() {
    // Runs on the first call only. If the script fails, the exception leaves the static
    // uninitialised, and the next call tries again.
    static const TestCertificates certificates = [] {
        // Static, so the directory outlives this lambda and the paths returned stay usable until
        // the program ends.
        static TempDir dir;
        TestCertificates c;
        c.dir = dir.path();
        std::string command =
            std::string(KX_PYTHON) + " " + kPeers + "/make_test_certs.py " + c.dir;
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("cannot make test certificates");
        }
        c.caFile = c.dir + "/ca.pem";
        c.localhostCert = c.dir + "/localhost.pem";
        c.localhostKey = c.dir + "/localhost.key";
        c.otherhostCert = c.dir + "/otherhost.pem";
        c.otherhostKey = c.dir + "/otherhost.key";
        c.cnLocalhostCert = c.dir + "/cnlocalhost.pem";
        c.cnLocalhostKey = c.dir + "/cnlocalhost.key";
        return c;
    }();
    return certificates;
}

PushPeer::PushPeer(const std::vector<std::string>& argv, std::chrono::milliseconds deadline) {
    pid_ = spawn(argv, &output_);
    // Non-blocking, so that outputLines() returns once the pipe is drained instead of waiting for
    // more.
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    auto end = std::chrono::steady_clock::now() + deadline;
    while (port_ == 0) {
        // Computed anew on each round, so output without a port line cannot extend the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{output_, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
        for (const std::string& line : outputLines()) {
            if (port_ == 0 && line.rfind("PORT ", 0) == 0) {
                // Skips the five characters of "PORT ", so "PORT 40123" gives 40123.
                port_ = std::atoi(line.c_str() + 5);
            }
        }
        // Tested after reading, so a port line printed just before the peer closed its output
        // still counts.
        if (p.revents & POLLHUP) {
            break;
        }
    }
    lines_.clear();
    if (port_ == 0) {
        // The destructor does not run when a constructor throws, so the child and the pipe must be
        // released here.
        stop();
        throw std::runtime_error("peer " + argv[1] + " did not report its port");
    }
}

PushPeer::~PushPeer() {
    stop();
}

// Resets pid_ and output_ to -1 once they are released, so a second call does nothing.
void PushPeer::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // 100 tries 10 ms apart give the peer about a second to end after SIGTERM.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            // This wait may block, as SIGKILL cannot be ignored, and it leaves no zombie behind.
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}

// Reads until the pipe is empty or closed, then returns a copy of all the lines kept so far, not
// just the new ones. An unfinished line waits in pending_: after "ab\ncd", "ab" is a line and "cd"
// stays until its newline arrives.
std::vector<std::string> PushPeer::outputLines() {
    char buffer[4096];
    ssize_t n;
    while ((n = read(output_, buffer, sizeof buffer)) > 0) {
        pending_.append(buffer, static_cast<size_t>(n));
    }
    size_t newline;
    while ((newline = pending_.find('\n')) != std::string::npos) {
        lines_.push_back(pending_.substr(0, newline));
        pending_.erase(0, newline + 1);
    }
    return lines_;
}

std::unique_ptr<PushPeer> startPushServer(const std::string& scenario,
                                          const std::string& recordFile,
                                          ServerCertificate certificate) {
    const TestCertificates& c = testCertificates();
    const std::string* cert = &c.localhostCert;
    const std::string* key = &c.localhostKey;
    if (certificate == ServerCertificate::OtherHost) {
        cert = &c.otherhostCert;
        key = &c.otherhostKey;
    } else if (certificate == ServerCertificate::OtherHostCnLocalhost) {
        cert = &c.cnLocalhostCert;
        key = &c.cnLocalhostKey;
    }
    return std::make_unique<PushPeer>(
        std::vector<std::string>{KX_PYTHON, kPeers + "/push_server.py", "--cert", *cert, "--key",
                                 *key, "--scenario", scenario, "--record", recordFile, "--lifetime",
                                 "60"},
        std::chrono::seconds(10));
}

bool socketIoServerInstalled() {
    return std::filesystem::exists(kPeers + "/node_modules/socket.io/package.json");
}

std::unique_ptr<PushPeer> startSocketIoServer() {
    const TestCertificates& c = testCertificates();
    return std::make_unique<PushPeer>(
        std::vector<std::string>{"node", kPeers + "/socketio09_server.js", "--cert",
                                 c.localhostCert, "--key", c.localhostKey, "--lifetime", "60"},
        std::chrono::seconds(10));
}

std::unique_ptr<PushPeer> startConnectProxy(const std::string& recordFile, const std::string& user,
                                            const std::string& password) {
    std::vector<std::string> argv{
        KX_PYTHON, kPeers + "/connect_proxy.py", "--record", recordFile, "--lifetime", "60"};
    // Without a user the credential options are left out altogether, and the password is ignored.
    if (!user.empty()) {
        argv.insert(argv.end(), {"--user", user, "--password", password});
    }
    return std::make_unique<PushPeer>(argv, std::chrono::seconds(10));
}

std::vector<std::string> PeerRecord::header(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) {
            values.push_back(value);
        }
    }
    return values;
}

std::vector<PeerRecord> readRecords(const std::string& path) {
    std::vector<PeerRecord> records;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        rapidjson::Document doc;
        // Lines that are not a JSON object are skipped, such as a last line the peer has only half
        // written.
        if (doc.Parse(line.c_str()).HasParseError() || !doc.IsObject()) {
            continue;
        }
        PeerRecord r;
        // A missing or non-string member leaves the field empty. Copying by length keeps text
        // after an embedded NUL.
        auto text = [&doc](const char* key, std::string* out) {
            if (doc.HasMember(key) && doc[key].IsString()) {
                *out = std::string(doc[key].GetString(), doc[key].GetStringLength());
            }
        };
        text("ev", &r.ev);
        text("text", &r.text);
        text("path", &r.path);
        text("body", &r.body);
        text("target", &r.target);
        text("auth", &r.auth);
        text("reason", &r.reason);
        if (doc.HasMember("code") && doc["code"].IsInt()) {
            r.code = doc["code"].GetInt();
        }
        if (doc.HasMember("headers") && doc["headers"].IsArray()) {
            for (const auto& pair : doc["headers"].GetArray()) {
                // Each header is a name and value pair; the vector keeps repeated names and their
                // order.
                r.headers.emplace_back(pair[0].GetString(), pair[1].GetString());
            }
        }
        if (doc.HasMember("form") && doc["form"].IsObject()) {
            for (const auto& m : doc["form"].GetObject()) {
                r.form[m.name.GetString()] = m.value.GetString();
            }
        }
        records.push_back(std::move(r));
    }
    return records;
}

std::vector<PeerRecord> recordsOf(const std::vector<PeerRecord>& records, const std::string& ev) {
    std::vector<PeerRecord> out;
    for (const PeerRecord& r : records) {
        if (r.ev == ev) {
            out.push_back(r);
        }
    }
    return out;
}

bool waitUntil(kxtest::FunctionRef<bool()> condition, std::chrono::milliseconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            // One last look after the deadline, in case the condition came true during the final
            // sleep or while this thread was held up.
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

namespace {

// A "Name:   123 kB" line of /proc/self/status, in bytes; 0 when missing.
long statusBytes(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(name);
    while (std::getline(in, line)) {
        // The colon must follow directly, so a longer name that starts with `name` does not match.
        if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':') {
            // atol skips the blanks and stops at the unit: 123 kB becomes 125952.
            return std::atol(line.c_str() + length + 1) * 1024;
        }
    }
    return 0;
}

}  // namespace

PeakMemory::PeakMemory() {
    // Writing 5 resets the peak to the current resident size. The temporary stream is flushed and
    // closed at the end of this statement, so the reset is done before the starting value is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = statusBytes("VmRSS");
}

long PeakMemory::growth() const {
    // The peak belongs to the whole process, so constructing another PeakMemory resets it for this
    // one too.
    return statusBytes("VmHWM") - start_;
}

bool PeakMemory::meaningful() {
#if defined(KX_SANITIZED)
    return false;
#else
    return true;
#endif
}

}  // namespace kxtest
