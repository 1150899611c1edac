#pragma once
// The HTTP benchmarks' side of bench-curl-peer (CurlPeer.cpp): starts the peer once, gives it
// the URLs, and runs its rounds; the peer reports its whole-process CPU time of each round.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "LinePeer.h"

namespace kxbench {

class CurlPeer {
public:
    struct Round {
        double seconds = 0;         // wall time of the round, from the command to the answer
        double cpuSeconds = 0;      // the peer process's CPU time in the round
        double medianTransfer = 0;  // its median transfer time
        int failed = 0;
        long connects = 0;         // connections it opened (each with a TLS handshake)
        long contextSwitches = 0;  // the peer process's, voluntary and involuntary
    };

    CurlPeer(const std::string& program, const std::string& ca, const std::string& body,
             const std::vector<std::string>& headers)
        : peer_([&] {
              std::vector<std::string> argv{program, ca, body};
              argv.insert(argv.end(), headers.begin(), headers.end());
              return argv;
          }()) {}

    bool started() const { return peer_.started(); }

    void addUrl(const std::string& url) { peer_.send("url " + url); }

    // One round: `count` POSTs, `inFlight` at a time, on kept connections or fresh ones.
    Round run(int inFlight, int count, bool fresh) {
        Round round;
        const auto start = std::chrono::steady_clock::now();
        peer_.send("run " + std::to_string(inFlight) + " " + std::to_string(count) +
                   (fresh ? " 1" : " 0"));
        std::string answer;
        if (!peer_.readLine(answer) ||
            std::sscanf(answer.c_str(), "done %d %lf %lf %ld %ld", &round.failed,
                        &round.medianTransfer, &round.cpuSeconds, &round.connects,
                        &round.contextSwitches) != 5) {
            round.failed = count;
        }
        round.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return round;
    }

private:
    LinePeer peer_;
};

}  // namespace kxbench
