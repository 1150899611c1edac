/*
 * Maps request paths to numeric ids and keeps the same ids in a plain array of their own. A caller
 * turns a path into its id through FindRequestPathId, while REQUEST_TIMER_IDS gives the ids
 * without the paths. Both arrays are constant and sized by kRequestPathCount, so adding or
 * removing a request means changing the path table, the number list in TimerIds and that count
 * together.
 */
#include "KXCommonLib/bridge/RequestPathTable.h"

#include <algorithm>

// Ids are unique but have gaps (1002 is followed by 1011), so an id cannot serve as an index. The
// path's first part does not give the range either: market/ paths have ids in 1012 to 1015 and
// again in 1063 to 1065.
const std::array<REQUEST_PATH_ENTRY, kRequestPathCount> REQUEST_PATH_TABLE = {{
    {"login/GetAgreementInfo", 1001},
    {"login/SetAgreement", 1002},
    {"price/GetLatestPrice", 1011},
    {"market/GetTickList", 1012},
    {"market/GetBarDataList", 1013},
    {"market/GetAllBarDataList", 1014},
    {"market/GetExBarDataList", 1015},
    {"order/neworder/NewOrderStreaming", 1021},
    {"order/neworder/NewOrderSingle", 1022},
    {"order/neworder/NewOrderOco", 1023},
    {"order/neworder/NewOrderIfd", 1024},
    {"order/neworder/NewOrderIfdOco", 1025},
    {"order/neworder/GetRelayOrderList", 1026},
    {"order/neworder/NewRelayOrderSingle", 1027},
    {"order/neworder/NewRelayOrderOco", 1028},
    {"order/close/CloseOrderStreaming", 1029},
    {"order/close/CloseOrderSingle", 1030},
    {"order/close/CloseOrderOco", 1031},
    {"order/close/ContractNettingOrder", 1032},
    {"order/DoAllSettlementOrder", 1033},
    {"order/change/ChangeOrder", 1034},
    {"order/cancel/CancelOrder", 1035},
    {"asset/GetWithdrawalLimit", 1041},
    {"asset/GetWithdrawalList", 1042},
    {"asset/CancelFxEWithdrawal", 1043},
    {"asset/RequestFxEWithdrawal", 1044},
    {"asset/GetCashBalanceInfoList", 1045},
    {"asset/GetCashSummaryList", 1046},
    {"reference/GetAccountMargin", 1051},
    {"reference/GetDailyMarginListWithAccountInfo", 1052},
    {"reference/GetOrderList", 1053},
    {"reference/GetOrderStateHistory", 1054},
    {"reference/GetExecutionList", 1055},
    {"reference/GetOpenContractList", 1056},
    {"reference/GetPositionNetInfoList", 1057},
    {"reference/GetFxECommMasterInfo", 1058},
    {"reference/CheckExceptCommRankUp", 1059},
    {"reference/GetFxEAcctCommGrpHistList", 1060},
    {"news/GetNx24NewsList", 1061},
    {"news/GetNx24NewsByNewsId", 1062},
    {"market/GetDailyBarDataList", 1063},
    {"market/GetFxEMarginProductMasterList", 1064},
    {"market/GetProdOpeCalendarListWithSwapAmount", 1065},
    {"account/GetAccountInfo", 1071},
    {"account/UpdateAccount", 1072},
    {"account/ChangePassword", 1073},
    {"account/GetTriggerMailPriceInfoList", 1074},
    {"account/SaveOrUpdateTriggerMailPrice", 1075},
    {"account/GetCustomerMailEventList", 1076},
    {"account/UpdateCustomerMailEvent", 1077},
    {"account/SetTargetContract", 1078},
    {"account/GetLeverageCourseList", 1079},
    {"account/SetLeverageCourse", 1080},
    {"account/GetLosscutAlertBaseList", 1081},
    {"account/SetLosscutAlertBase", 1082},
    {"info/GetCustInformationForAccountId", 1091},
    {"info/GetCustInformation", 1092},
    {"info/GetComInfoMessage", 1093},
    {"util/GetCurrentFrontDate", 1094},
    {"util/GetBeginningBusinessDateOfMonth", 1095},
    {"util/GetPreviousOrNextFrontDate", 1096},
    {"util/GetFrontDateList", 1097},
    {"util/GetAllProductList", 1098},
}};

namespace {

// The numbers are written out here and not read from REQUEST_PATH_TABLE, so nothing in this
// function notices when the two lists differ. The loop reads kRequestPathCount numbers, so the
// list must hold at least that many.
constexpr std::array<int32_t, kRequestPathCount> TimerIds() {
    std::array<int32_t, kRequestPathCount> ids{};
    const int32_t table[] = {1001, 1002, 1011, 1012, 1013, 1014, 1015, 1021, 1022, 1023, 1024,
                             1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035,
                             1041, 1042, 1043, 1044, 1045, 1046, 1051, 1052, 1053, 1054, 1055,
                             1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1071,
                             1072, 1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080, 1081, 1082,
                             1091, 1092, 1093, 1094, 1095, 1096, 1097, 1098};
    for (std::size_t i = 0; i < kRequestPathCount; ++i)
        ids[i] = table[i];
    return ids;
}

}  // namespace

// Runs in the same order as REQUEST_PATH_TABLE: index 2 is 1011 here and price/GetLatestPrice
// there.
const std::array<int32_t, kRequestPathCount> REQUEST_TIMER_IDS = TimerIds();

// Scans the table from the start for an exact, case-sensitive match, so "login/SetAgreement" gives
// 1002. An unknown or empty path gives 0, which no entry uses as its id.
int32_t FindRequestPathId(std::string_view path) {
    const auto it = std::find_if(REQUEST_PATH_TABLE.begin(), REQUEST_PATH_TABLE.end(),
                                 [&](const REQUEST_PATH_ENTRY& e) { return e.path == path; });
    return it == REQUEST_PATH_TABLE.end() ? 0 : it->id;
}
