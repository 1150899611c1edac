#pragma once
// The execution history's records and rows: one "executionList" entry of
// reference/GetExecutionList read into a CYakuJyoHistoryInfo, and the texts its grid row shows.
// Codes become texts through the master data's code groups "売買", "新規決済" and "執行条件".
// Plain logic over the master data lookup; UI thread (the lookup's).

#include <array>
#include <string>

#include "KXBizManager/records/CYakuJyoHistoryInfo.h"
#include "tradeagent-api/RecordData.h"

namespace executionhistory {

// The list grid's columns.
inline constexpr int kColumns = 15;
inline constexpr int kColExecutionId = 0;
inline constexpr int kColDatetime = 1;
inline constexpr int kColMethod = 2;  // hidden, never written
inline constexpr int kColFlag = 3;    // the pair's flag, drawn from column 4
inline constexpr int kColPair = 4;
inline constexpr int kColSide = 5;
inline constexpr int kColNewSettle = 6;
inline constexpr int kColAmount = 7;
inline constexpr int kColCondition = 8;
inline constexpr int kColPrice = 9;
inline constexpr int kColContractPrice = 10;
inline constexpr int kColSettleCurrency = 11;
inline constexpr int kColSettlePl = 12;
inline constexpr int kColSwap = 13;
inline constexpr int kColCommission = 14;

// The execution condition shown for a "specialExecutionType" of "5".
inline constexpr const char* kPositionTidyText = "建玉整理";

// One list entry as the screen keeps it (the record's fifteen texts).
CYakuJyoHistoryInfo ReadExecution(const kxl::RecordData& entry);

// The texts of the record's grid row, by column; columns 2 and 3 stay empty.
std::array<std::string, kColumns> ExecutionRowTexts(const CYakuJyoHistoryInfo& record);

}  // namespace executionhistory
