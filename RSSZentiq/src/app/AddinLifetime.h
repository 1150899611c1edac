#pragma once
// When the add-in's process ends by itself. It serves Calc (through its socket) and the trading
// program (through its channel); with neither it has no one to serve, and a process the program
// started would otherwise outlive it for good.
//
// - The program gone (its closing notice, or its process's connection lost) while no Calc is
//   linked: the process ends at once.
// - Otherwise, whenever no Calc is linked and the add-in is not connected (a Calc that went while
//   未接続, a process that never connected and no Calc came), the process waits idleLimit for a
//   Calc to link; with none by then it ends. A Calc linked keeps it whatever the program does: it
//   shows 未接続 and waits for 接続.
//
// UI thread only.

#include <QTimer>

#include <chrono>
#include <functional>

namespace rss {

class AddinLifetime {
public:
    static constexpr std::chrono::milliseconds kDefaultIdleLimit{std::chrono::minutes(5)};

    struct Hooks {
        std::function<bool()> calcLinked;  // a Calc is connected to the socket
        std::function<bool()> connected;   // the add-in is connected to the program
        std::function<void()> end;         // ends the process
    };

    AddinLifetime(Hooks hooks, std::chrono::milliseconds idleLimit = kDefaultIdleLimit);
    AddinLifetime(const AddinLifetime&) = delete;
    AddinLifetime& operator=(const AddinLifetime&) = delete;

    // The program has gone and its disconnection has been handled.
    void ProgramGone();
    // A Calc linked or went, or the connection changed.
    void Changed();
    bool waiting() const { return idle_.isActive(); }

private:
    bool unserved() const;

    Hooks hooks_;
    QTimer idle_;
};

}  // namespace rss
