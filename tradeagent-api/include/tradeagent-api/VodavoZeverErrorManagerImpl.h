#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "tradeagent-api/VodavoZeverErrorManager.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// The error manager. Keeps, per error type, a flag word of the components that reported a
// failure (bit 31 is the global component and counts for every component), and the internal
// codes of the alerts on screen. Above verbose 0 it writes its decisions to the console.
// UI thread only.
class VodavoZeverErrorManagerImpl : public VodavoZeverErrorManager {
public:
    VodavoZeverErrorManagerImpl() = default;

    bool isNetworkFailure(const ErrorInfo& error) const override;
    std::string getInternalErrorCode(const ErrorInfo& error) const override;
    bool hasErrorOfType(int type, int component) const override;
    void clearErrorOfType(int type, int component) override;
    void clearErrorForAllComponents(int type) override;
    void setErrorOfType(int type, int component) override;
    int getErrorDomainCode(std::string domain) const override;
    int showError(VodavoZeverErrorShower* shower, const ErrorInfo& error, QWidget* owner) override;
    void notifyErrorAlertDismissed(const ErrorInfo& error) override;

    int getVerbose() const { return verbose_; }
    void setVerbose(int verbose) { verbose_ = verbose; }

private:
    static constexpr int kErrorTypeCount = 8;
    static constexpr uint32_t kGlobalBit = 1u << 31;

    void checkNetworkFailure(const ErrorInfo& error, bool& network, bool& global) const;

    std::array<uint32_t, kErrorTypeCount> flags_{};
    int verbose_ = 0;
    std::set<std::string> shownAlerts_;
};

}  // namespace kxl

#pragma GCC visibility pop
