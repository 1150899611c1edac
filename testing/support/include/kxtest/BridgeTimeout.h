#pragma once
// The request time-out of the bridge's gateway agent, shortened for tests of replies that come
// too late: the agent counts its time-outs in units (60 for a request), a second each unless set.

#include <chrono>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"

namespace kxtest {

// Makes the bridge's agent count its time-outs in `unit` (40 ms: a request gives up after
// 2.4 s). False when the bridge has no gateway agent; nothing changes then. UI thread only.
inline bool SetBridgeTimeoutUnit(std::chrono::milliseconds unit) {
    struct AgentOfTheBridge : CVodavoZeverWnd {
        using CVodavoZeverWnd::Agent;
    };
    auto* agent = dynamic_cast<kxl::CommonGwVodavoZever*>(AgentOfTheBridge::Agent());
    if (agent == nullptr)
        return false;
    agent->setTimeoutUnit(unit);
    return true;
}

}  // namespace kxtest
