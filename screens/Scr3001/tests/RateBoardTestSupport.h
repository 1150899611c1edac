#pragma once
// What the rate board tests share: a product master, a board whose requests are recorded
// instead of sent, latest-price replies and price notices.

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "Scr3001Form.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace boardtest {

using Message = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

// A board whose latest-price requests are kept for the test to answer.
class TestBoard : public Scr3001Form {
public:
    kxl::RefCountedPtr<kxl::AsyncRequestOperation> asyncRequest(const Message& message,
                                                                kxl::AsyncReplyHandler*, void*,
                                                                bool) override {
        requests.push_back(message);
        return nullptr;
    }
    // The product ids of request i.
    std::vector<std::string> RequestedIds(std::size_t i) const {
        std::vector<std::string> ids;
        const auto list = requests.at(i)->getFieldValue("productIdList");
        for (int32_t k = 0; k < list->asList().getCount(); ++k) {
            ids.push_back(
                list->asList().getElement(k)->asRecord().getFieldValue("productId")->asString());
        }
        return ids;
    }
    std::vector<Message> requests;
};

// Products "SPOT_<pair>" with three decimals for yen pairs and five otherwise.
inline void AddProducts(kxtest::FakeMasterData& master, const std::vector<std::string>& pairs) {
    for (const std::string& pair : pairs) {
        master.Add(pair, pair.find("JPY") != std::string::npos ? 3 : 5, 10000);
    }
}

struct Price {
    std::string pair;
    std::string bid;
    std::string ask;
};

// An OK latest-price reply with bid, ask, amounts and the day's values of each pair.
inline Message LatestPriceReply(const std::vector<Price>& prices) {
    kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageTypeId("price/GetLatestPrice");
    reply->header().setFieldValue("status", std::string("OK"));
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("priceList"));
    for (const Price& p : prices) {
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        record->setFieldValue("productId", "SPOT_" + p.pair);
        record->setFieldValue("bidStreamingPrice", p.bid);
        record->setFieldValue("askStreamingPrice", p.ask);
        record->setFieldValue("bidLimit", std::string("1000000"));
        record->setFieldValue("askLimit", std::string("2000000"));
        record->setFieldValue("netChangePreviousDay", std::string("0.25"));
        record->setFieldValue("tradePrice", p.bid);
        record->setFieldValue("openingPrice", p.bid);
        record->setFieldValue("tradingSessionHighPrice", p.ask);
        record->setFieldValue("tradingSessionLowPrice", p.bid);
        record->setFieldValue("tradeVolum", std::string("1234"));
        record->setFieldValue("settlementPrice", p.bid);
        list->addElement(record.get());
    }
    reply->setFieldValue("priceList", list);
    return Message(reply.get());
}

// A "price" notice of the pair.
inline Message PriceNotice(const std::string& pair, const std::string& bid,
                           const std::string& ask) {
    kxl::RefCountedPtr<kxl::MappedMessage> notice(new kxl::MappedMessage());
    notice->header().setMessageTypeId("price");
    notice->setFieldValue("symbolCode", pair);
    notice->setFieldValue("bidPrice", bid);
    notice->setFieldValue("askPrice", ask);
    notice->setFieldValue("bidAmount", std::string("1,500,000.00"));
    notice->setFieldValue("askAmount", std::string("2500000"));
    return Message(notice.get());
}

// A board in a host window, with its controls, initial update and screen data from ini.
struct BoardFixture {
    explicit BoardFixture(const std::string& screenData = {}) {
        kxtest::TestApp();
        // Themes, fonts and pictures from the shipped resources.
        platform::SetAppPathForTesting(KX_RESOURCES_DIR);
        host.resize(1200, 900);
        board = new TestBoard();
        board->CreateForm(&host);
        board->OnInitialUpdate();
        iniPath = dir.file("Scr3001.ini");
        if (!screenData.empty()) {
            FILE* f = std::fopen(iniPath.c_str(), "w");
            std::fputs(screenData.c_str(), f);
            std::fclose(f);
        }
    }
    ~BoardFixture() {
        board->OnDestroy();
        delete board;
    }
    void Load() { board->LoadScreenData(iniPath, "DATA"); }

    platform::QtMessagePump pump;  // window timers and posted messages
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner boxRunner{boxes};
    kxtest::TempDir dir;
    std::string iniPath;
    QWidget host;
    TestBoard* board = nullptr;
};

}  // namespace boardtest
