#pragma once
// The one rule for walking a paged gateway list (orders, positions, executions, bars, the
// add-in's lists).
//
// A list request asks for page "0" with the page size kListPageSize; every reply page carries
// "pageNo", "pageSize" and "totalCount". The next page is asked for while the page answered is
// below the last one. The three texts come from the peer, so each is read the way the gateway's
// counts are read (leading decimal digits; anything else counts as 0), and no text can make the
// series divide by zero or run for ever.
// Plain logic, any thread.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <string_view>

#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

// The page size every paged list request asks for.
inline constexpr const char* kListPageSize = "1000";

// The three paging texts of one reply page; a field the reply lacks is an empty text.
struct ListPageFields {
    std::string_view pageNo;      // empty: page 0
    std::string_view pageSize;    // empty or 0: kListPageSize
    std::string_view totalCount;  // empty: 0
};

// The number of the page after this one while it is below the last page (the total divided by
// the size, rounded up), else an empty text. A negative size, count or page number ends the
// series. With maxPages above 0 the series also ends after that many pages, whatever the count
// claims.
std::string NextListPage(const ListPageFields& page, int64_t maxPages = 0);

// The next page of a reply page by NextListPage, from its "pageNo", "pageSize" and "totalCount"
// (a field that is missing or no text counts as empty); an empty text after the last page and
// for a null reply.
std::string NextListPageNo(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply);

// The next page by NextListPage after the page that was asked for (the "pageNo" of the request
// the reply answers), with the reply's "pageSize" and "totalCount". A peer may echo any page
// number, so a reader that keeps its own request follows the request, not the reply. An empty
// text after the last page and for a null reply.
std::string NextListPageNo(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                           std::string_view requestedPage);

// Whether a reply page is the page that was asked for: true when it carries no "pageNo" (the
// request then says which page it is) or the same page number as requestedPage (empty: "0").
// False for a null reply and for a page that names another page (a peer that echoes "0" on
// every page): such a series makes no progress.
bool ListReplyAnswersPage(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                          std::string_view requestedPage);

#pragma GCC visibility pop
