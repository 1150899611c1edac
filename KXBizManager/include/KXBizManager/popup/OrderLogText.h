#pragma once
// The one-line texts that report an accepted or a refused order, for the order-message pop-up
// and its daily log.
//
// Arguments, in order: (1) a word that follows the order kind ("注文変更" for an order change
// replaces the kind), (2) the leading text of the line, (3) the buy/sell code, named through the
// code group "売買" of the master data ("-" when unknown), (4) the composite type, (5) the order
// type code, (6) the close flag ("1" adds "決済"), (7) the order number.
// Composite type 0: the order type's name; 1: "IfDone" (no side); 3: "OCO"; 5: "IfDoneOCO"
// (no side); any other: no kind. Any input is accepted.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>

#pragma GCC visibility push(default)

// "<leading> <side> <kind>を受付しました。[注文番号] <number>"
std::string MakeLogMsg(std::string word, std::string leading, std::string buySellType,
                       std::string compositeType, std::string orderType, std::string closeFlag,
                       std::string orderId);
// "<leading> <side> <kind>の受付にエラーが発生しました。[注文番号] <number>", without the
// number part when the order number is empty.
std::string MakeErrLogMsg(std::string word, std::string leading, std::string buySellType,
                          std::string compositeType, std::string orderType, std::string closeFlag,
                          std::string orderId);

#pragma GCC visibility pop
