/*
 * Keeps the requests that wait for an answer, each under its own token with the rows gathered for
 * it, and writes the common kinds of reply. Whoever answers a request takes it out of the store
 * first or right after, which is what limits it to one answer. The reply writers put the head into
 * the area and then the data behind it, but do not tell the window; that is left to the caller.
 */
#include <cstring>

#include "KXBizManager/addin/AddinDispatch.h"

bool RssPendingRequest::appendRow(const void* row, std::size_t size) {
    // The first row fixes the row size unless it was set before, and rows of another size are
    // refused because the buffer is later cut by that one size. A refusal leaves the buffer
    // unchanged.
    if (size == 0 || (rowSize != 0 && size != rowSize) || rowCount() >= KX_RSS_MAX_ROWS) {
        return false;
    }
    rowSize = size;
    const auto* bytes = static_cast<const unsigned char*>(row);
    rows.insert(rows.end(), bytes, bytes + size);
    return true;
}

uint64_t RssPendingRequests::add(RssRequest request, std::string path) {
    // Tokens count upwards and are not handed out again, so a late reply cannot match a newer
    // request.
    const uint64_t token = nextToken_++;
    RssPendingRequest& pending = pending_[token];
    pending.token = token;
    pending.request = std::move(request);
    pending.path = std::move(path);
    return token;
}

std::size_t RssPendingRequests::countFor(platform::ProcessWindowHandle window) const {
    std::size_t count = 0;
    for (const auto& [token, pending] : pending_) {
        count += pending.request.replyWindow() == window ? 1 : 0;
    }
    return count;
}

// The pointer is into the store and must not be used after the entry is taken.
RssPendingRequest* RssPendingRequests::find(uint64_t token) {
    const auto found = pending_.find(token);
    return found == pending_.end() ? nullptr : &found->second;
}

std::optional<RssPendingRequest> RssPendingRequests::take(uint64_t token) {
    const auto found = pending_.find(token);
    if (found == pending_.end()) {
        return std::nullopt;
    }
    // Moved out before the erase destroys the entry. The caller then owns the request with its
    // rows, and a second take of the token gives nothing.
    RssPendingRequest taken = std::move(found->second);
    pending_.erase(found);
    return taken;
}

std::vector<RssPendingRequest> RssPendingRequests::takeAll() {
    std::vector<RssPendingRequest> all;
    all.reserve(pending_.size());
    for (auto& entry : pending_) {
        all.push_back(std::move(entry.second));
    }
    pending_.clear();
    return all;
}

_tag_Response_Data_Info MakeRssHead(std::string_view status, std::string_view errorCode,
                                    std::string_view errorMessage) {
    _tag_Response_Data_Info head{};
    PutRssText(head.status, status);
    PutRssText(head.errorCode, errorCode);
    PutRssText(head.errorMessage, errorMessage);
    return head;
}

void WriteRssErrorReply(RssReplyArea& area, std::string_view errorCode,
                        std::string_view errorMessage) {
    area.writeHead("NG", errorCode, errorMessage);
    // Clear what an earlier reply left behind the head (an order number or a list count), so
    // no reader takes it for this reply's.
    const char cleared[KX_RSS_ORDER_NUMBER_WIDTH] = {};
    area.write(KX_RSS_REPLY_DATA_OFFSET, cleared, sizeof cleared);
}

void WriteRssOrderReply(RssReplyArea& area, const _tag_Response_Data_Info& head,
                        std::string_view orderId) {
    area.writeHead(head);
    char number[KX_RSS_ORDER_NUMBER_WIDTH];
    // The id is cut to leave room for the terminator and zeroes fill the rest, so writing the full
    // width also removes a longer earlier number.
    PutRssText(number, orderId);
    area.write(KX_RSS_REPLY_DATA_OFFSET, number, sizeof number);
}

// Without a list the answer is an error and a count of 0, while a list without rows is a normal
// reply.
uint32_t WriteRssListReply(RssReplyArea& area, const _tag_Response_Data_Info& head,
                           const RssPendingRequest* list) {
    if (list == nullptr) {
        WriteRssErrorReply(area);
        return 0;
    }
    area.writeHead(head);
    RssListWriter writer(area, KX_RSS_REPLY_DATA_OFFSET, list->rowSize);
    for (std::size_t i = 0; i < list->rowCount(); ++i) {
        // Row i starts at i times rowSize in the buffer. The first row the writer refuses ends the
        // list, and finish closes it with those before.
        if (!writer.append(list->rows.data() + i * list->rowSize)) {
            break;
        }
    }
    return writer.finish();
}
