#pragma once
// The slippage page's rows and the records its save sends.
//
// Shown products: the master records in master order whose show flag is not empty, except
// "CNY/JPY", "KRW/JPY" and "INR/JPY", at most 30 (15 a grid).
//
// Records of a save: one per grid row whose pair the master data knows, in grid order (left grid,
// then right), with the row's allowance text. The three pairs the page does not show go with
// their stored allowances whenever the master data knows them, so the server never loses them:
// right after the row "PLN/JPY" when it is shown, after the last row otherwise.
//
// Layer: model. Qt-free, built into KXMainSetup-base and tested under the sanitizer build.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/master/MasterInfo.h"

#pragma GCC visibility push(default)

inline constexpr std::size_t kSlippageRowsPerGrid = 15;
inline constexpr std::array<std::string_view, 3> kSlippageHiddenPairs = {"CNY/JPY", "KRW/JPY",
                                                                         "INR/JPY"};

// One record of SubmitRegisterSlippageInfoRequest: ShohinCD and KyoyochiKIN.
struct SlippageRecord {
    std::string pair;
    std::string allowance;
    friend bool operator==(const SlippageRecord&, const SlippageRecord&) = default;
};

// The master record of a pair, null when the master data does not know it.
using SlippageLookup = std::function<const tagMASTER_INFO*(std::string_view pair)>;

std::vector<tagMASTER_INFO*> SlippageShownProducts(const MasterInfoList& all);

// rows: (pair, allowance text) of every grid row in grid order; rows without a pair are skipped.
std::vector<SlippageRecord> SlippageRecords(const std::vector<SlippageRecord>& rows,
                                            const SlippageLookup& lookup);

#pragma GCC visibility pop
