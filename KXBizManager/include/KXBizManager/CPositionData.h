#pragma once
// Open positions and what is built from them: one position (CPositionData), a position as a
// netting unit (CPositionNettingUnit), the positions of one currency pair taken together
// (CPositionSumData), the lists handed between screens (CLinkPositionInfo,
// CLinkPositionSumInfo) and a position-netting request (CPositionNetting).
// A buySellType of "3" is a buy, every other value a sell.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

class CPositionData {
public:
    virtual ~CPositionData() = default;

    // Texts empty and numbers 0, except conversionPriceDecimalToBaseCurrency and
    // positionSpareText, which keep their values.
    void Clear();
    // Copies every field but positionSpareText.
    void DataCopy(const CPositionData& source);

    std::string cContractId;
    std::string cSubNo;
    std::string executionDateTime;  // reformatted for display
    std::string version;
    std::string productId;
    std::string currencyPair;
    std::string buySellType;
    int32_t noSettledAmount = 0;      // lots
    int32_t possibleOrderAmount = 0;  // lots
    std::string executionPrice;       // formatted
    double executionPriceValue = 0;
    std::string quoteCurrency;  // last three letters of the pair unless "JPY"; else empty
    std::string conversionPriceToBaseCurrency;
    int32_t conversionPriceDecimalToBaseCurrency = 0;
    int64_t baseSpotPl = 0;
    int64_t baseSwapInterest = 0;
    double valuationRate = 0;
    std::string positionSpareText;
};

class CPositionNettingUnit : public CPositionData {
public:
    std::string unitText;
};

class CPositionSumData {
public:
    // currencyPair, quoteCurrency and conversionPriceToBaseCurrency empty; valuationRate and
    // every amount and sum 0; both lists emptied without deleting the positions;
    // conversionPriceDecimalToBaseCurrency keeps its value.
    void Clear();
    // Copies every field but the two lists.
    void DataCopy(const CPositionSumData& source);

    std::string currencyPair;
    double valuationRate = 0;
    std::string quoteCurrency;
    std::string conversionPriceToBaseCurrency;
    int32_t conversionPriceDecimalToBaseCurrency = 0;
    int32_t buyAmount = 0;
    int32_t buyPossibleAmount = 0;
    int64_t buyAmountPriceSum = 0;
    int64_t buySpotPl = 0;
    int64_t buySwapInterest = 0;
    int32_t sellAmount = 0;
    int32_t sellPossibleAmount = 0;
    int64_t sellAmountPriceSum = 0;
    int64_t sellSpotPl = 0;
    int64_t sellSwapInterest = 0;
    int32_t totalAmount = 0;
    int64_t totalSpotPl = 0;
    int64_t totalSwapInterest = 0;
    std::vector<CPositionData*> buyPositions;   // not owned
    std::vector<CPositionData*> sellPositions;  // not owned
};

// A list of positions handed between screens; owns the positions.
class CLinkPositionInfo {
public:
    CLinkPositionInfo() = default;
    CLinkPositionInfo(const CLinkPositionInfo&) = delete;
    CLinkPositionInfo& operator=(const CLinkPositionInfo&) = delete;
    ~CLinkPositionInfo() { ClearAll(); }

    // Deletes every listed position and empties the list.
    void ClearAll();
    // Empties the list without deleting the positions.
    void ClearItem() { positions.clear(); }

    std::vector<CPositionData*> positions;
};

// A list of summaries handed between screens; owns the summaries, not their positions.
class CLinkPositionSumInfo {
public:
    CLinkPositionSumInfo() = default;
    CLinkPositionSumInfo(const CLinkPositionSumInfo&) = delete;
    CLinkPositionSumInfo& operator=(const CLinkPositionSumInfo&) = delete;
    ~CLinkPositionSumInfo() { ClearAll(); }

    // Deletes every listed summary (the positions they list stay alive) and empties the list.
    void ClearAll();
    void ClearItem() { positionSums.clear(); }

    std::vector<CPositionSumData*> positionSums;
};

// A position-netting request; it owns its units.
class CPositionNetting {
public:
    using UnitList = std::vector<std::unique_ptr<CPositionNettingUnit>>;

    CPositionNetting() = default;
    CPositionNetting(const CPositionNetting&) = delete;
    CPositionNetting& operator=(const CPositionNetting&) = delete;
    ~CPositionNetting() = default;

    // Texts empty, totals 0, every unit of both lists deleted and the lists emptied.
    void ClearItem();

    std::string nettingText;
    int32_t buyNettingTotal = 0;   // sum of possibleOrderAmount of the buy units
    int32_t sellNettingTotal = 0;  // the same for the sell units
    std::string nettingText1;
    std::string nettingText2;
    std::string nettingText3;
    std::string nettingText4;
    std::string nettingText5;
    std::string nettingText6;
    std::string nettingText7;
    UnitList buyUnits;
    UnitList sellUnits;
};

#pragma GCC visibility pop
