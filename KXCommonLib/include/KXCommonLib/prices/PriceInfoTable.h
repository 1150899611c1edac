#pragma once
// The main frame's latest-price table: currency pair to its latest-price record. The frame base
// owns it and its records; the client-agent bridge adds an empty record when a pair is first
// subscribed and empties its price fields when the last subscription ends; forms read it.
// UI thread only.
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <map>
#include <memory>
#include <string>

#include "KXCommonLib/prices/CPriceInfo.h"

using CPriceInfoTable = std::map<std::string, std::unique_ptr<CPriceInfo>>;
