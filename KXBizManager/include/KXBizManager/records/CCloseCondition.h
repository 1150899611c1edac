#pragma once
// The positions chosen for a closing order: CClosePositionCondition (carried by a link order)
// and CCloseCondition (carried by the order parameter blocks, with the quantity to close).
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

class CClosePositionCondition {
public:
    // The defaults of every field but version, which keeps its value.
    void Clear();
    // Copies every field but version.
    void DataCopy(const CClosePositionCondition& source);

    std::string contractId;
    std::string contractIdSubNo;
    int32_t conditionValue1 = 0;
    std::string version;
    std::string conditionText4;
    std::string conditionText5;
    int32_t conditionValue2 = 0;
    int32_t conditionLimit1 = -9999;
    int32_t conditionLimit2 = -9999;
    int32_t conditionLimit3 = -9999;
    std::string conditionText6;
    double conditionPrice = 0;
};

class CCloseCondition : public CClosePositionCondition {
public:
    // Sets only closeQty, closeValue2 and closeValue3 to 0.
    void Clear();

    int32_t closeQty = 0;  // lots; sent as "orderAmount" after CalcOrderAmount
    int32_t closeValue2 = 0;
    int32_t closeValue3 = 0;
};

// Lists of close conditions that own their records.
using ClosePositionConditionList = std::vector<std::unique_ptr<CClosePositionCondition>>;
using CloseConditionList = std::vector<std::unique_ptr<CCloseCondition>>;

#pragma GCC visibility pop
