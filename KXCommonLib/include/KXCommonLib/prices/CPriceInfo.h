#pragma once
// The latest price of one product as the business data library keeps it and the screens read it:
// sixteen texts, prices already formatted with the pair's decimals. Header-only, so the library
// and every screen compile the same layout without an export.
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <string>

class CPriceInfo {
public:
    CPriceInfo() = default;
    CPriceInfo(const CPriceInfo&) = default;
    CPriceInfo& operator=(const CPriceInfo&) = default;
    CPriceInfo(CPriceInfo&&) noexcept = default;
    CPriceInfo& operator=(CPriceInfo&&) noexcept = default;
    ~CPriceInfo() = default;

    friend bool operator==(const CPriceInfo&, const CPriceInfo&) = default;

    std::string productId;
    // The master record's pair for productId; for a product the master list does not know, the
    // product id from its sixth character on.
    std::string currencyPair;
    std::string bidStreamingPrice;
    std::string askStreamingPrice;
    std::string bidLimit;
    std::string askLimit;
    std::string priceText7;
    std::string priceText8;
    std::string netChangePreviousDay;  // "-" when the reply gives "" or "-"
    std::string tradePrice;
    std::string openingPrice;
    std::string tradingSessionHighPrice;
    std::string tradingSessionLowPrice;
    std::string tradeVolum;
    std::string settlementPrice;
    std::string priceText16;
};
