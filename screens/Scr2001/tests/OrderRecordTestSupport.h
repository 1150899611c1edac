#pragma once
// The order-record tests' stand-ins: error texts that show their code and arguments, and a master
// that knows one product, USD/JPY, installed for each test by OrderRecordTest.

#include <gtest/gtest.h>

#include <string>

#include "KXBizManager/checks/OrderCheckSource.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"

namespace ordertest {

// Error texts that show their code and arguments: "7001(数量)".
class CodeEchoSource : public IOrderCheckSource {
public:
    std::string GetErrorMessage(std::string_view code,
                                std::initializer_list<MessageArg> args) const override {
        std::string text(code);
        const char* separator = "(";
        for (const MessageArg& arg : args) {
            text += separator;
            text += arg.text();
            separator = ",";
        }
        return args.size() ? text + ")" : text;
    }
    bool IsMassOrderUse(int32_t&) const override { return false; }
};

// USD/JPY ("SPOT_USD/JPY"), three price decimals, at most 100 lots an order.
class OneProductMaster : public IMasterDataLookup {
public:
    OneProductMaster() {
        usdjpy_.currencyPair = "USD/JPY";
        usdjpy_.productId = "SPOT_USD/JPY";
        usdjpy_.priceDecimals = 3;
        usdjpy_.maxOrderQtyValue = 100;
    }
    const tagMASTER_INFO* FindCurrencyInfo(const std::string& pair) const override {
        return pair == "USD/JPY" ? &usdjpy_ : nullptr;
    }
    const tagMASTER_INFO* FindProductInfo(const std::string&) const override { return nullptr; }
    std::string CodeToStr(const std::string&, const std::string&) const override { return "-"; }
    const MasterInfoList& UserCurrencyList() const override { return list_; }

private:
    tagMASTER_INFO usdjpy_;
    MasterInfoList list_;
};

// Installs the stand-ins for the checks of the record fillers.
class OrderRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMasterDataLookup(&master_);
        SetOrderCheckSource(&source_);
    }
    void TearDown() override {
        SetOrderCheckSource(nullptr);
        SetMasterDataLookup(nullptr);
    }
    OneProductMaster master_;
    CodeEchoSource source_;
};

}  // namespace ordertest
