#pragma once

#include <map>
#include <string>

#include "tradeagent-api/PriceKindEnum.h"
#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// One bar of a historical chart series as it arrived: every value is kept as its text, numeric
// interpretation is the reader's business. Besides the named values the record has a free
// name-to-text map for further fields; the two are independent of each other.
class ChartHistoricalDataRec : public RefCounted {
public:
    virtual std::string getClosePrice() const = 0;
    virtual std::string getCurrVolume() const = 0;
    virtual std::string getDataDate() const = 0;
    virtual std::string getDataTime() const = 0;
    // The text stored under `name` in the field map; empty when the name is absent.
    virtual std::string getField(const std::string& name) const = 0;
    virtual std::string getHighPrice() const = 0;
    virtual std::string getLowPrice() const = 0;
    virtual std::string getOpenPrice() const = 0;
    virtual std::string getPeriodType() const = 0;
    virtual PriceKindEnum getPriceKind() const = 0;
    virtual std::string getSymbolCode() const = 0;
    virtual std::string getVolume() const = 0;
    virtual std::string getAsk() const = 0;
    virtual std::string getAskVolume() const = 0;
    virtual std::string getBid() const = 0;
    virtual std::string getBidVolume() const = 0;
    virtual std::string getBidAskVolume() const = 0;

    virtual void setSymbolCode(std::string value) = 0;
    virtual void setPriceKind(PriceKindEnum value) = 0;
    virtual void setPeriodType(std::string value) = 0;
    virtual void setDataDate(std::string value) = 0;
    virtual void setDataTime(std::string value) = 0;
    virtual void setOpenPrice(std::string value) = 0;
    virtual void setClosePrice(std::string value) = 0;
    virtual void setHighPrice(std::string value) = 0;
    virtual void setLowPrice(std::string value) = 0;
    virtual void setVolume(std::string value) = 0;
    virtual void setCurrVolume(std::string value) = 0;
    virtual void setAsk(std::string value) = 0;
    virtual void setAskVolume(std::string value) = 0;
    virtual void setBid(std::string value) = 0;
    virtual void setBidVolume(std::string value) = 0;
    virtual void setBidAskVolume(std::string value) = 0;
    // Stores or replaces `value` under `name` in the field map.
    virtual void setField(const std::string& name, std::string value) = 0;
    virtual bool hasField(const std::string& name) const = 0;

protected:
    std::string symbolCode_;
    PriceKindEnum priceKind_ = PRICE_KIND_TRADE;
    std::string periodType_;
    std::string dataDate_;
    std::string dataTime_;
    std::string openPrice_;
    std::string closePrice_;
    std::string highPrice_;
    std::string lowPrice_;
    std::string ask_;
    std::string askVolume_;
    std::string bid_;
    std::string bidVolume_;
    std::string volume_;
    std::string currVolume_;
    std::string bidAskVolume_;
    std::map<std::string, std::string> fields_;
};

}  // namespace kxl

#pragma GCC visibility pop
