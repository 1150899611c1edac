// A day of the news feed's refreshes: 160 headline files of 500 elements each, merged into the
// news list one file at a time as the list does after each refresh (NewsHeadlineMerge: keep the
// file's elements, merge, append the new items), against one std::stable_sort of the same
// 80,000 keys (date, then time) at once. Each refresh file lists the 500 newest headlines of the
// moment, newest first as the feed writes them, 100 of them new since the refresh before, with
// one "del" in fifty. Both sides get their input ready before the clock starts: the merge its
// files (the list builds them from the parsed documents anyway), the sort its keys.
// Goal: ratio <= 1.5.

#include <algorithm>
#include <cstdio>
#include <string>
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

struct Key {
    const std::string* date;
    const std::string* time;
};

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

    std::vector<Key> allKeys;
    for (const auto& file : day) {
        for (const NewsHeadlineElement& element : file)
            allKeys.push_back({&element.ldate, &element.ltime});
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
    rounds.add("one stable_sort", [&] {
        std::vector<Key> keys = allKeys;
        const auto start = std::chrono::steady_clock::now();
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            const int date = a.date->compare(*b.date);
            return date != 0 ? date < 0 : *a.time < *b.time;
        });
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        kxbench::Keep(keys.front().date);
        return took;
    });
    rounds.run(9, 2);
    rounds.print();
    const double ratio = rounds.printRatio("merge file by file", "one stable_sort");
    std::printf("  goal: at most 1.5 -> %s\n", ratio <= 1.5 ? "met" : "NOT met");
    return 0;
}
