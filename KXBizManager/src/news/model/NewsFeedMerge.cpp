/*
 * Queues news feed elements and merges them into headline rows, with small text helpers that name
 * a category, check a file name and judge a date. Elements collect through Add until Merge sorts
 * them by stamp, keeps the additions with an acceptable date and empties the queue. The newest
 * stamp passed on and the headlines seen with it outlive each merge, so a feed that repeats its
 * elements yields only the new ones.
 */
#include "KXBizManager/news/NewsFeedMerge.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/core/Clock.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps the length, so a text shorter than the prefix compares unequal instead of
    // throwing.
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string NewsFeedCategory(std::string_view refcd) {
    if (StartsWith(refcd, "1G"))
        return "市況ニュース";
    struct Entry {
        const char* prefix;
        const char* name;
    };
    // No prefix here begins another, so the order of the entries has no effect. "1FX01" gives 外為,
    // while a code without an entry, such as "1ZZ", falls through to 金融経済.
    static constexpr Entry kTable[] = {
        {"0MM", "金融市場"},   {"1MM", "金融市場"}, {"1EC", "経済"},
        {"1EN", "エネルギー"}, {"1FN", "金融"},     {"1FX", "外為"},
        {"1PT", "原油"},       {"1SB", "穀物"},     {"1SQ", "株式"},
    };
    for (const Entry& entry : kTable) {
        if (StartsWith(refcd, entry.prefix))
            return entry.name;
    }
    return "金融経済";
}

bool IsPlainNewsFileName(std::string_view name) {
    constexpr std::size_t kMaxLength = 128;
    // With no leading dot here and no separator among the characters below, a name cannot be ".."
    // or hold a path. Inner dots pass, as in "a.b.txt".
    if (name.empty() || name.size() > kMaxLength || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

std::string NewsFeedDate(std::string_view ldate) {
    std::string date(ldate);
    std::replace(date.begin(), date.end(), '-', '/');
    return date;
}

namespace {

// The value of the decimal digits of text, or -1 when it holds anything else or nothing.
int64_t DigitsValue(std::string_view text) {
    if (text.empty())
        return -1;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        // There is no overflow check: the callers pass slices of two or four digits.
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

bool IsDatedNewsFeedDate(std::string_view date, int64_t today) {
    std::string_view year, month, day;
    if (date.size() == 8) {
        year = date.substr(0, 4), month = date.substr(4, 2), day = date.substr(6, 2);
    } else if (date.size() == 10 && (date[4] == '-' || date[4] == '/') && date[7] == date[4]) {
        year = date.substr(0, 4), month = date.substr(5, 2), day = date.substr(8, 2);
    } else {
        return false;
    }
    const int64_t y = DigitsValue(year);
    const int64_t m = DigitsValue(month);
    const int64_t d = DigitsValue(day);
    // Only the lower limit of the day is tested here; the upper one depends on the month and is
    // left to the round trip below.
    if (y < 0 || m < 1 || m > 12 || d < 1) {
        return false;
    }
    // The day must exist in its month: it survives the round trip through a day count.
    int64_t checkYear = 0, checkMonth = 0, checkDay = 0;
    const int64_t days = platform::DaysFromCivil(y, m, d);
    platform::CivilFromDays(days, checkYear, checkMonth, checkDay);
    if (checkMonth != m || checkDay != d) {
        return false;
    }
    // One year after today: the same day of the next year (1 March for 29 February).
    int64_t todayYear = 0, todayMonth = 0, todayDay = 0;
    platform::CivilFromDays(today, todayYear, todayMonth, todayDay);
    // Counting on from the 1st avoids asking for a day the next year lacks: 2024-02-29 gives
    // 2025-02-01 plus 28 days. The bound itself is still accepted, and past dates have no limit.
    const int64_t bound = platform::DaysFromCivil(todayYear + 1, todayMonth, 1) + todayDay - 1;
    return days <= bound;
}

int64_t NewsFeedToday() {
    const platform::LocalTime now = platform::CurrentLocalTime();
    return platform::DaysFromCivil(now.year, now.month, now.day);
}

void NewsHeadlineMerge::Add(std::vector<NewsHeadlineElement> elements) {
    if (m_pending.empty()) {
        // The first batch is adopted whole; later ones are appended, so elements with equal stamps
        // keep the order in which they were added.
        m_pending = std::move(elements);
        return;
    }
    m_pending.insert(m_pending.end(), std::make_move_iterator(elements.begin()),
                     std::make_move_iterator(elements.end()));
}

std::vector<CNewsInfo> NewsHeadlineMerge::Merge() {
    return Merge(NewsFeedToday());
}

std::vector<CNewsInfo> NewsHeadlineMerge::Merge(int64_t today) {
    // Oldest first, stable: the order of a file's elements decides among equal stamps. The
    // elements stay where they are; only their positions are sorted.
    std::vector<uint32_t> order(m_pending.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        const NewsHeadlineElement& x = m_pending[a];
        const NewsHeadlineElement& y = m_pending[b];
        const int date = x.ldate.compare(y.ldate);
        return date != 0 ? date < 0 : x.ltime < y.ltime;
    });

    std::vector<CNewsInfo> added;
    std::string stamp;
    for (uint32_t index : order) {
        NewsHeadlineElement& element = m_pending[index];
        // Rejected elements must not reach the stamp code below: a date far ahead would become the
        // newest stamp and shut out the real news after it.
        if (element.action != "add" || !IsDatedNewsFeedDate(element.ldate, today))
            continue;
        std::string date = NewsFeedDate(element.ldate);
        stamp.assign(date).append(element.ltime);
        const int against = stamp.compare(m_strNewestStamp);
        if (against < 0)
            continue;  // older than the newest item shown
        if (against == 0) {
            // Items that share the newest stamp are told apart by headline, so a second story of
            // the same moment still gets through.
            if (!m_newestHeadlines.insert(element.headline).second)
                continue;  // shown already with this stamp
        } else {
            // Headlines of the former stamp can be forgotten, because their items now fail the
            // older-than test. The new headline is copied into the set before it is moved into the
            // row.
            m_strNewestStamp = stamp;
            m_newestHeadlines.clear();
            m_newestHeadlines.insert(element.headline);
        }
        CNewsInfo item;
        item.key = std::move(element.filenm);
        item.dateTime = std::move(date.append(" ").append(element.ltime));
        item.category = std::move(element.refcd);
        item.title = std::move(element.headline);
        added.push_back(std::move(item));
    }
    m_pending.clear();
    return added;
}
