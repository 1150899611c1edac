/*
 * Takes in the answers and notices of the order program and carries them into the kept records,
 * the sheet's tables and the published topics. OnReply sorts an answer by its request's kind, lets
 * the matching method use the bytes in reply_, and then posts the sequence on for the order reply
 * step. OnNotice starts list refreshes, margin requests and price updates, and OnTimer passes on
 * the ticks. Margin takes two answers: its own record, then a follow-up with the latest prices
 * that revalues the positions. Sends and publishes can let further calls in before they return, so
 * marks are set or cleared ahead of them and tasks are looked up again by sequence.
 */
#include "RSSZentiq/core/ReplyHandling.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/ListQueries.h"

namespace rss {

namespace {

constexpr std::size_t kHeadSize = sizeof(_tag_Shared_Data_Info::replyCopy);
// CopyHead takes exactly the bytes in front of the data, so an answer's data starts where the
// copied head ends.
static_assert(kHeadSize == KX_RSS_REPLY_DATA_OFFSET);
constexpr std::size_t kPriceSize = sizeof(RssRealPriceRecord);
constexpr std::size_t kMidAt = offsetof(RssRealPriceRecord, midPrice);
// The mid price may use the bytes up to the add-in's own request byte. Writers fill at most 17 of
// the 18, which leaves room for the terminator.
constexpr std::size_t kMidWidth = PriceEntry::kRequestedByte - kMidAt;  // 18

// Reads three bytes, so the caller must know that they are there.
bool IsOk(const char* head) {
    return head[0] == 'O' && head[1] == 'K' && head[2] == '\0';
}

bool EndsWithJpy(std::string_view code) {
    return code.size() >= 3 && code.substr(code.size() - 3) == "JPY";
}

// The last three characters are the currency to be converted to yen: "EUR/USD" gives "USD/JPY".
// The code must have at least three characters.
std::string ConversionPairOf(std::string_view code) {
    return std::string(code.substr(code.size() - 3)) + "/JPY";
}

// The view points into the entry and changes with it. Callers that go on to value positions copy
// it into a string first.
std::string_view KeptMidText(const PriceEntry& entry) {
    const char* mid = entry.record.midPrice;
    return {mid, strnlen(mid, kMidWidth)};
}

// Text that is empty or does not start with a number counts as zero, so a price not yet known is
// treated like a price of nothing.
bool NonZero(std::string_view text) {
    return std::atof(std::string(text).c_str()) != 0.0;
}

// A count of four decimal digits at `at`, when that many rows of `rowSize` fit behind `rowsAt`.
std::optional<std::size_t> ReadRowCount(std::span<const unsigned char> reply, std::size_t at,
                                        std::size_t rowsAt, std::size_t rowSize) {
    // Both limits are needed: the digits must lie inside the answer, and the start of the rows
    // must not be past its end, or the subtraction further down would wrap round.
    if (reply.size() < rowsAt || at + KX_RSS_COUNT_DIGITS > reply.size()) {
        return std::nullopt;
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < KX_RSS_COUNT_DIGITS; ++i) {
        const unsigned char c = reply[at + i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // The digits are read from the left, so "0012" runs through 0, 0, 1 and 12. A blank or a
        // zero byte among them has already given no count.
        count = count * 10 + (c - '0');
    }
    // The rows that fit are found by division, so a large count cannot overflow a product. With
    // 1000 bytes behind the start and rows of 300, three fit and a count of 4 is refused.
    if (count > KX_RSS_MAX_ROWS || (reply.size() - rowsAt) / rowSize < count) {
        return std::nullopt;
    }
    return count;
}

}  // namespace

// The callbacks given to refresh_ ask for a list, write it to its open cells and post that it
// changed. They capture this, so the object has to stay where it was built. Without a clock from
// the caller, auto_ runs on the window's own timers.
ReplyHandling::ReplyHandling(CCommWnd& window, CMasterManager& master,
                             const DataDictionary& dictionary, TaskLists& tasks,
                             IReplyOutput& output, RefreshClock* clock)
    : window_(window),
      master_(master),
      dictionary_(dictionary),
      tasks_(tasks),
      output_(output),
      refresh_({
          [this](CachedList list) {
              Send(list == CachedList::Orders      ? RSS_REQ_WORKING_ORDERS
                   : list == CachedList::Positions ? RSS_REQ_POSITIONS
                                                   : RSS_REQ_RELAY_ORDERS);
          },
          [this](CachedList list) {
              const std::string_view function = list == CachedList::Orders ? "FXORDERINFO"
                                                : list == CachedList::Positions
                                                    ? "FXPOSITIONINFO"
                                                    : "FXRELAYORDERINFO";
              const auto open = [&](const CApiRequestTask& task) {
                  return !task.sheetRef.empty() && task.functionName == function &&
                         !task.callerAddress.empty();
              };
              // Every open table's cell and column is read at once first (one request to the
              // host), each column as many rows as its new table will cover.
              const TableRows rows = KeptRows(list);
              std::vector<IReplyOutput::ColumnAhead> ahead;
              for (const auto& task : tasks_.Cells()) {
                  if (open(*task)) {
                      // The larger number is taken so that rows left by a longer earlier table are
                      // read too: with 4 rows to show now and 9 written before, 9 are read, not 5.
                      ahead.push_back({task.get(), std::max<std::size_t>(
                                                       CountKeptRows(rows, task->arguments) + 1,
                                                       task->rowsWritten)});
                  }
              }
              output_.ReadAhead(ahead);
              // The cell list is walked by index: a write may call back into the lists.
              for (std::size_t i = 0; i < tasks_.Cells().size(); ++i) {
                  CApiRequestTask& task = *tasks_.Cells()[i];
                  // The task is tested anew here, as an earlier write in this loop may have
                  // changed the list. A cell that no longer holds the function is left alone, so
                  // the user's new content is not overwritten.
                  if (!open(task) || !output_.CellHoldsFunction(task)) {
                      continue;
                  }
                  WriteCachedResult(task, false);
              }
              output_.ForgetReadAhead();
          },
          [this](CachedList list) {
              // The list's number travels as the second parameter, the same coding that OnNotice
              // casts back to a CachedList.
              window_.PostNotice(RSS_NOTICE_DATA_CHANGED, static_cast<int64_t>(list));
          },
      }),
      auto_(tasks, window, clock != nullptr ? *clock : windowClock_, output) {}

// These timers belong to the window, so their ticks arrive in OnTimer, which hands ids other than
// kRefreshTimer to auto_. An id used here must therefore differ from that one.
bool ReplyHandling::WindowClock::Start(std::uintptr_t id, std::chrono::milliseconds period) {
    return window_.SetTimer(id, period);
}

bool ReplyHandling::WindowClock::Kill(std::uintptr_t id) {
    return window_.KillTimer(id);
}

bool ReplyHandling::ReplyIsOk() const {
    const std::span<const unsigned char> reply = Reply();
    // The length is tested first because IsOk reads three bytes unchecked. An answer that is too
    // short counts as not accepted.
    return reply.size() >= 3 && IsOk(reinterpret_cast<const char*>(reply.data()));
}

void ReplyHandling::CopyHead(PendingRequest& request) const {
    const std::span<const unsigned char> reply = Reply();
    // Cleared first, so a short answer leaves zeros behind it and not the remains of an earlier
    // head. DecideOrderReply reads its "OK" or "NG" and the error texts from this copy.
    std::memset(request.record.replyCopy, 0, kHeadSize);
    std::memcpy(request.record.replyCopy, reply.data(), std::min(reply.size(), kHeadSize));
}

// Returns false after logging when the request could not go out, and a caller that marked
// something as requested must then take the mark back. The followUp mark tells OnAllPrices whether
// the prices are meant for the margin.
bool ReplyHandling::Send(uint32_t kind, std::span<const unsigned char> payload, bool followUp,
                         uint64_t wParam) {
    CCommWnd::Request request;
    request.kind = kind;
    request.part1 = payload;
    request.followUp = followUp;
    request.wParam = wParam;
    request.synchronous = true;
    const platform::Result<uint32_t> sent = window_.SendRequest(request);
    if (!sent) {
        output_.Log("request kind " + std::to_string(kind) + " not sent: " + sent.error().message);
    }
    return sent.ok();
}

// An empty answer changes nothing and posts nothing. reply_ shows the answer for the duration of
// this call, so whatever is needed later has to be copied into the request or the kept records.
void ReplyHandling::OnReply(PendingRequest& request, std::span<const unsigned char> reply) {
    if (reply.empty()) {
        return;
    }
    // A table's writes may let another reply be handled inside this one: each reads its own.
    const std::span<const unsigned char> outer = std::exchange(reply_, reply);
    // Puts the outer answer back on each way out, the early return for a table nobody waits for
    // included.
    struct Restore {
        std::span<const unsigned char>& current;
        std::span<const unsigned char> outer;
        ~Restore() { current = outer; }
    } restore{reply_, outer};
    const uint32_t sequence = request.sequence();
    switch (request.kind()) {
        case RSS_REQ_NEW_ORDER:
        case RSS_REQ_QUICK_ORDER:
            CopyHead(request);
            // The order number may fill its 21 bytes without a terminator, hence the bounded
            // length. An answer that is refused or too short leaves the request's number as it
            // was.
            if (ReplyIsOk() && Reply().size() >= KX_RSS_REPLY_DATA_OFFSET + 21) {
                const char* number =
                    reinterpret_cast<const char*>(Reply().data() + KX_RSS_REPLY_DATA_OFFSET);
                request.orderNumber.assign(number, strnlen(number, 21));
            }
            break;
        case RSS_REQ_MARGIN_MASTER:
            OnProducts(request);
            break;
        case RSS_REQ_MARGIN_STATUS:
            OnMargin(request);
            break;
        case RSS_REQ_LATEST_PRICE:
            OnLatestPrice(request);
            break;
        case RSS_REQ_ALL_LATEST_PRICES:
            OnAllPrices(request);
            break;
        case RSS_REQ_ORDER_HISTORY:
        case RSS_REQ_EXECUTIONS:
        case RSS_REQ_DAILY_BARS:
        case RSS_REQ_CHART_BARS:
        case RSS_REQ_ORDER_DETAIL:
            if (tasks_.FindTaskBySequence(sequence) == nullptr) {
                // The request is removed here, so the method returns at once and does not post a
                // sequence that no longer stands for anything.
                window_.RemoveRequest(sequence);  // nobody waits for it any more
                return;
            }
            OnTable(request);
            break;
        case RSS_REQ_CLOSE_DESIGNATION:
            CopyHead(request);
            // Only an accepted change: an "NG" carries no flag, and the account would read as
            // neither setting.
            if (ReplyIsOk() && Reply().size() > KX_RSS_REPLY_DATA_OFFSET) {
                window_.SetCloseDesignation(static_cast<char>(Reply()[KX_RSS_REPLY_DATA_OFFSET]));
            }
            break;
        default:
            // DecideOrderReply tests the head of kinds 2 to 7, so they need the copy even when
            // nothing else is taken from their answer.
            if (request.kind() <= 7) {
                CopyHead(request);
            }
            break;
    }
    // Posted last, when the head and the order number are in the request for whoever handles the
    // post.
    window_.PostOrderReply(sequence);
}

// This answer has no "OK" head: the count stands at its very start and the rows follow at their
// own offset. Each row is compared with the kept one item by item, so topics whose text is
// unchanged are not published again.
void ReplyHandling::OnProducts(PendingRequest& request) {
    const std::span<const unsigned char> reply = Reply();
    constexpr std::size_t kRow = sizeof(tagRSS_MASTER_INFO);
    const std::optional<std::size_t> count = ReadRowCount(reply, 0, KX_RSS_SYNC_ROWS_OFFSET, kRow);
    if (!count) {
        output_.Log("product answer: the count does not fit the reply area");
    }
    // A count that does not fit means no rows, but the method still runs on to its end, where the
    // request is marked as done.
    for (std::size_t i = 0; i < count.value_or(0); ++i) {
        tagRSS_MASTER_INFO row;
        std::memcpy(&row, reply.data() + KX_RSS_SYNC_ROWS_OFFSET + i * kRow, kRow);
        const std::string pair = SymbolOf(row);
        if (pair.empty()) {
            continue;
        }
        const tagRSS_MASTER_INFO* old = nullptr;
        for (const auto& record : master_.GetAllCurrencyInfo()) {
            if (SymbolOf(*record) == pair) {
                old = record.get();
                break;
            }
        }
        for (std::size_t p = kProductItemsFirst; p <= kProductItemsLast; ++p) {
            const DataDictionaryItem* item = GetDictionaryEntry(dictionary_, p);
            if (item == nullptr) {
                continue;
            }
            const std::string text = DictionaryFieldText(*item, &row, kRow);
            // An item goes out when the product is new, when a topic still waits for its first
            // value, or when the text differs from the kept record's.
            if (old == nullptr || output_.TopicWaitsForValue(pair, item->itemNo) ||
                DictionaryFieldText(*item, old, kRow) != text) {
                output_.Publish(pair, item->itemNo, RSS_REQ_MARGIN_MASTER, text);
            }
        }
        // Stored after the comparison: the old record must still hold the former values while the
        // items are checked.
        master_.StoreMasterRow(row);
    }
    productRequested_ = false;
    output_.ProductRequestDone();
    tasks_.RemoveTaskBySequence(request.sequence());
}

// First half of the margin update. An accepted record is published as it came, then the latest
// prices are asked for as a follow-up, and that answer leads through OnAllPrices to RevalueMargin.
// A refused or unreadable answer skips both but still ends the request.
void ReplyHandling::OnMargin(PendingRequest& request) {
    CopyHead(request);
    bool taken = false;
    if (ReplyIsOk()) {
        taken = ReadMarginReply(Reply(), margin_);
        if (!taken) {
            output_.Log("margin answer: the product count does not fit the reply area");
        }
    }
    // Any answer ends the request, a refused one too: otherwise no later margin request would go
    // out. Ended (and the record valid) before the publish, which may let the host calculate the
    // margin cells, and before the follow-up, whose send may let a notice in that asks anew.
    margin_.record.reserved[MarginBook::kRequestedByte] = 0;
    if (taken) {
        margin_.record.reserved[MarginBook::kValidByte] = 1;
        PublishMargin(false);
        Send(RSS_REQ_ALL_LATEST_PRICES, {}, true);
    }
    AskMarginAgainIfMarked();
}

// For a margin request that will get no answer. The valid mark is left as it is, and a change
// noticed in the meantime is asked for now.
void ReplyHandling::MarginRequestEnded() {
    margin_.record.reserved[MarginBook::kRequestedByte] = 0;
    AskMarginAgainIfMarked();
}

void ReplyHandling::AskMarginAgainIfMarked() {
    // The mark is taken down before the call, because OnMarginChanged may set it again for a
    // notice that arrives meanwhile. Clearing it afterwards would lose that one.
    if (std::exchange(marginAskAgain_, false)) {
        OnMarginChanged();
    }
}

bool ReplyHandling::MarginListened() const {
    // Margin topics are filed under the login id, as in PublishMargin; both must use the same key
    // or a listening cell would not be found.
    const std::string key = window_.LoginId();
    for (std::size_t p = kMarginItemsFirst; p <= kMarginItemsLast; ++p) {
        const DataDictionaryItem* item = GetDictionaryEntry(dictionary_, p);
        if (item != nullptr && output_.HasTopic(key, item->itemNo)) {
            return true;
        }
    }
    return false;
}

void ReplyHandling::OnMarginChanged() {
    if (!MarginListened()) {
        // Nothing shows the margin: the program is not asked (a burst of notices would fill its
        // queue and be refused), and the record, now out of date, counts as not valid, so the
        // next cell that listens to it asks.
        InvalidateMargin();
        return;
    }
    // Notices during a running request fold into one mark: three of them lead to a single further
    // request once the answer is in, which then brings the newest state.
    if (margin_.record.reserved[MarginBook::kRequestedByte] != 0) {
        marginAskAgain_ = true;
        return;
    }
    SendMarginRequest();
}

bool ReplyHandling::SendMarginRequest() {
    // Marked before the send: its answer may be handled while the send waits.
    margin_.record.reserved[MarginBook::kRequestedByte] = 1;
    if (!Send(RSS_REQ_MARGIN_STATUS)) {
        // Taken back when nothing went out. Left standing, the mark would make OnMarginChanged
        // wait for an answer that cannot come.
        margin_.record.reserved[MarginBook::kRequestedByte] = 0;
        return false;
    }
    return true;
}

void ReplyHandling::OnLatestPrice(PendingRequest& request) {
    CopyHead(request);
    // The pair is read from the sent payload, at most 7 bytes, because a refusal carries no price
    // record to name it. An accepted answer is filed under the pair in its own record.
    const std::string symbol(reinterpret_cast<const char*>(request.payload.data()),
                             strnlen(reinterpret_cast<const char*>(request.payload.data()),
                                     std::min<std::size_t>(request.payload.size(), 7)));
    const std::span<const unsigned char> reply = Reply();
    if (ReplyIsOk() && reply.size() >= KX_RSS_REPLY_DATA_OFFSET + kPriceSize) {
        RssRealPriceRecord record;
        std::memcpy(&record, reply.data() + KX_RSS_REPLY_DATA_OFFSET, kPriceSize);
        TakePriceRecord(record, true);
    } else if (PriceEntry* entry = window_.FindPriceEntry(symbol)) {
        // A refused price clears the entry's request mark too, as TakePriceRecord does for an
        // accepted one.
        entry->byte(PriceEntry::kRequestedByte) = 0;
    }
    singlePriceRequested_ = false;
}

// Files one price under its pair and returns the entry, or null for a record without a pair. A
// market price is subscribed for the market and published with its own mid price. A price for the
// margin is not published, and its mid is worked out here from bid and ask.
PriceEntry* ReplyHandling::TakePriceRecord(const RssRealPriceRecord& record, bool market) {
    const std::string symbol(FieldText(record.currencyPair));
    if (symbol.empty()) {
        return nullptr;
    }
    PriceEntry* entry = window_.FindPriceEntry(symbol);
    const bool known = entry != nullptr;
    if (!known) {
        entry = &window_.AddPriceEntry(symbol);
    } else if (market) {
        window_.SubscribePrice(symbol, PriceHolder::Market);
    }
    // The program's bytes up to the add-in's own (request and holder bytes stay the entry's).
    std::memcpy(&entry->record, &record, PriceEntry::kRequestedByte);
    entry->byte(PriceEntry::kRequestedByte) = 0;
    if (!known && market) {
        // A new entry is subscribed once its bytes are in place, a known one before they are
        // renewed.
        window_.SubscribePrice(symbol, PriceHolder::Market);
    }
    if (market) {
        PublishPrice(*entry, kPriceItemsFirst, kPriceItemsLast);
    } else {
        // Replaces the mid that came with the record, since this is the text KeptMidText later
        // gives to the valuation.
        const std::string mid = GetMidPriceText(master_, symbol, FieldText(record.bidPrice),
                                                FieldText(record.askPrice));
        char* field = entry->record.midPrice;
        std::memset(field, 0, kMidWidth);
        // At most 17 characters go into the cleared field, so its last byte stays zero: a text of
        // 20 loses its last three.
        std::memcpy(field, mid.data(), std::min(mid.size(), kMidWidth - 1));
    }
    return entry;
}

void ReplyHandling::OnAllPrices(PendingRequest& request) {
    CopyHead(request);
    const std::span<const unsigned char> reply = Reply();
    if (!ReplyIsOk()) {
        // A refusal names no pairs, so the request mark is lifted from every kept entry.
        for (const auto& [symbol, entry] : window_.PriceEntries()) {
            entry->byte(PriceEntry::kRequestedByte) = 0;
        }
        allPricesRequested_ = false;
        return;
    }
    const std::optional<std::size_t> count =
        ReadRowCount(reply, KX_RSS_REPLY_DATA_OFFSET, KX_RSS_REPLY_ROWS_OFFSET, kPriceSize);
    if (!count) {
        output_.Log("price answer: the count does not fit the reply area");
    }
    const bool followUp = request.record.followUpFlag != 0;
    for (std::size_t i = 0; i < count.value_or(0); ++i) {
        RssRealPriceRecord record;
        std::memcpy(&record, reply.data() + KX_RSS_REPLY_ROWS_OFFSET + i * kPriceSize, kPriceSize);
        // Prices of a follow-up are taken for the margin, so they are neither published nor
        // subscribed for the market.
        TakePriceRecord(record, !followUp);
    }
    if (followUp) {
        // Run after the last row, because a product may need the price of its conversion pair as
        // well as its own, and the two can come in either order.
        RevalueMargin();
    }
    allPricesRequested_ = false;
}

PositionIndex& ReplyHandling::IndexedPositions() {
    const std::vector<_tag_PositionInfo>& rows = window_.Positions();
    // The index is rebuilt when the version, the address or the length of the list differs from
    // what it was built on, and reused otherwise. All three are noted after the rebuild, so a
    // change to one without the others is still seen.
    if (indexedVersion_ != window_.PositionsVersion() || indexedRows_ != rows.data() ||
        indexedCount_ != rows.size()) {
        positionIndex_.Rebuild(rows);
        indexedVersion_ = window_.PositionsVersion();
        indexedRows_ = rows.data();
        indexedCount_ = rows.size();
    }
    return positionIndex_;
}

// Works in a fixed order: let go of the old prices, value the positions, bring the margin record
// into line and publish it, then hold the prices needed next time. margin_.symbols is emptied at
// the start and filled again at the end.
void ReplyHandling::RevalueMargin() {
    // Let go of the prices the margin held (those the market values do not hold too).
    std::map<std::string, std::string> held;
    // Swapped out first, so the loop walks a map of its own while the member is already empty for
    // the new holdings.
    held.swap(margin_.symbols);
    for (const auto& [symbol, value] : held) {
        window_.UnsubscribePrice(symbol, PriceHolder::Margin);
    }
    // Revalue each product: its conversion pair's price first, then its own.
    const auto value = [&](std::string_view symbol) {
        const PriceEntry* entry = window_.FindPriceEntry(symbol);
        // Without an entry or with a zero mid the positions keep their former values, and the
        // false result stops the product's total from being updated on such a price.
        if (entry == nullptr || !NonZero(KeptMidText(*entry))) {
            return false;
        }
        const std::string mid(KeptMidText(*entry));
        ValuePositions(window_.Positions(), IndexedPositions(), master_, window_.PriceEntries(),
                       symbol, mid);
        return true;
    };
    for (const std::string& code : margin_.productCodes) {
        if (code.empty()) {
            continue;
        }
        // For "EUR/USD" this values "USD/JPY", then "EUR/USD" itself, and then updates the total
        // of "EUR/USD". For "USD/JPY" the conversion step falls away.
        if (!EndsWithJpy(code)) {
            value(ConversionPairOf(code));
        }
        if (value(code)) {
            UpdateMarginProductTotal(margin_, IndexedPositions(), code);
        }
    }
    if (margin_.valid()) {
        ReconcileMarginRecord(margin_);
        PublishMargin(true);
    }
    // Hold the prices the margin valuation needs.
    const auto hold = [&](const std::string& symbol) {
        // Products can share a conversion pair: "EUR/USD" and "GBP/USD" both need "USD/JPY". The
        // map keeps it under one key, by which the next revaluation lets it go.
        margin_.symbols[symbol] = "1";
        window_.SubscribePrice(symbol, PriceHolder::Margin);
    };
    for (const std::string& code : margin_.productCodes) {
        if (code.empty()) {
            continue;
        }
        hold(code);
        if (!EndsWithJpy(code)) {
            hold(ConversionPairOf(code));
        }
    }
}

// Writes a table answer to the sheet, then ends its task. The task must exist, which OnReply
// checks just before the call. The head is copied first, so the later reply step sees it even if
// no table is written.
void ReplyHandling::OnTable(PendingRequest& request) {
    const uint32_t sequence = request.sequence();
    CApiRequestTask* task = tasks_.FindTaskBySequence(sequence);
    CopyHead(request);
    const uint32_t kind = request.kind();
    if (kind != RSS_REQ_ORDER_DETAIL && !task->errorCode.empty()) {
        // The task's own error replaces the answer ("NG" with its code at the code's place).
        std::memset(request.record.replyCopy, 0, 32);
        std::memcpy(request.record.replyCopy, "NG", 3);
        const std::string code = task->errorCode.substr(0, 7);
        std::memcpy(request.record.replyCopy + 12, code.data(), code.size());
    } else if (ReplyIsOk()) {
        // A task with fewer than two arguments gives an empty text. It is passed on for the order
        // detail, where the row size can depend on it, and replaced by an empty one for the other
        // kinds.
        const std::string dispType = task->arguments.size() >= 2 ? task->arguments[1] : "";
        const std::optional<std::size_t> rowSize =
            TableRowSize(static_cast<int32_t>(kind), kind == RSS_REQ_ORDER_DETAIL ? dispType : "");
        const std::optional<TableRows> rows =
            rowSize ? ReplyTableRows(Reply(), static_cast<int32_t>(kind), *rowSize) : std::nullopt;
        // Logged just for a known row size, as a missing one means there is no table to read and
        // no count was looked at.
        if (rowSize && !rows) {
            output_.Log("table answer of kind " + std::to_string(kind) +
                        ": the count does not fit the reply area");
        }
        if (rows) {
            std::vector<std::string> unknown;
            // The lambda takes the rows and the list of unknown items by reference, so the writing
            // has to be over when this call returns.
            output_.WithCalculationHeld([&] {
                WriteTable(output_, *task, tasks_, *rows, dictionary_, master_, true, &unknown);
            });
            for (const std::string& item : unknown) {
                output_.Log("no dictionary item: " + item);
            }
            // The writes may have let the host call in: the task is looked up again.
            if (const CApiRequestTask* written = tasks_.FindTaskBySequence(sequence)) {
                auto_.AnswerWritten(*written);
            }
        }
    }
    // Removed by sequence, not through the pointer from the start, which may no longer be good
    // after the writes. Only then are waiting tasks sent, so the finished one does not stand in
    // their way.
    tasks_.RemoveTaskBySequence(sequence);
    SendWaitingTasks();
}

void ReplyHandling::OnRequestExpired(const PendingRequest& request) {
    // The margin request has marks of its own instead of a task, so it is ended apart from the
    // others.
    if (request.kind() == RSS_REQ_MARGIN_STATUS) {
        MarginRequestEnded();
        return;
    }
    if (const CApiRequestTask* task = tasks_.FindTaskBySequence(request.sequence())) {
        // Told before the removal, as auto_ is handed the task itself.
        auto_.AnswerLost(*task);
        tasks_.RemoveTaskBySequence(request.sequence());
        SendWaitingTasks();
    }
}

// Sends until no task is ready. Sent and SendFailed must each stop the task from being offered
// again, or the loop would not end.
void ReplyHandling::SendWaitingTasks() {
    while (CApiRequestTask* task = tasks_.NextToSend()) {
        CCommWnd::Request request;
        request.kind = task->kind;
        request.part1 = task->payload;
        request.synchronous = true;
        const platform::Result<uint32_t> sent = window_.SendRequest(request);
        if (sent) {
            tasks_.Sent(*task, *sent);
        } else {
            output_.Log(task->functionName + ": request not sent: " + sent.error().message);
            tasks_.SendFailed(*task);
        }
    }
}

// Gives a view of the window's own list without copying it, so the rows are good only until that
// list changes. An empty list gives zero bytes, and the row size is still set.
TableRows ReplyHandling::KeptRows(CachedList list) const {
    const auto bytes = [](const auto& rows) {
        return std::span(reinterpret_cast<const unsigned char*>(rows.data()),
                         rows.size() * sizeof(rows[0]));
    };
    switch (list) {
        case CachedList::Orders:
            return {22, bytes(window_.Orders()), sizeof(_tag_OrderInfo)};
        case CachedList::Positions:
            // window_ is a reference, so it stays non-const even inside this const method;
            // as_const makes the call go to the const form.
            return {23, bytes(std::as_const(window_).Positions()), sizeof(_tag_PositionInfo)};
        case CachedList::RelayOrders:
            break;
    }
    return {30, bytes(window_.RelayOrders()), sizeof(_tag_RelayOrderInfo)};
}

// Fills a cell's table from the lists already kept, with no request to the program. A task of
// another kind is left untouched.
void ReplyHandling::WriteCachedResult(CApiRequestTask& task, bool activeOnly) {
    TableRows rows;
    switch (task.kind) {
        case RSS_REQ_WORKING_ORDERS:
            rows = KeptRows(CachedList::Orders);
            break;
        case RSS_REQ_POSITIONS:
            rows = KeptRows(CachedList::Positions);
            break;
        case RSS_REQ_RELAY_ORDERS:
            rows = KeptRows(CachedList::RelayOrders);
            break;
        default:
            return;
    }
    std::vector<std::string> unknown;
    WriteTable(output_, task, tasks_, rows, dictionary_, master_, activeOnly, &unknown);
    for (const std::string& item : unknown) {
        output_.Log("no dictionary item: " + item);
    }
}

// Publishes the dictionary positions from first to last, both included, under the pair named in
// the entry's record.
void ReplyHandling::PublishPrice(const PriceEntry& entry, std::size_t first, std::size_t last) {
    const std::string symbol(FieldText(entry.record.currencyPair));
    for (std::size_t p = first; p <= last; ++p) {
        const DataDictionaryItem* item = GetDictionaryEntry(dictionary_, p);
        if (item == nullptr) {
            continue;
        }
        std::string text = DictionaryFieldText(*item, &entry.record, kPriceSize);
        // For items marked this way a zero goes out as an empty text: "0.000" becomes "". Text
        // that is not a number reads as zero too and is emptied as well.
        if (item->dashWhenEmpty != 0 && std::atof(text.c_str()) == 0.0) {
            text.clear();
        }
        output_.Publish(symbol, item->itemNo, RSS_REQ_LATEST_PRICE, text);
    }
}

void ReplyHandling::PublishMargin(bool blankFirst) {
    const std::string key = window_.LoginId();
    // An item whose field is as it was at the last publish to the same key is not published
    // again, unless its topic waits for its first value (a cell that has just asked for it).
    const bool sameAsLast =
        published_.has_value() && published_->key == key && published_->blankFirst == blankFirst;
    // The second choice merely gives the pointer something to aim at; the comparison below is not
    // reached unless a fitting earlier publish exists.
    const auto* before =
        reinterpret_cast<const unsigned char*>(sameAsLast ? &published_->record : &margin_.record);
    const auto* now = reinterpret_cast<const unsigned char*>(&margin_.record);
    for (std::size_t p = kMarginItemsFirst; p <= kMarginItemsLast; ++p) {
        const DataDictionaryItem* item = GetDictionaryEntry(dictionary_, p);
        if (item == nullptr) {
            continue;
        }
        // Only an item whose bytes lie wholly inside the record can be compared. One that does not
        // is published each time.
        const bool inRecord =
            item->offset >= 0 && item->length > 0 &&
            static_cast<std::size_t>(item->offset + item->length) <= sizeof margin_.record;
        if (sameAsLast && inRecord &&
            std::memcmp(before + item->offset, now + item->offset,
                        static_cast<std::size_t>(item->length)) == 0 &&
            !output_.TopicWaitsForValue(key, item->itemNo)) {
            continue;
        }
        std::string text = DictionaryFieldText(*item, &margin_.record, sizeof margin_.record);
        // With blankFirst an empty item 21 goes out as one space. The same bytes can thus give two
        // texts, which is why a change of blankFirst counts as a new publish above.
        if (blankFirst && item->itemNo == 21 && text.empty()) {
            text = " ";
        }
        output_.Publish(key, item->itemNo, RSS_REQ_MARGIN_STATUS, text);
    }
    published_ = PublishedMargin{key, blankFirst, margin_.record};
}

// Nothing is done until the window has its shared price area. For changed data the numbers 0, 1
// and 3 name a kept list and 2 stands for the margin; other numbers are ignored.
void ReplyHandling::OnNotice(uint64_t wParam, int64_t lParam) {
    if (window_.RealArea() == nullptr) {
        return;
    }
    switch (wParam) {
        case RSS_NOTICE_DATA_CHANGED:
            if (lParam == 0 || lParam == 1 || lParam == 3) {
                refresh_.OnListChanged(static_cast<CachedList>(lParam));
            } else if (lParam == 2) {
                OnMarginChanged();
            }
            return;
        case RSS_NOTICE_PRICE:
            if (lParam == 1 || lParam == 0) {
                // A second parameter of 0 announces a trade and 1 the other kind of price change,
                // which is the one that carries a new mid.
                OnPriceNotice(lParam == 0);
            }
            return;
        case RSS_NOTICE_CLOSING:
            output_.BrokerClosed();
            return;
        case RSS_NOTICE_SESSION:
            if (lParam == RSS_REQ_LATEST_PRICE) {
                // The pairs are noted before the first send. An answer handled while a send waits
                // may add a price entry, which must not happen while the entries are being walked.
                std::vector<std::string> symbols;
                for (const auto& [symbol, entry] : window_.PriceEntries()) {
                    entry->byte(PriceEntry::kRequestedByte) = 1;
                    symbols.push_back(symbol);
                }
                for (const std::string& symbol : symbols) {
                    // Zeroed at the start and filled to one byte less than its size, so the pair
                    // sent always ends in a zero byte.
                    RssPairCodeRequest pair{};
                    std::memcpy(pair.currencyPair, symbol.data(),
                                std::min(symbol.size(), sizeof pair.currencyPair - 1));
                    Send(RSS_REQ_LATEST_PRICE,
                         std::span(reinterpret_cast<const unsigned char*>(&pair), sizeof pair));
                }
            }
            return;
        default:
            return;
    }
}

// Carries a price from the shared area into the kept entry and publishes the items that changed.
// Pairs without an entry are ignored: this method does not create one. A notice that is not a
// trade also revalues the pair's positions and the margin.
void ReplyHandling::OnPriceNotice(bool trade) {
    const platform::SharedMemory* real = window_.RealArea();
    if (real == nullptr || real->size() < kPriceSize) {
        return;
    }
    RssRealPriceRecord record;
    // Copied once, so the whole method works on one record even if the shared area is written
    // again meanwhile.
    std::memcpy(&record, real->data(), kPriceSize);
    const std::string symbol(FieldText(record.currencyPair));
    PriceEntry* entry = symbol.empty() ? nullptr : window_.FindPriceEntry(symbol);
    if (entry == nullptr) {
        return;
    }
    // These are dictionary positions with both ends included: seven items for a trade, four
    // otherwise.
    const std::size_t first = trade ? 13 : 9;
    const std::size_t last = trade ? 19 : 12;
    if (!trade) {
        // Taken over before the loop so the valuation below uses the new mid even if no item shows
        // it. 17 bytes are copied and the last one is set to zero.
        std::memcpy(entry->record.midPrice, record.midPrice, kMidWidth - 1);
        entry->record.midPrice[kMidWidth - 1] = '\0';
    }
    for (std::size_t p = first; p <= last; ++p) {
        const DataDictionaryItem* item = GetDictionaryEntry(dictionary_, p);
        // An item reaching past the program's bytes is skipped, since copying it would overwrite
        // the entry's own request and holder bytes.
        if (item == nullptr || item->offset < 0 ||
            static_cast<std::size_t>(item->offset + item->length) > PriceEntry::kRequestedByte) {
            continue;
        }
        unsigned char* mine = reinterpret_cast<unsigned char*>(&entry->record) + item->offset;
        const unsigned char* theirs =
            reinterpret_cast<const unsigned char*>(&record) + item->offset;
        if (std::memcmp(mine, theirs, static_cast<std::size_t>(item->length)) == 0) {
            continue;  // the same bytes read as the same text
        }
        const std::string text = DictionaryFieldText(*item, &record, kPriceSize);
        // Different bytes can still read as the same text, and then nothing is copied or
        // published. In a trade an empty text also leaves the old value standing, so it does not
        // blank the cell.
        if (DictionaryFieldText(*item, &entry->record, kPriceSize) == text ||
            (trade && text.empty())) {
            continue;
        }
        // Kept before the publish, so a calculation that the publish sets off finds the new value
        // in the entry.
        std::memcpy(mine, theirs, static_cast<std::size_t>(item->length));
        output_.Publish(symbol, item->itemNo, RSS_REQ_LATEST_PRICE, text);
    }
    if (trade) {
        return;
    }
    const std::string mid(KeptMidText(*entry));
    // A zero mid leaves the positions and the product's total as they were, as in RevalueMargin. A
    // valid margin is still brought into line and published below, where unchanged items are left
    // out.
    if (NonZero(mid)) {
        PositionIndex& index = IndexedPositions();
        ValuePositions(window_.Positions(), index, master_, window_.PriceEntries(), symbol, mid);
        UpdateMarginProductTotal(margin_, index, symbol);
    }
    if (margin_.valid()) {
        ReconcileMarginRecord(margin_);
        PublishMargin(true);
    }
}

bool ReplyHandling::OnTimer(std::uintptr_t id) {
    if (id == kRefreshTimer) {
        // The timer is stopped on its first tick and before the command runs, so one start gives
        // one refresh and no second tick comes in during a long command.
        window_.KillTimer(id);
        output_.RunRefreshCommand();
        return true;
    }
    // The result tells the caller whether the tick was taken; ids unknown here are left to auto_
    // to judge.
    return auto_.OnTick(id);
}

}  // namespace rss
