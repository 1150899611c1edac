/*
 * Reads a request from shared memory into a private copy and runs the state word by which the
 * writing and the reading process hand it over. The writer fills in the record and payload, then
 * marks them ready; the reader copies and validates them and only then claims them. A writer can
 * withdraw a request until it is claimed. Malformed requests come back with invalidReason set
 * instead of a payload, so the reader can still answer them.
 */
#include <atomic>
#include <cstring>

#include "KXBizManager/addin/AddinChannel.h"

// Gives the size of the fixed first part of the payload, chosen by kind. A result of 0 means a
// known kind without a payload, while nullopt means an unknown kind, so callers must test the
// optional and not the number.
std::optional<std::size_t> RssPayloadPartOneSize(uint32_t kind) {
    switch (kind) {
        case RSS_REQ_REGISTER:
        case RSS_REQ_SETTLE_ALL:
        case RSS_REQ_ACCOUNT:
        case RSS_REQ_MARGIN_MASTER:
        case RSS_REQ_WORKING_ORDERS:
        case RSS_REQ_POSITIONS:
        case RSS_REQ_MARGIN_STATUS:
        case RSS_REQ_RELAY_ORDERS:
        case RSS_REQ_PRODUCT_MASTER:
        case RSS_REQ_ALL_LATEST_PRICES:
            return 0;
        case RSS_REQ_REALTIME:
        case RSS_REQ_LATEST_PRICE:
            return sizeof(RssPairCodeRequest);
        case RSS_REQ_NEW_ORDER:
        case RSS_REQ_QUICK_ORDER:
            return sizeof(tagRSS_ORDER_REQUEST);
        case RSS_REQ_CHANGE_ORDER:
            return sizeof(_tag_ModifyOrderRequest);
        case RSS_REQ_CANCEL_ORDER:
        case RSS_REQ_SETTLE_CANCEL:
            return sizeof(RssCancelListHead);
        case RSS_REQ_ORDER_HISTORY:
            return sizeof(RssOrderHistoryRequest);
        case RSS_REQ_EXECUTIONS:
            return sizeof(RssExecutionHistoryRequest);
        case RSS_REQ_DAILY_BARS:
            return sizeof(RssDailyBarRequest);
        case RSS_REQ_CHART_BARS:
            return sizeof(RssChartRequest);
        case RSS_REQ_ORDER_DETAIL:
            return sizeof(RssOrderDetailRequest);
        case RSS_REQ_CLOSE_DESIGNATION:
            return sizeof(RssCloseDesignationRequest);
        default:
            return std::nullopt;
    }
}

// Accepts digits only, ended by a NUL inside the field: "12" gives 12, while an empty text, "-1"
// or " 3" gives nullopt.
std::optional<uint32_t> ParseRssCancelCount(const RssCancelListHead& head) {
    const void* end = std::memchr(head.count, '\0', sizeof head.count);
    if (end == nullptr) {
        return std::nullopt;  // not terminated within its field
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - head.count);
    if (length == 0) {
        return std::nullopt;
    }
    uint32_t count = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (head.count[i] < '0' || head.count[i] > '9') {
            return std::nullopt;
        }
        count = count * 10 + static_cast<uint32_t>(head.count[i] - '0');
    }
    return count;
}

