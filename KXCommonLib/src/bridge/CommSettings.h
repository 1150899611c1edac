#pragma once
// The communication stack's settings as the install folder gives them: Config/System.ini
// (environment, logs, server addresses), Config/CommInfo.ini (proxy) and the fixed files of the
// Data folder. Every server address has a built-in default and may be overridden in System.ini's
// "SERVER" section, so a test or demo install points the client at local peers without code
// changes; "DefaultChartRealServer" may carry a port ("host:port") in place of the feed's 443.
// The certificate check cannot be switched off here: every service, the chart service's history
// transfers included, verifies its peers against the install's Data/g-cacert.pem.

#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "tradeagent-api/PropertySet.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverConfig.h"

namespace kxbridge {

struct CommSettings {
    bool testEnvironment = false;  // "TYPE" is a number 0 or 1
    bool chartFromSysenv = false;  // "TYPE" is a number 0: chart servers from "SYSENV"
    std::string proxy;             // "server:port", or empty
    kxl::RefCountedPtr<kxl::VodavoZeverConfig> agent;
    kxl::RefCountedPtr<kxl::PropertySet> news;
    kxl::RefCountedPtr<kxl::PropertySet> chart;
    std::string errorMessageFile;
    // The maintenance pages a gateway redirect may point at (the session then ends).
    std::vector<std::string> maintenanceUrls;
};

// Reads the settings under appPath. Missing files and keys give the defaults. Fails, naming the
// setting, when "DefaultChartRealServer" gives a port that is not a number from 1 to 65535.
platform::Result<CommSettings> ReadCommSettings(const std::string& appPath);

}  // namespace kxbridge
