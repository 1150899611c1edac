/*
 * Base of a pending request: it keeps the request message, the reply handler and the user pointer
 * from construction on, and returns the request by counted reference.
 */
#include "tradeagent-api/AsyncRequestOperation.h"

namespace kxl {

AbstractAsyncRequestOperation::AbstractAsyncRequestOperation(
    const RefCountedPtr<VodavoZeverMessage>& request, AsyncReplyHandler* handler, void* userObject)
    : request_(request), replyHandler_(handler), userObject_(userObject) {}

AbstractAsyncRequestOperation::~AbstractAsyncRequestOperation() = default;

RefCountedPtr<VodavoZeverMessage> AbstractAsyncRequestOperation::getRequest() const {
    return request_;
}

}  // namespace kxl
