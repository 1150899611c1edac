#pragma once
// The bodies of the live functions FXMARKETINFO(Symbol, Item), FXPRODUCTINFO(Symbol, Item) and
// FXMARGININFO(Item): core CallLiveFunction finds the topic and asks the program for what the
// add-in does not hold, and the calling cell listens to the topic, which the answers and price
// notices publish into (LiveFeed). #N/A, with nothing asked, for an unknown item or symbol;
// #N/A without a connection too, the cell listening on so that the next connection's answers
// reach it.
//
// UI thread only.

#include "app/CVOSRSSApp.h"
#include "platform/sheet/SheetHost.h"

namespace rss {

class ProgramChannel;

// Gives the application object the three bodies (before its open step registers them). App, host
// and program must outlive the host's calls.
void SetLiveBodies(CVOSRSSApp& app, platform::sheet::SheetHost& host, ProgramChannel& program);

}  // namespace rss
