#pragma once
// FXREFRESH(): the cell shows "FXREFRESH()", and half a second later the Refresh command runs
// once (the channel window's refresh timer, which the reply handling serves). Nothing happens
// without the program's channel.
//
// UI thread only.

#include "app/CVOSRSSApp.h"

namespace rss {

class ProgramChannel;

// Gives the application object the body (before its open step registers it). App and program
// must outlive the host's calls.
void SetRefreshBody(CVOSRSSApp& app, ProgramChannel& program);

}  // namespace rss
