#pragma once
// The news list's rules for the XML news feed and the gateway's news, and the merge of the feed's
// headline files into the list.
//
// The feed answers a refresh with the headline files of the newest dates; each file lists every
// headline of its day again, so most of what a refresh brings is shown already. The merge adds,
// oldest first (by ldate, then ltime, as texts, stable), each "add" element that is not older
// than the newest item shown and is not one of the items shown with that newest time stamp
// (same stamp and headline). An element whose ldate is undated (see IsDatedNewsFeedDate) is not
// added and never becomes the newest stamp: one item dated years ahead would otherwise stay the
// newest for ever and keep every later item out. An element the merge walked can never be added by
// a later merge (it is older than the newest stamp, or a repeat of an item shown with it), so the
// merge keeps only the elements that arrived since the last merge: a list left open for days holds
// no history and sorts only what the last refresh brought. Plain logic, any thread.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/news/NewsRecords.h"

#pragma GCC visibility push(default)

// The category every item of the gateway's news shows.
inline constexpr const char* kGatewayNewsCategory = "DOd24ニュース";

// The category name of a feed item's reference code: "1G..." "市況ニュース", "0MM"/"1MM"
// "金融市場", "1EC" "経済", "1EN" "エネルギー", "1FN" "金融", "1FX" "外為", "1PT" "原油",
// "1SB" "穀物", "1SQ" "株式", anything else "金融経済".
std::string NewsFeedCategory(std::string_view refcd);

// True for a feed file name the list may ask the feed for: one plain path component (letters,
// digits, "_", "-" and "."; not starting with "."; at most 128 characters). "../x", "a/b", a
// backslash, a control character or an empty name are refused.
bool IsPlainNewsFileName(std::string_view name);

// A feed ldate as the list shows it: every "-" replaced by "/".
std::string NewsFeedDate(std::string_view ldate);

// True when a feed date (an ldate, or a master index entry's updateDate) can place its item by
// date: it reads as a calendar date (year, month and day as "YYYY-MM-DD", "YYYY/MM/DD" or
// "YYYYMMDD") no later than one year after today (a day count of platform::DaysFromCivil). A date
// that does not read so, or one past that bound, is undated.
bool IsDatedNewsFeedDate(std::string_view date, int64_t today);

// Today in the local time zone, as a day count of platform::DaysFromCivil.
int64_t NewsFeedToday();

// One element of a headline file, its attributes as received.
struct NewsHeadlineElement {
    std::string action;
    std::string ldate;
    std::string ltime;
    std::string refcd;
    std::string headline;
    std::string filenm;
};

class NewsHeadlineMerge {
public:
    // Keeps the elements of one received headline file for the next merge.
    void Add(std::vector<NewsHeadlineElement> elements);
    // The feed items the elements kept since the last merge add, oldest first: key filenm, date
    // and time NewsFeedDate(ldate) + " " + ltime, category refcd, title headline. Afterwards no
    // element is kept. Dates are judged against today (NewsFeedToday, or the day count given).
    std::vector<CNewsInfo> Merge();
    std::vector<CNewsInfo> Merge(int64_t today);

    // The elements kept for the next merge.
    std::size_t PendingCount() const { return m_pending.size(); }
    // The time stamp (NewsFeedDate(ldate) + ltime) of the newest item added; empty before any.
    const std::string& NewestStamp() const { return m_strNewestStamp; }

private:
    std::vector<NewsHeadlineElement> m_pending;
    std::string m_strNewestStamp;
    // The headlines added with the newest stamp.
    std::set<std::string> m_newestHeadlines;
};

#pragma GCC visibility pop
