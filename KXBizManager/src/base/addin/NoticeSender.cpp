/*
 * Forwards link changes, price notices and session changes to the registered windows. Prices are
 * built into a record and published through the real area, so without that area they are dropped,
 * while the other two need only the windows.
 */
#include "KXBizManager/AddinNoticeSender.h"

RssNoticeSender::RssNoticeSender(RssNoticeWindows& windows, platform::SharedMemory* real)
    : windows_(windows), real_(real) {}

void RssNoticeSender::onLinkData(std::string_view key, bool marginLoaded, bool positionsLoaded) {
    for (const uint32_t what : RssLinkNotices(key, marginLoaded, positionsLoaded)) {
        // Posting does not wait for the windows, so the time limit has no effect here.
        windows_.notify(RSS_NOTICE_DATA_CHANGED, what, RssNoticeWindows::Delivery::Post,
                        kRssNoticeSendLimit);
    }
}

bool RssNoticeSender::onPriceNotice(const kxl::VodavoZeverMessage& notice) {
    if (real_ == nullptr) {
        return false;
    }
    const std::string& topic = notice.header().getMessageTypeId();
    RssRealPriceRecord record;
    if (topic == "price") {
        if (!BuildRssPriceRecord(notice, record)) {
            return false;
        }
        // The last argument tells the kinds apart: 1 for quotes, 0 for trades.
        PublishRssRealRecord(real_, windows_, record, 1);
        return true;
    }
    if (topic == "tradeprice") {
        if (!BuildRssTradePriceRecord(notice, record)) {
            return false;
        }
        PublishRssRealRecord(real_, windows_, record, 0);
        return true;
    }
    return false;
}

void RssNoticeSender::onTradingSessionStatus(std::string_view status) {
    if (status == kRssSessionReopened) {
        windows_.notify(RSS_NOTICE_SESSION, RSS_REQ_LATEST_PRICE, RssNoticeWindows::Delivery::Send,
                        kRssNoticeSendLimit);
    }
}
