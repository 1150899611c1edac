#include "frame/ServerClock.h"

#include <cctype>
#include <chrono>

#include "KXBizManager/master/CMasterManager.h"
#include "platform/core/Clock.h"

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int64_t MinuteKey(const CKXDateTime& t) {
    return platform::DaysFromCivil(t.GetYear(), t.GetMonth(), t.GetDay()) * 1440 +
           t.GetHour() * 60 + t.GetMinute();
}

}  // namespace

CKXDateTime AddSeconds(const CKXDateTime& time, int64_t seconds) {
    if (!time.IsValid())
        return time;
    const int64_t total =
        platform::DaysFromCivil(time.GetYear(), time.GetMonth(), time.GetDay()) * 86400 +
        time.GetHour() * 3600 + time.GetMinute() * 60 + time.GetSecond() + seconds;
    const int64_t days = FloorDiv(total, 86400);
    const int64_t rest = total - days * 86400;
    int64_t y = 0, m = 0, d = 0;
    platform::CivilFromDays(days, y, m, d);
    if (y < 100 || y > 9999)
        return CKXDateTime();
    return CKXDateTime(static_cast<int32_t>(y), static_cast<int32_t>(m), static_cast<int32_t>(d),
                       static_cast<int32_t>(rest / 3600), static_cast<int32_t>(rest / 60 % 60),
                       static_cast<int32_t>(rest % 60));
}

CKXDateTime ParseResponseDateTime(const std::string& text) {
    // The gateway stamps its replies with milliseconds after the seconds; the clock reads the
    // six fields from the first 14 characters and leaves the rest.
    if (text.size() < 14)
        return CKXDateTime();
    for (char c : text.substr(0, 14)) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return CKXDateTime();
    }
    auto field = [&](std::size_t at, std::size_t length) {
        return static_cast<int32_t>(std::stoi(text.substr(at, length)));
    };
    // The constructor refuses fields out of range and days that do not exist.
    return CKXDateTime(field(0, 4), field(4, 2), field(6, 2), field(8, 2), field(10, 2),
                       field(12, 2));
}

CServerClock::CServerClock(TickSource ticks) : m_ticks(std::move(ticks)) {
    if (!m_ticks)
        m_ticks = [] { return platform::TickCount64(); };
}

platform::MessageResult CServerClock::OnMessage(const platform::Message& message) {
    if (message.message == platform::kTimerMessage && m_timer.isFor(message.wParam)) {
        m_timer.stop();
        OnTick();
    }
    return 0;
}

CServerClock::~CServerClock() {
    Stop();
}

bool CServerClock::Start(const std::string& responseDateTime) {
    if (responseDateTime.empty())
        return false;
    m_strStartText = responseDateTime;
    m_start = ParseResponseDateTime(responseDateTime);
    m_startTick = m_ticks();
    m_lastMinute = m_start.IsValid() ? MinuteKey(m_start) : -1;
    MasterManager()->SetServerTime(m_start);
    m_bStarted = true;
    ScheduleNext();
    return true;
}

void CServerClock::Stop() {
    m_timer.stop();
    m_bStarted = false;
}

void CServerClock::SetShown(bool shown) {
    m_bShown = shown;
    // The caller shows the current time with the set-up; the next change is the next minute.
    const CKXDateTime now = Now();
    if (shown && now.IsValid())
        m_lastMinute = MinuteKey(now);
}

CKXDateTime CServerClock::Now() const {
    if (!m_bStarted)
        return CKXDateTime();
    const uint64_t elapsedMs = m_ticks() - m_startTick;
    return AddSeconds(m_start, static_cast<int64_t>(elapsedMs / 1000));
}

void CServerClock::OnTick() {
    if (!m_bStarted)
        return;
    const CKXDateTime now = Now();
    if (m_bShown) {
        MasterManager()->SetServerTime(now);
        // The pane shows minutes: it changes when a new minute begins (normally at second 0;
        // after a tick that came late, at the first tick of the new minute).
        if (now.IsValid() && MinuteKey(now) != m_lastMinute) {
            m_lastMinute = MinuteKey(now);
            if (m_sink)
                m_sink(MasterManager()->GetServerTimeString());
        }
    }
    ScheduleNext();
}

void CServerClock::ScheduleNext() {
    const uint64_t elapsedMs = m_ticks() - m_startTick;
    const auto next = std::chrono::milliseconds(1000 - elapsedMs % 1000);
    m_timer.start(next);
}
