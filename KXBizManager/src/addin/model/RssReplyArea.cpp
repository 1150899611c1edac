/*
 * Fills the reply area: a status head at offset 0, and lists stored as a decimal row count
 * followed directly by equal-sized rows. Every copy goes through RssReplyArea::write, which
 * refuses what does not fit. Rows are appended first and finish() then stores their number, so a
 * list is complete only after finish().
 */
#include <cstdio>
#include <cstring>

#include "KXBizManager/addin/AddinChannel.h"

void RssReplyArea::writeHead(std::string_view status, std::string_view errorCode,
                             std::string_view errorMessage) {
    _tag_Response_Data_Info head{};
    PutRssText(head.status, status);
    PutRssText(head.errorCode, errorCode);
    PutRssText(head.errorMessage, errorMessage);
    writeHead(head);
}

void RssReplyArea::writeHead(const _tag_Response_Data_Info& head) {
    write(0, &head, sizeof head);
}

bool RssReplyArea::write(std::size_t offset, const void* data, std::size_t size) {
    // Subtracting after the offset test avoids the wraparound that offset + size could have.
    if (offset > reply_.size() || size > reply_.size() - offset) {
        return false;
    }
    std::memcpy(reply_.data() + offset, data, size);
    return true;
}

RssListWriter::RssListWriter(RssReplyArea& area, std::size_t countOffset, std::size_t rowSize)
    : area_(area), countOffset_(countOffset), rowSize_(rowSize) {
    finish();
}

bool RssListWriter::append(const void* row) {
    if (count_ >= KX_RSS_MAX_ROWS || rowSize_ == 0) {
        return false;
    }
    const std::size_t offset =
        countOffset_ + KX_RSS_COUNT_DIGITS + static_cast<std::size_t>(count_) * rowSize_;
    if (!area_.write(offset, row, rowSize_)) {
        return false;
    }
    ++count_;
    return true;
}

uint32_t RssListWriter::finish() {
    char digits[8];
    // Zero-padded: 12 rows give "0012".
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(count_));
    area_.write(countOffset_, digits, KX_RSS_COUNT_DIGITS);
    return count_;
}
