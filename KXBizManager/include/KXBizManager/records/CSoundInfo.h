#pragma once
// Settings records: the notification sounds (CSoundInfo), the order-quantity buttons
// (COrderQtyButtonInfo), one DDE item (CDDELinkInfo) and one daily bar for the spreadsheet
// add-in (CMarketInfoData).
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <cstdint>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

class CSoundInfo {
public:
    std::string soundFolder;
    bool newOrderSoundUse = false;  // settings key "0"
    std::string newOrderSoundFile;
    bool changeSoundUse = false;  // "5"
    std::string changeSoundFile;
    bool cancelSoundUse = false;  // "4"
    std::string cancelSoundFile;
    bool fillSoundUse = false;  // "2"
    std::string fillSoundFile;
    bool rejectedSoundUse = false;  // "8"
    std::string rejectedSoundFile;
    bool fillCancelSoundUse = false;  // no settings key
    std::string fillCancelSoundFile;
};

class COrderQtyButtonInfo {
public:
    bool plusButtonUse = false;
    bool multiplyButtonUse = false;
    std::vector<int32_t> plusButtonValues;
    std::vector<int32_t> multiplyButtonValues;
};

class CDDELinkInfo {
public:
    std::string displayName;   // column 1
    std::string priceKey;      // column 2: the latest-price field of the value; "0" for none
    std::string ddeItemName;   // column 3
    int32_t itemNumber = 0;    // column 4
    bool initialFlag = false;  // column 5 not "0"
    std::string itemText;      // column 6
    bool enabled = false;      // true once loaded; the user's selection overwrites it
};

class CMarketInfoData {
public:
    std::string date;  // reformatted
    std::string currencyPair;
    std::string openingPrice;
    std::string highPrice;
    std::string lowPrice;
    std::string latestTradePrice;
    std::string settlementPrice;
    std::string swapPoint;
    std::string tradeVolume;
};

#pragma GCC visibility pop
