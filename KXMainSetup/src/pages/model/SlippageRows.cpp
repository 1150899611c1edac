/*
 * Chooses the products the slippage grids show and builds the records to save from their rows.
 * Pairs in kSlippageHiddenPairs are kept out of the grids but still go into the saved records with
 * their master allowance.
 */
#include "KXMainSetup/pages/SlippageRows.h"

#include <algorithm>

namespace {

constexpr std::string_view kHiddenPairsAfter = "PLN/JPY";

bool IsSlippageHiddenPair(std::string_view pair) {
    return std::find(kSlippageHiddenPairs.begin(), kSlippageHiddenPairs.end(), pair) !=
           kSlippageHiddenPairs.end();
}

}  // namespace

std::vector<tagMASTER_INFO*> SlippageShownProducts(const MasterInfoList& all) {
    std::vector<tagMASTER_INFO*> shown;
    for (tagMASTER_INFO* info : all) {
        // Two grids share the list, so it ends once both are full.
        if (shown.size() == 2 * kSlippageRowsPerGrid)
            break;
        if (info == nullptr || info->showFlag.empty() || IsSlippageHiddenPair(info->currencyPair))
            continue;
        shown.push_back(info);
    }
    return shown;
}

std::vector<SlippageRecord> SlippageRecords(const std::vector<SlippageRecord>& rows,
                                            const SlippageLookup& lookup) {
    std::vector<SlippageRecord> hidden;
    // A hidden pair that the lookup doesn't know is dropped.
    for (std::string_view pair : kSlippageHiddenPairs)
        if (const tagMASTER_INFO* info = lookup(pair))
            hidden.push_back({std::string(pair), info->slippageAllowance});

    std::vector<SlippageRecord> records;
    bool hiddenSent = false;
    for (const SlippageRecord& row : rows) {
        if (row.pair.empty() || lookup(row.pair) == nullptr)
            continue;
        records.push_back(row);
        // The hidden pairs follow the first PLN/JPY row; the flag keeps a repeated row from adding
        // them twice.
        if (row.pair == kHiddenPairsAfter && !hiddenSent) {
            records.insert(records.end(), hidden.begin(), hidden.end());
            hiddenSent = true;
        }
    }
    // Without a PLN/JPY row the hidden pairs go at the end, so they are not lost.
    if (!hiddenSent)
        records.insert(records.end(), hidden.begin(), hidden.end());
    return records;
}
