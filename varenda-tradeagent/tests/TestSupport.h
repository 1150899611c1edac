#pragma once
// Helpers of the agent library's tests: temporary folders and local peer servers.

#include <sys/types.h>
#include <string>
#include <vector>

namespace kxtest {

// A fresh folder under /tmp, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A Python peer from testing/peers, started with the given arguments; it prints "PORT <n>".
// Stopped (SIGTERM, then SIGKILL) on destruction. port() is 0 when it did not start in time.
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

std::string ReadFile(const std::string& path);

}  // namespace kxtest
