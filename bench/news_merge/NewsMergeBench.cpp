// A day of the news feed's refreshes: 160 headline files of 500 elements each, merged into the
// news list one file at a time as the list does after each refresh (NewsHeadlineMerge: keep the
// file's elements, merge, append the new items), against a plain merge doing the same work
// with the same input and output: file by file, a hash set of the keys shown skips repeats and
// deletions, the file's new "add" elements are stable-sorted by date and time and appended as
// list items (both lists checked equal). Each refresh file lists the 500 newest headlines of the
// moment, newest first as the feed writes them, 100 of them new since the refresh before, with
// one "del" in fifty. Both sides get their files ready before the clock starts (the list builds
// them from the parsed documents anyway). Goal: ratio <= 1.5.

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "KXBizManager/news/NewsFeedMerge.h"
#include "Rounds.h"

namespace {

constexpr int kFiles = 160;
constexpr int kPerFile = 500;
constexpr int kNewPerRefresh = 100;

// Headline n of the day: one every 2 seconds from 06:00:00; every seventh shares its
// predecessor's time.
NewsHeadlineElement Headline(int n) {
    const int second = 6 * 3600 + 2 * (n - (n % 7 == 6 ? 1 : 0));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60,
                  second % 60);
    char file[32];
    std::snprintf(file, sizeof file, "N20261215%06d.xml", n);
    return {n % 50 == 49 ? "del" : "add",
            "2026-12-15",
            time,
            n % 3 == 0 ? "1FX0001" : "1GA0102",
            "東京外為市場、ドル円は小幅高 その" + std::to_string(n),
            file};
}

std::vector<std::vector<NewsHeadlineElement>> DayOfFiles() {
    std::vector<std::vector<NewsHeadlineElement>> files;
    for (int f = 0; f < kFiles; ++f) {
        std::vector<NewsHeadlineElement> file;
        const int newest = f * kNewPerRefresh + kPerFile - 1;
        for (int n = newest; n > newest - kPerFile; --n)
            file.push_back(Headline(n));
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace

int main() {
    const std::vector<std::vector<NewsHeadlineElement>> day = DayOfFiles();

    // The merge must add each "add" headline once, oldest first.
    {
        NewsHeadlineMerge merge;
        std::vector<CNewsInfo> list;
        for (const auto& file : day) {
            merge.Add(file);
            for (CNewsInfo& item : merge.Merge())
                list.push_back(std::move(item));
        }
        const int total = (kFiles - 1) * kNewPerRefresh + kPerFile;
        const int expected = total - total / 50;
        if (static_cast<int>(list.size()) != expected || merge.PendingCount() != 0 ||
            !std::is_sorted(list.begin(), list.end(), [](const CNewsInfo& a, const CNewsInfo& b) {
                return a.dateTime < b.dateTime;
            })) {
            std::fprintf(stderr, "the merge added %zu items, %d expected\n", list.size(), expected);
            return 1;
        }
    }

    // The reference: the same files, one at a time, to the same list, done plainly: the keys of
    // the items shown in a hash set, each file's "add" elements not shown yet (deletions and
    // repeats skipped) stable-sorted by date and time and appended as list items.
    const auto plainMerge = [](std::vector<std::vector<NewsHeadlineElement>> files) {
        std::unordered_set<std::string> shown;
        std::vector<CNewsInfo> list;
        std::vector<NewsHeadlineElement*> fresh;
        for (auto& file : files) {
            fresh.clear();
            for (NewsHeadlineElement& element : file) {
                if (element.action == "add" && shown.insert(element.filenm).second)
                    fresh.push_back(&element);
            }
            std::stable_sort(fresh.begin(), fresh.end(), [](const auto* a, const auto* b) {
                const int date = a->ldate.compare(b->ldate);
                return date != 0 ? date < 0 : a->ltime < b->ltime;
            });
            for (NewsHeadlineElement* element : fresh) {
                CNewsInfo item;
                std::string date = element->ldate;
                std::replace(date.begin(), date.end(), '-', '/');
                item.key = std::move(element->filenm);
                item.dateTime = std::move(date.append(" ").append(element->ltime));
                item.category = std::move(element->refcd);
                item.title = std::move(element->headline);
                list.push_back(std::move(item));
            }
        }
        return list;
    };
    // Both make the same list.
    {
        NewsHeadlineMerge merge;
        std::vector<CNewsInfo> list;
        for (const auto& file : day) {
            merge.Add(file);
            for (CNewsInfo& item : merge.Merge())
                list.push_back(std::move(item));
        }
        const std::vector<CNewsInfo> plain = plainMerge(day);
        bool same = plain.size() == list.size();
        for (size_t i = 0; same && i < list.size(); ++i) {
            same = plain[i].key == list[i].key && plain[i].dateTime == list[i].dateTime &&
                   plain[i].category == list[i].category && plain[i].title == list[i].title;
        }
        if (!same) {
            std::fprintf(stderr, "the merge and the reference make different lists\n");
            return 1;
        }
    }

    kxbench::Rounds rounds("a day of 160 headline files of 500", "ms", 1e3);
    rounds.add("merge file by file", [&] {
        std::vector<std::vector<NewsHeadlineElement>> files = day;
        NewsHeadlineMerge merge;
        std::vector<CNewsInfo> list;
        const auto start = std::chrono::steady_clock::now();
        for (auto& file : files) {
            merge.Add(std::move(file));
            std::vector<CNewsInfo> added = merge.Merge();
            list.insert(list.end(), std::make_move_iterator(added.begin()),
                        std::make_move_iterator(added.end()));
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        kxbench::Keep(list.size());
        return took;
    });
    rounds.add("plain de-duplicating merge", [&] {
        std::vector<std::vector<NewsHeadlineElement>> files = day;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<CNewsInfo> list = plainMerge(std::move(files));
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        kxbench::Keep(list.size());
        return took;
    });
    rounds.run(9, 2);
    rounds.print();
    const double ratio = rounds.printRatio("merge file by file", "plain de-duplicating merge");
    std::printf("  goal: at most 1.5 -> %s\n", ratio <= 1.5 ? "met" : "NOT met");
    return 0;
}
