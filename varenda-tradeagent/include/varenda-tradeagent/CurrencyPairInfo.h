#pragma once

#include <string>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// One row of the chart product table: a currency pair as the system names it and the feed's two
// request codes for it (price kind 0 and price kind 1).
class CurrencyPairInfo {
public:
    CurrencyPairInfo() = default;
    CurrencyPairInfo(std::string symbolCode, std::string requestCode0, std::string requestCode1)
        : symbolCode_(std::move(symbolCode)),
          requestCode0_(std::move(requestCode0)),
          requestCode1_(std::move(requestCode1)) {}
    CurrencyPairInfo(const CurrencyPairInfo&) = default;
    CurrencyPairInfo& operator=(const CurrencyPairInfo&) = default;
    virtual ~CurrencyPairInfo() = default;

    const std::string& getSymbolCode() const { return symbolCode_; }
    const std::string& getRequestCode0() const { return requestCode0_; }
    const std::string& getRequestCode1() const { return requestCode1_; }
    void setSymbolCode(std::string value) { symbolCode_ = std::move(value); }
    void setRequestCode0(std::string value) { requestCode0_ = std::move(value); }
    void setRequestCode1(std::string value) { requestCode1_ = std::move(value); }

private:
    std::string symbolCode_;
    std::string requestCode0_;
    std::string requestCode1_;
};

}  // namespace kxl

#pragma GCC visibility pop
