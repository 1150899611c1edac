/*
 * Looks up the worker pool and the transfer event window and reports what is absent, without
 * creating either.
 */
#include "gateway/TransferWiring.h"

#include <cstdio>

#include "tradeagent-api/VodavoZeverContainer.h"
#include "transfer/AsyncUrlLoaderImpl.h"

namespace kxl {

bool CheckTransferWiring(const char* service) {
    bool complete = true;
    const VodavoZeverContainer* const container = VodavoZeverContainer::instance();
    // A missing container counts as a missing pool; testing it first avoids a call through null.
    if (container == nullptr || container->getThreadPool() == nullptr) {
        std::fprintf(stderr,
                     "%s: no worker pool in the container: its transfers fail at once (the "
                     "process start-up registers one)\n",
                     service);
        complete = false;
    }
    // Checked even when the pool is missing, so one call can report both gaps.
    if (AsyncUrlLoaderImpl::getUrlLoadingEventWindow() == 0) {
        std::fprintf(stderr,
                     "%s: no transfer event window: the events of its transfers are dropped (the "
                     "gateway agent provides the window; create it first)\n",
                     service);
        complete = false;
    }
    return complete;
}

}  // namespace kxl
