#pragma once
// The process-wide pieces every transfer of the agent and the services stands on: the worker
// pool registered in the container (VodavoZeverContainer::getThreadPool), on which transfers run,
// and the transfer event window (the agent's hidden window), to which their events are posted.
// Without the pool a transfer fails at once; without the window its events are dropped and the
// request never ends. AgentStack sets both up before any service.

namespace kxl {

// Checks both pieces for `service`, the name of the caller. For each piece that is missing,
// writes one line to standard error that names the service and the piece. True when both are in
// place. Any thread.
bool CheckTransferWiring(const char* service);

}  // namespace kxl
