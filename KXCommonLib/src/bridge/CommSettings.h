#pragma once
// The communication stack's settings as the install folder gives them: Config/System.ini
// (environment, logs, server addresses), Config/CommInfo.ini (proxy) and the fixed files of the
// Data folder. Every server address has a built-in default and may be overridden in System.ini's
// "SERVER" section, so a test or demo install points the client at local peers without code
// changes. The certificate check cannot be switched off here.

#include <string>
#include <vector>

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

// Reads the settings under appPath. Missing files and keys give the defaults.
CommSettings ReadCommSettings(const std::string& appPath);

}  // namespace kxbridge
