#pragma once
// The latest-price table kept current from the push channel's "price" and "tradeprice" notices.
//
// Only pairs already in the table change: a record is made when a screen subscribes to its pair
// and the notices never add or remove one. Every field is written only when the notice carries
// it. Prices are stored with the pair's decimals (the master data's price format).
//
// "price": bid and ask (thousands separators removed), the mid price once both are non-zero,
// and the bid and ask amounts cut at their last "." with separators removed ("1,000.00" is
// stored as "1000").
// "tradeprice": nothing at all unless the last price is there and non-zero; then the last
// price, the volume (whole part without separators, only when non-zero), the change from the
// previous day, the opening, high and low prices and the previous settlement price (only when
// non-zero).
//
// UI thread only (the master data is read without locks).

#include "KXCommonLib/PriceInfoTable.h"
#include "tradeagent-api/VodavoZeverMessage.h"

// Each returns whether a record of the table was found (and so possibly changed).
bool ApplyPriceNotice(CPriceInfoTable& table, const kxl::VodavoZeverMessage& notice);
bool ApplyTradePriceNotice(CPriceInfoTable& table, const kxl::VodavoZeverMessage& notice);
