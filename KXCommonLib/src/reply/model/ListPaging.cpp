/*
 * Works out from a list reply which page to ask for next, and whether a reply belongs to the page
 * that was asked for. The NextListPageNo functions take the paging fields out of the reply as text
 * and hand them to NextListPage, which does the arithmetic. An empty string means that there is no
 * further page to ask for.
 */
#include "KXCommonLib/reply/ListPaging.h"

#include <cstdlib>

#include "tradeagent-api/FieldValue.h"

namespace {

// The text of a reply's text or number field; empty for a field that is missing or no text.
std::string FieldText(const kxl::VodavoZeverMessage& reply, const char* name) {
    const kxl::RefCountedPtr<kxl::FieldValue> value = reply.getFieldValue(name);
    if (!value)
        return std::string();
    const kxl::FieldTypeEnum type = value->getFieldType();
    if (type != kxl::FIELD_STRING && type != kxl::FIELD_NUMBER)
        return std::string();
    return value->asString();
}

// A count as the gateway's are read: leading digits (after an optional sign), anything else 0.
int64_t CountOf(std::string_view text) {
    // "12a" reads as 12 and an empty text as 0; a number too large for the type stops at its
    // limit.
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

}  // namespace

std::string NextListPage(const ListPageFields& page, int64_t maxPages) {
    int64_t pageSize = CountOf(page.pageSize);
    // A missing size is replaced here because it becomes the divisor below.
    if (pageSize == 0)
        pageSize = CountOf(kListPageSize);
    const int64_t totalCount = CountOf(page.totalCount);
    const int64_t pageNo = CountOf(page.pageNo);
    if (pageSize < 0 || totalCount < 0 || pageNo < 0)
        return std::string();
    // Rounds up: 45 rows at 20 a page make 3 pages. Pages count from 0, so page 1 is followed by
    // "2" and page 2 is the last.
    int64_t pages = totalCount / pageSize + (totalCount % pageSize != 0 ? 1 : 0);
    if (maxPages > 0 && pages > maxPages)
        pages = maxPages;
    if (pageNo < pages - 1)
        return std::to_string(pageNo + 1);
    return std::string();
}

std::string NextListPageNo(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply) {
    if (!reply)
        return std::string();
    const std::string pageNo = FieldText(*reply, "pageNo");
    const std::string pageSize = FieldText(*reply, "pageSize");
    const std::string totalCount = FieldText(*reply, "totalCount");
    return NextListPage({pageNo, pageSize, totalCount});
}

std::string NextListPageNo(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                           std::string_view requestedPage) {
    if (!reply)
        return std::string();
    const std::string pageSize = FieldText(*reply, "pageSize");
    const std::string totalCount = FieldText(*reply, "totalCount");
    // The page comes from the caller here; the reply's own pageNo is not read.
    return NextListPage({requestedPage, pageSize, totalCount});
}

bool ListReplyAnswersPage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                          std::string_view requestedPage) {
    if (!reply)
        return false;
    const std::string pageNo = FieldText(*reply, "pageNo");
    // A reply without a page number is accepted for any page. Others are compared as numbers, so
    // "01" matches "1".
    return pageNo.empty() || CountOf(pageNo) == CountOf(requestedPage);
}
