/*
 * Passes events of the main program on to the add-in windows. Link data and session changes become
 * plain notices, while price ticks are built into a record and published through the shared area.
 * Windows and area are held by reference and pointer and must outlive the sender.
 */
#include "KXBizManager/addin/AddinNoticeSender.h"

#include <optional>

RssNoticeSender::RssNoticeSender(RssNoticeWindows& windows, platform::SharedMemory* real)
    : windows_(windows), real_(real) {}

void RssNoticeSender::onLinkData(std::string_view key, bool marginLoaded, bool positionsLoaded) {
    for (const uint32_t what : RssLinkNotices(key, marginLoaded, positionsLoaded)) {
        windows_.notify(RSS_NOTICE_DATA_CHANGED, what, RssNoticeWindows::Delivery::Post,
                        kRssNoticeSendLimit);
    }
}

// True means that the record was built and handed on, not that a window has received it.
bool RssNoticeSender::onPriceTick(const PriceTick& tick) {
    if (real_ == nullptr) {
        return false;
    }
    RssRealPriceRecord record;
    const bool quote = tick.topic == PriceTopic::Quote;
    if (!(quote ? BuildRssPriceRecord(tick, record) : BuildRssTradePriceRecord(tick, record))) {
        return false;
    }
    // The kind sent along tells the records apart: 1 for a quote, 0 for a trade.
    PublishRssRealRecord(real_, windows_, record, quote ? 1 : 0);
    return true;
}

bool RssNoticeSender::onPriceNotice(const kxl::VodavoZeverMessage& notice) {
    if (real_ == nullptr) {
        return false;
    }
    const std::optional<PriceTick> tick = DecodePriceNotice(notice);
    return tick && onPriceTick(*tick);
}

void RssNoticeSender::onTradingSessionStatus(std::string_view status) {
    if (status == kRssSessionReopened) {
        windows_.notify(RSS_NOTICE_SESSION, RSS_REQ_LATEST_PRICE, RssNoticeWindows::Delivery::Send,
                        kRssNoticeSendLimit);
    }
}
