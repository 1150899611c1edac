#pragma once
// The broker's notices to the registered add-in windows: data-changed notices of the link
// items (posted), price and trade-price records through the real area (sent, each window with a
// time limit), the trading-session notice and the closing notice.
// UI thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string_view>

#include "KXBizManager/addin/AddinNotices.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

class RssNoticeSender {
public:
    // real may be null (another instance owns the area): price notices are then dropped.
    RssNoticeSender(RssNoticeWindows& windows, platform::SharedMemory* real);

    // A link item changed; marginLoaded and positionsLoaded as RssLinkNotices takes them.
    void onLinkData(std::string_view key, bool marginLoaded, bool positionsLoaded);
    // A tick of the price feed; true when a record was published.
    bool onPriceTick(const PriceTick& tick);
    // A notice of the "price" or "tradeprice" topic (its message type), decoded by the feed's
    // rules; others are ignored. True when a record was published.
    bool onPriceNotice(const kxl::VodavoZeverMessage& notice);
    // Status "12" asks every window to read its latest prices again.
    void onTradingSessionStatus(std::string_view status);

private:
    RssNoticeWindows& windows_;
    platform::SharedMemory* real_;
};

#pragma GCC visibility pop
