#pragma once
// The server clock: the server's time of the login, moved on once a second on the UI thread.
//
// Start reads the login reply's "responseDateTime" (14 digits, YYYYMMDDhhmmss). The clock then
// counts whole seconds of the monotonic clock since the start, so a late or coalesced tick never
// makes it drift: every tick computes the time from the start, and the next tick is aimed at the
// next whole second (a timer of the clock's own message window, fired by the UI thread's
// precise message pump, so nothing here crosses threads).
//
// While the clock is "shown" (after the frame's set-up), each tick stores the time in the master
// manager, and whenever a new minute begins it hands the master manager's time text to the sink
// (the status bar's clock pane).

#include <cstdint>
#include <functional>
#include <string>

#include "KXBizManager/master/KXDateTime.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/WindowTimers.h"

// The moment the given number of seconds later (earlier when negative); invalid stays invalid.
CKXDateTime AddSeconds(const CKXDateTime& time, int64_t seconds);
// The "responseDateTime" text as a date and time; invalid unless it is 14 digits naming a real
// moment.
CKXDateTime ParseResponseDateTime(const std::string& text);

class CServerClock {
public:
    using TickSource = std::function<uint64_t()>;  // milliseconds of a monotonic clock
    using TextSink = std::function<void(const std::string&)>;

    explicit CServerClock(TickSource ticks = {});
    ~CServerClock();
    CServerClock(const CServerClock&) = delete;
    CServerClock& operator=(const CServerClock&) = delete;

    // Starts from the text; false when it is empty. An unreadable text starts an invalid clock
    // (the master manager then answers with the local time).
    bool Start(const std::string& responseDateTime);
    void Stop();
    bool IsStarted() const { return m_bStarted; }

    // From now on the ticks write the master manager and the sink.
    void SetShown(bool shown);
    bool IsShown() const { return m_bShown; }
    void SetTextSink(TextSink sink) { m_sink = std::move(sink); }

    // The server time now.
    CKXDateTime Now() const;
    const std::string& GetStartText() const { return m_strStartText; }

    // One tick: brings the time up to date (the timer calls it; tests too).
    void OnTick();

private:
    void ScheduleNext();
    platform::MessageResult OnMessage(const platform::Message& message);

    TickSource m_ticks;
    platform::MessageWindow m_window{
        [this](platform::Message& message) { return OnMessage(message); }};
    platform::WindowTimers m_timers{m_window.handle(), 1};
    // One shot: stopped when it fires, started again for the next second.
    platform::ScopedTimer m_timer{m_timers};
    bool m_bStarted = false;
    bool m_bShown = false;
    CKXDateTime m_start;
    uint64_t m_startTick = 0;
    int64_t m_lastMinute = -1;  // the minute last handed to the sink
    std::string m_strStartText;
    TextSink m_sink;
};
