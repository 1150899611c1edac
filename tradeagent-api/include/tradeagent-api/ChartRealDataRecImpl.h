/*
 * Gives the real-time bar record its concrete storage access: a writer fills it through setters
 * that take text, and readers get back the same text, with no parsing, range check or normalising
 * in the inline accessors. The class declares no data members of its own; the members used here
 * are inherited, so a change to them in the base reaches this class. ChartService.h hands the
 * record to listeners through a counted pointer, so holders share one object and see later setter
 * calls. The accessors take no lock.
 */
#pragma once

#include "tradeagent-api/ChartRealDataRec.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// The real-time bar record that the chart-data service creates. Copies take every named value
// and the field map.
class ChartRealDataRecImpl : public ChartRealDataRec {
public:
    // Has to be spelled out, because declaring the copy and move constructors below suppresses the
    // implicit default constructor.
    ChartRealDataRecImpl() = default;
    ChartRealDataRecImpl(const ChartRealDataRecImpl&) = default;
    // The declared destructor and copy operations would suppress implicit moves, and moving a
    // record would then fall back to copying its strings.
    ChartRealDataRecImpl(ChartRealDataRecImpl&&) = default;
    ChartRealDataRecImpl& operator=(const ChartRealDataRecImpl&) = default;
    ChartRealDataRecImpl& operator=(ChartRealDataRecImpl&&) = default;
    ~ChartRealDataRecImpl() override = default;

    // The text getters return by value, so a result stays unchanged when the record is set again
    // or released, at the cost of a string copy per call.
    std::string getClosePrice() const override { return closePrice_; }
    std::string getCurrVolume() const override { return currVolume_; }
    std::string getDataDate() const override { return dataDate_; }
    std::string getDataTime() const override { return dataTime_; }
    std::string getField(const std::string& name) const override;
    std::string getHighPrice() const override { return highPrice_; }
    std::string getLowPrice() const override { return lowPrice_; }
    std::string getMessageType() const override { return messageType_; }
    std::string getOpenPrice() const override { return openPrice_; }
    std::string getPeriodType() const override { return periodType_; }
    PriceKindEnum getPriceKind() const override { return priceKind_; }
    std::string getSequenceNum() const override { return sequenceNum_; }
    std::string getSymbolCode() const override { return symbolCode_; }
    std::string getVolume() const override { return volume_; }
    std::string getAsk() const override { return ask_; }
    std::string getAskVolume() const override { return askVolume_; }
    std::string getBid() const override { return bid_; }
    std::string getBidVolume() const override { return bidVolume_; }
    bool hasField(const std::string& name) const override;

    // The text setters take their argument by value and move it in: a caller's named string is
    // copied once, a temporary not at all. After setOpenPrice("1.50"), getOpenPrice returns "1.50"
    // with its trailing zero.
    void setSequenceNum(std::string value) override { sequenceNum_ = std::move(value); }
    void setMessageType(std::string value) override { messageType_ = std::move(value); }
    void setSymbolCode(std::string value) override { symbolCode_ = std::move(value); }
    void setPriceKind(PriceKindEnum value) override { priceKind_ = value; }
    void setPeriodType(std::string value) override { periodType_ = std::move(value); }
    void setDataDate(std::string value) override { dataDate_ = std::move(value); }
    void setDataTime(std::string value) override { dataTime_ = std::move(value); }
    void setOpenPrice(std::string value) override { openPrice_ = std::move(value); }
    void setClosePrice(std::string value) override { closePrice_ = std::move(value); }
    void setHighPrice(std::string value) override { highPrice_ = std::move(value); }
    void setLowPrice(std::string value) override { lowPrice_ = std::move(value); }
    void setVolume(std::string value) override { volume_ = std::move(value); }
    void setCurrVolume(std::string value) override { currVolume_ = std::move(value); }
    void setAsk(std::string value) override { ask_ = std::move(value); }
    void setAskVolume(std::string value) override { askVolume_ = std::move(value); }
    void setBid(std::string value) override { bid_ = std::move(value); }
    void setBidVolume(std::string value) override { bidVolume_ = std::move(value); }
    void setField(const std::string& name, std::string value) override;
    // Kept apart from the data date: setDataDate leaves it unchanged, so a writer that needs both
    // must set both.
    std::string getTradeDate() const override { return tradeDate_; }
    void setTradeDate(std::string value) override { tradeDate_ = std::move(value); }
};

}  // namespace kxl

#pragma GCC visibility pop