// The order of the checks matters: the record must fit before its fields are read, and part 1 must
// fit before its row count is read. The payload is copied only after all checks.
RssRequest TakeRssRequest(const platform::SharedMemory& request) {
    RssRequest taken;
    if (request.size() < KX_RSS_PAYLOAD_OFFSET) {
        taken.invalidReason = "the request area of " + std::to_string(request.size()) +
                              " bytes cannot hold a request record";
        return taken;
    }
    std::memcpy(&taken.record, request.data() + KX_RSS_RECORD_OFFSET, sizeof taken.record);
    const unsigned char* payload = request.data() + KX_RSS_PAYLOAD_OFFSET;
    const std::size_t room = request.size() - KX_RSS_PAYLOAD_OFFSET;
    const uint32_t kind = taken.record.kind;

    // The stated length only has to fit the area; how much is copied follows from the kind and the
    // row counts.
    if (taken.record.dataLength > room) {
        taken.invalidReason = "payload length " + std::to_string(taken.record.dataLength) +
                              " exceeds the " + std::to_string(room) + "-byte payload area";
        return taken;
    }
    const std::optional<std::size_t> partOne = RssPayloadPartOneSize(kind);
    if (!partOne) {
        taken.invalidReason = "unknown request kind " + std::to_string(kind);
        return taken;
    }
    if (*partOne > room) {
        taken.invalidReason =
            "the payload area cannot hold the payload of kind " + std::to_string(kind);
        return taken;
    }
    // Part 2: rows whose number part 1 gives, each count checked against the room left.
    std::size_t partTwo = 0;
    if (kind == RSS_REQ_NEW_ORDER || kind == RSS_REQ_QUICK_ORDER) {
        tagRSS_ORDER_REQUEST block;
        std::memcpy(&block, payload, sizeof block);
        // Only a close order has rows behind the block; otherwise closeConditionCount is ignored.
        if (GetRssText(block.isCloseOrder) == "1") {
            const uint64_t rows = block.closeConditionCount;
            // Part 1 is known to fit, so the subtraction cannot wrap, and dividing the room avoids
            // a product that could overflow. With room for 10 whole rows, a count of 11 is
            // refused.
            if (rows > (room - sizeof block) / sizeof(RssCloseConditionRow)) {
                taken.invalidReason =
                    std::to_string(rows) + " close-condition rows exceed the payload area";
                return taken;
            }
            partTwo = static_cast<std::size_t>(rows) * sizeof(RssCloseConditionRow);
        }
    } else if (kind == RSS_REQ_CANCEL_ORDER || kind == RSS_REQ_SETTLE_CANCEL) {
        RssCancelListHead head;
        std::memcpy(&head, payload, sizeof head);
        const std::optional<uint32_t> units = ParseRssCancelCount(head);
        if (!units) {
            taken.invalidReason = "the cancel count is not a number terminated within its field";
            return taken;
        }
        if (*units > (room - sizeof head) / sizeof(_tag_CancelOrderRequestUnit)) {
            taken.invalidReason = std::to_string(*units) + " cancel units exceed the payload area";
            return taken;
        }
        partTwo = *units * sizeof(_tag_CancelOrderRequestUnit);
    }
    taken.payload.assign(payload, payload + *partOne + partTwo);
    return taken;
}

namespace {

// The record's takeState in the area, shared with the other process.
std::atomic_ref<uint32_t> TakeStateOf(unsigned char* area) {
    // atomic_ref needs a suitably aligned object, so takeState must keep its alignment within the
    // mapped area.
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(
        area + KX_RSS_RECORD_OFFSET + offsetof(_tag_Shared_Data_Info, takeState)));
}

}  // namespace

// Returns 0 for an area too small to hold a record, the same value that ClearRssRequestState
// stores.
uint32_t RssRequestState(const platform::SharedMemory& request) {
    if (request.size() < KX_RSS_PAYLOAD_OFFSET) {
        return 0;
    }
    return TakeStateOf(const_cast<unsigned char*>(request.data())).load(std::memory_order_acquire);
}

void MarkRssRequestReady(platform::SharedMemory& request) {
    if (request.size() >= KX_RSS_PAYLOAD_OFFSET) {
        // The release store pairs with the acquire load in ClaimRssRequest, so the record and
        // payload must be written before this call to be visible to the reader.
        TakeStateOf(request.data()).store(kRssRequestReady, std::memory_order_release);
    }
}

std::optional<RssRequest> ClaimRssRequest(platform::SharedMemory& request) {
    if (request.size() < KX_RSS_PAYLOAD_OFFSET) {
        return TakeRssRequest(request);  // invalid: answered as such
    }
    std::atomic_ref<uint32_t> state = TakeStateOf(request.data());
    uint32_t seen = state.load(std::memory_order_acquire);
    switch (seen) {
        case kRssRequestReady: {
            // Copied before it is claimed: once Taken, the writer may write the next record.
            RssRequest taken = TakeRssRequest(request);
            // The exchange succeeds only if the state is still Ready, so of a claim and a
            // withdrawal just one wins; a losing copy is dropped.
            if (!state.compare_exchange_strong(seen, kRssRequestTaken, std::memory_order_acq_rel)) {
                return std::nullopt;  // withdrawn meanwhile
            }
            // The copy was made while the state was still Ready.
            taken.record.takeState = kRssRequestTaken;
            return taken;
        }
        case kRssRequestWithdrawn:
            // The frame of the withdrawn request: read, so the writer may write again.
            state.compare_exchange_strong(seen, kRssRequestTaken, std::memory_order_acq_rel);
            return std::nullopt;
        case kRssRequestTaken:
            return std::nullopt;
        default:
            // A state outside these three is read without a claim and left unchanged.
            return TakeRssRequest(request);
    }
}

// Returns true only when the request was still Ready; once the reader has claimed it, the
// withdrawal fails and the state stays Taken.
bool WithdrawRssRequest(platform::SharedMemory& request) {
    if (request.size() < KX_RSS_PAYLOAD_OFFSET) {
        return false;
    }
    uint32_t expected = kRssRequestReady;
    return TakeStateOf(request.data())
        .compare_exchange_strong(expected, kRssRequestWithdrawn, std::memory_order_acq_rel);
}

void ClearRssRequestState(platform::SharedMemory& request) {
    if (request.size() >= KX_RSS_PAYLOAD_OFFSET) {
        TakeStateOf(request.data()).store(0, std::memory_order_release);
    }
}
