// Code-table lookups as the order and position lists make them for every row they show: the
// text of a (group, code) pair from the shipped Data/CodeInfo.dat, through
// CodeInfoTable::GetCodeToStr, against one std::unordered_map<std::string, std::string> that
// holds the same entries under a composed key "group\x1fcode" and is asked with keys composed
// before the timing (a bare find: one hash, one compare, no text built). Both sides run the same
// 4096 lookups (a few of them for absent codes) on the same data; after a warm-up the sides run
// interleaved round by round and the medians of the rounds are compared.

#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KXBizManager/master/CodeInfoTable.h"
#include "Rounds.h"

namespace {

struct Workload {
    CodeInfoTable table;
    std::unordered_map<std::string, std::string> flat;
    // The callers name the group with a literal and take the code from a record: views of
    // texts that live elsewhere, as long-lived as the composed keys of the reference.
    std::vector<std::string> codeTexts;
    std::vector<std::pair<std::string_view, std::string_view>> lookups;  // (group, code)
    std::vector<std::string> flatKeys;

    Workload() {
        if (!table.Load(std::string(KX_RESOURCES_DIR) + "/Data/CodeInfo.dat")) {
            std::fprintf(stderr, "cannot read CodeInfo.dat\n");
            std::exit(1);
        }
        // The groups a list row reads, with the codes the gateway sends.
        const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
            {"売買", {"1", "3"}},
            {"新規決済", {"0", "1"}},
            {"執行条件", {"0", "1", "2", "3", "12"}},
            {"注文種別", {"0", "1", "2", "3"}},
            {"注文手法2", {"0", "1", "2", "3", "4", "5", "6", "7"}},
            {"有効期限", {"0", "1", "2", "3"}},
            {"取消理由タイプ", {"1", "2", "3", "4", "5"}},
            {"トレールステータス", {"0", "2"}},
        };
        for (const auto& [group, codes] : rows) {
            const CodeInfoGroup* found = table.FindGroup(group);
            if (found == nullptr) {
                std::fprintf(stderr, "group %s missing\n", group.c_str());
                std::exit(1);
            }
            for (const auto& [code, text] : found->codes)
                flat.emplace(group + '\x1f' + code, text);
        }
        std::mt19937 rng(7);
        for (int i = 0; i < 4096; ++i) {
            const auto& row = rows[rng() % rows.size()];
            std::string code = rng() % 64 == 0 ? "99" : row.second[rng() % row.second.size()];
            codeTexts.push_back(code);
            flatKeys.push_back(row.first + '\x1f' + code);
        }
        codeTexts.shrink_to_fit();
        for (std::size_t i = 0; i < codeTexts.size(); ++i) {
            const std::string_view key = flatKeys[i];
            lookups.emplace_back(key.substr(0, key.find('\x1f')), codeTexts[i]);
        }
    }
};

Workload& workload() {
    static Workload instance;
    return instance;
}

const std::string kMissing = "-";

std::size_t RunOurs(const Workload& w) {
    std::size_t bytes = 0;
    for (const auto& [group, code] : w.lookups)
        bytes += w.table.GetCodeToStr(group, code).size();
    return bytes;
}

std::size_t RunReference(const Workload& w) {
    std::size_t bytes = 0;
    for (const std::string& key : w.flatKeys) {
        auto found = w.flat.find(key);
        bytes += (found == w.flat.end() ? kMissing : found->second).size();
    }
    return bytes;
}

}  // namespace

int main() {
    const Workload& w = workload();
    // Both sides must find the same texts, or the comparison is meaningless; this also warms
    // both tables up.
    for (int pass = 0; pass < 100; ++pass) {
        if (RunOurs(w) != RunReference(w)) {
            std::fprintf(stderr, "GetCodeToStr and the reference disagree\n");
            return 1;
        }
    }
    const auto ours = [&w] { kxbench::Keep(RunOurs(w)); };
    const auto reference = [&w] { kxbench::Keep(RunReference(w)); };
    const int steps = kxbench::StepsFor(0.1, ours);
    kxbench::Rounds rounds("time per " + std::to_string(w.lookups.size()) + " lookups", "us", 1e6);
    rounds.add("GetCodeToStr", kxbench::Timed(steps, ours));
    rounds.add("unordered_map::find", kxbench::Timed(steps, reference));
    rounds.run(9);
    rounds.print();
    const double ratio = rounds.printRatio("GetCodeToStr", "unordered_map::find");
    std::printf("  goal: at most 1.5 -> %s\n", ratio <= 1.5 ? "met" : "NOT met");
    return 0;
}
