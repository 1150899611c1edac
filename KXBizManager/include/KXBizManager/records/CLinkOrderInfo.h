#pragma once
// An order handed between screens: a complete order record followed by the second and third
// legs of a composite order and the positions it closes, which it owns.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <vector>

#include "KXBizManager/records/CCloseCondition.h"
#include "KXBizManager/records/COrderInfo.h"

#pragma GCC visibility push(default)

class CLinkOrderInfo : public COrderInfo {
public:
    CLinkOrderInfo() = default;
    // The block owns its close conditions, so it is not copied as a whole: use DataCopy.
    CLinkOrderInfo(const CLinkOrderInfo&) = delete;
    CLinkOrderInfo& operator=(const CLinkOrderInfo&) = delete;
    ~CLinkOrderInfo() override = default;

    // COrderInfo::Clear on the order part; empties every leg text except trailFlg,
    // expirationType2 and expirationType3; both leg quantities 0; deletes every close condition;
    // linkFlag false.
    void Clear();
    // The same as Clear: close conditions handed to someone else were moved out of the list.
    void ClearItem() { Clear(); }
    // COrderInfo::DataCopy2 on the order part; copies the leg blocks except trailFlg and
    // expirationDatetime3; appends a new copy (version left empty) of each of the source's close
    // conditions to those already held; copies linkFlag.
    void DataCopy(const CLinkOrderInfo& source);

    std::string trailFlg;
    std::string leg2Text1;
    std::string leg2Text2;
    std::string buySellType2;
    std::string leg2Text3;
    std::string orderType2;
    std::string triggerPrice2;
    std::string orderPrice2;
    int32_t orderQty2 = 0;
    std::string expirationDatetime2;
    std::string expirationType2;
    std::string leg3Text1;
    std::string leg3Text2;
    std::string buySellType3;
    std::string leg3Text3;
    std::string orderType3;
    std::string triggerPrice3;
    std::string orderPrice3;
    int32_t orderQty3 = 0;
    std::string expirationDatetime3;
    std::string expirationType3;
    ClosePositionConditionList closeConditions;
    bool linkFlag = false;
};

#pragma GCC visibility pop
