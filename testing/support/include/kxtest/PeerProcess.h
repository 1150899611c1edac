#pragma once
// Local peer servers from testing/peers, run with the configured Python interpreter.

#include <sys/types.h>

#include <string>
#include <vector>

namespace kxtest {

// A Python peer from testing/peers, started with the given arguments; it prints "PORT <n>" once
// it listens on 127.0.0.1. Stopped (SIGTERM, then SIGKILL) on destruction. port() is 0 when it
// ended without printing its port, or did not print it within 120 seconds.
class PeerProcess {
public:
    PeerProcess(const std::string& script, const std::vector<std::string>& arguments);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// Writes a throw-away authority and server certificates into dir (ca.pem, localhost.pem,
// localhost.key, otherhost.*). Returns false when the tool failed.
bool MakeTestCertificates(const std::string& dir);

}  // namespace kxtest
