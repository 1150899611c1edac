/*
 * Works out from the text fields of a received list page which page to ask for next; an empty
 * string means there is none.
 */
#include "KXCommonLib/ListPaging.h"

#include <cstdlib>

namespace {

// A count as the gateway's are read: leading digits (after an optional sign), anything else 0.
int64_t CountOf(std::string_view text) {
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

}  // namespace

std::string NextListPage(const ListPageFields& page, int64_t maxPages) {
    int64_t pageSize = CountOf(page.pageSize);
    // A size that reads 0 is replaced before it is used as the divisor below.
    if (pageSize == 0)
        pageSize = CountOf(kListPageSize);
    const int64_t totalCount = CountOf(page.totalCount);
    const int64_t pageNo = CountOf(page.pageNo);
    if (pageSize < 0 || totalCount < 0 || pageNo < 0)
        return std::string();
    int64_t pages = totalCount / pageSize + (totalCount % pageSize != 0 ? 1 : 0);
    if (maxPages > 0 && pages > maxPages)
        pages = maxPages;
    // Pages count from 0: 45 rows at 20 a page make 3 pages, so page 1 gives "2" and page 2 gives
    // an empty string.
    if (pageNo < pages - 1)
        return std::to_string(pageNo + 1);
    return std::string();
}
