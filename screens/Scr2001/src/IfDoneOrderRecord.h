#pragma once
// The If-Done order as the If-Done form writes and checks it, apart from the controls so it can
// be tested without a screen.
//
// The If leg is a new order, the Done leg settles it on the opposite side; one quantity for
// both. Conditions: 0 指値 ("0"), 1 トリガ ("1"), 2 トリガ(指値) ("12"); expiry 0 当日 .. 3
// 日時指定 ("0".."3").

#include <array>
#include <cstdint>
#include <string>

#include "KXBizManager/records/CLinkRegisterOrderInfo.h"

struct IfDoneLegInput {
    int32_t side = -1;  // 0 buy, 1 sell, -1 none
    int32_t condition = -1;
    std::string trigger;
    std::string price;
    int32_t expiry = -1;
    std::string date;  // YYYYMMDD, used for 日時指定
    std::string time;  // HHMM, used for 日時指定
};

struct IfDoneInput {
    std::string product;
    std::array<IfDoneLegInput, 2> legs;  // If, Done
    std::string quantity;
    bool autoNetting = false;
};

// The execution condition code of a condition button index; empty for -1.
std::string IfDoneConditionCode(int32_t condition);

// Clears the record and writes the If-Done order (order kind "1").
void FillIfDoneRecord(const IfDoneInput& input, CLinkRegisterOrderInfo& record);

// The rows of the If-Done label grid that the checks mark.
enum IfDoneCheckRow : int32_t {
    kIfdCheckSide = 0,
    kIfdCheckNewSettle,
    kIfdCheckCondition,
    kIfdCheckTrigger,
    kIfdCheckPrice,
    kIfdCheckQuantity,
    kIfdCheckExpiry,
    kIfdCheckRowCount
};

struct IfDoneCheckResult {
    std::string text;                                // every failing check's message, in order
    std::array<int32_t, kIfdCheckRowCount> stars{};  // failing legs per row
};

// Runs every check of the If-Done form over the record; mid: the screen's mid price (the
// reference of the price-limit check).
IfDoneCheckResult CheckIfDoneRecord(const CLinkRegisterOrderInfo& record, const std::string& mid,
                                    bool autoNetting);
