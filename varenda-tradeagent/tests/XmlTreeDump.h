#pragma once
// Text form of a parsed XML tree, the same as make_news_files.py writes into the *.tree files:
// one line per element in document order, "<depth> <name> <namespace> <qualifiedName>
// <attributes> <text>", each field after the depth as JSON.

#include <string>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/XmlDocument.h"

namespace kxtest {

std::string DumpXmlTree(const kxl::RefCountedPtr<kxl::XmlDocument>& document);

// The folder of the news test files.
std::string NewsDataDir();

// The text of an error's user-info entry (the news parser's and service's details); "(none)"
// when the error has none under the key.
std::string UserInfo(const kxl::ErrorInfo& error, const std::string& key);

}  // namespace kxtest
