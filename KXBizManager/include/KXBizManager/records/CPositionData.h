#pragma once
// Open positions and what is built from them: one position (CPositionData), a position as a
// netting unit (CPositionNettingUnit), the positions of one currency pair taken together
// (CPositionSumData), positions owned together with their summaries (PositionSet), the lists
// handed between screens (CLinkPositionInfo, CLinkPositionSumInfo) and a position-netting request
// (CPositionNetting).
// A buySellType of "3" is a buy, every other value a sell.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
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

// Positions owned together with their summaries, one per currency pair: each summary's buy and
// sell lists point at positions of this set. Moving the set keeps every such pointer valid (the
// records stay where they are); it is not copyable, since a copy's summaries would point into
// the original.
struct PositionSet {
    PositionSet() = default;
    PositionSet(PositionSet&&) noexcept = default;
    PositionSet& operator=(PositionSet&&) noexcept = default;
    PositionSet(const PositionSet&) = delete;
    PositionSet& operator=(const PositionSet&) = delete;

    // Frees every position and summary.
    void Clear();
    // The pair's summary, or null.
    const CPositionSumData* FindSum(const std::string& currencyPair) const;

    std::vector<std::unique_ptr<CPositionData>> positions;      // in the gateway's list order
    std::vector<std::unique_ptr<CPositionSumData>> sums;        // in the order pairs first appear
    std::unordered_map<std::string, CPositionSumData*> sumMap;  // pair to its summary in sums
};

// A list of positions handed between screens; owns the positions.
class CLinkPositionInfo {
public:
    // Frees every listed position and empties the list.
    void ClearAll() { positions.clear(); }
    // The listed positions for code that reads them; the list keeps owning them.
    std::vector<CPositionData*> View() const {
        std::vector<CPositionData*> view;
        view.reserve(positions.size());
        for (const auto& position : positions)
            view.push_back(position.get());
        return view;
    }

    std::vector<std::unique_ptr<CPositionData>> positions;
};

// A list of summaries handed between screens; owns the summaries, not their positions.
class CLinkPositionSumInfo {
public:
    // Frees every listed summary (the positions they list stay alive) and empties the list.
    void ClearAll() { positionSums.clear(); }

    std::vector<std::unique_ptr<CPositionSumData>> positionSums;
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
