/*
 * Carries requests to the program through shared memory and window messages, and brings its
 * answers back. SendRequest writes the request area under a mutex shared with other processes,
 * then posts or sends WM_RSS_REQUEST; the request waits in pending_ under its sequence number.
 * Answers given at once are decoded from the reply area into the account, orders, positions and
 * master data, while other replies are copied, queued and handed to events_ by a later message.
 * Handlers can run while a send waits, so sends nest and a pending request can be gone after one.
 * OpenChannel must have succeeded before anything can be sent.
 */
#include "RSSZentiq/core/CCommWnd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RSSZentiq/core/CMasterManager.h"

namespace rss {

namespace {

using Clock = std::chrono::steady_clock;

const char* SendStatusText(platform::IpcSendStatus status) {
    switch (status) {
        case platform::IpcSendStatus::Answered:
            return "answered";
        case platform::IpcSendStatus::NoSuchWindow:
            return "the program's channel window is gone";
        case platform::IpcSendStatus::NoSuchProcess:
            return "the program is not running";
        case platform::IpcSendStatus::TimedOut:
            return "the program did not answer in time";
        case platform::IpcSendStatus::Disconnected:
            return "the program closed the connection";
        case platform::IpcSendStatus::Busy:
            return "the program does not read its channel";
        case platform::IpcSendStatus::Refused:
            return "not sent from the UI thread";
    }
    return "unknown send status";
}

const char* PostStatusText(platform::IpcPostStatus status) {
    switch (status) {
        case platform::IpcPostStatus::Posted:
            return "posted";
        case platform::IpcPostStatus::InvalidWindow:
            return "no such window";
        case platform::IpcPostStatus::NoSuchProcess:
            return "the program is not running";
        case platform::IpcPostStatus::Busy:
            return "the program does not read its channel";
        case platform::IpcPostStatus::Refused:
            return "not posted from the UI thread";
    }
    return "unknown post status";
}

// Kinds whose answer the program writes into Rp before its handler returns.
bool IsAnsweredAtOnce(uint32_t kind) {
    return kind == RSS_REQ_REGISTER || kind == RSS_REQ_ACCOUNT || kind == RSS_REQ_WORKING_ORDERS ||
           kind == RSS_REQ_POSITIONS || kind == RSS_REQ_RELAY_ORDERS ||
           kind == RSS_REQ_PRODUCT_MASTER;
}

// A decimal quantity text within its field (leading blanks, a sign, digits), saturated to 32
// bits; 0 when it holds no number.
int32_t QuantityOf(const char* field, std::size_t size) {
    // Only the field's own bytes are read, so a field filled to its width without a terminating
    // zero is fine.
    std::size_t i = 0;
    while (i < size && (field[i] == ' ' || field[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < size && (field[i] == '-' || field[i] == '+')) {
        negative = field[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < size && field[i] >= '0' && field[i] <= '9'; ++i) {
        // Capped after every digit, so a long digit string cannot overflow the 64-bit value. The
        // cap is one above INT32_MAX so that -2147483648 can still be reached.
        value = std::min<int64_t>(value * 10 + (field[i] - '0'), int64_t{INT32_MAX} + 1);
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Releases the request mutex when the send is over.
class MutexHold {
public:
    // Takes over a mutex that is already locked; it does not lock. It must be created only after
    // lock() has succeeded.
    explicit MutexHold(platform::ProcessMutex& mutex) : mutex_(mutex) {}
    ~MutexHold() { mutex_.unlock(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    platform::ProcessMutex& mutex_;
};

}  // namespace

CCommWnd::CCommWnd(platform::IpcWindowChannel& channel, CMasterManager& master,
                   IChannelEvents* events, ChannelLimits limits)
    : channel_(channel),
      master_(master),
      events_(events),
      limits_(limits),
      window_([this](platform::Message& message) { return Handle(message); }) {}

// Stops the time-out timers of latest-price requests and destroys the window in the body, before
// any member that Handle uses is gone. Nothing is sent to the program here: unregistering and
// stopping prices is the work of CloseChannel.
CCommWnd::~CCommWnd() {
    for (const auto& request : pending_) {
        if (request->kind() == RSS_REQ_LATEST_PRICE) {
            platform::KillWindowTimer(window_.handle(),
                                      kPriceTimeoutTimerBase + request->sequence());
        }
    }
    window_.destroy();
}

// Does nothing when the channel is open already. All three areas are needed; when one is missing,
// the error names each failed area with its cause, and the window and folder taken from an earlier
// header are forgotten. The mutex is opened once and kept across CloseChannel, so that a later
// opening uses it again.
platform::Result<void> CCommWnd::OpenChannel() {
    if (IsOpen()) {
        return {};
    }
    std::vector<RssSharedAreas::Failure> failures;
    std::unique_ptr<RssSharedAreas> areas = RssSharedAreas::Open(&failures);
    if (areas->request() == nullptr || areas->reply() == nullptr || areas->real() == nullptr) {
        std::string cause = "the program's shared areas are not open";
        for (const RssSharedAreas::Failure& failure : failures) {
            cause += std::string("; ") + RssSharedAreas::NameOf(failure.role) + ": " +
                     failure.error.text;
        }
        broker_ = 0;
        programFolder_.clear();
        return platform::Error{cause};
    }
    if (!mutex_) {
        platform::IpcError error;
        mutex_ = platform::ProcessMutex::Open(KX_RSS_MUTEX, &error);
        if (!mutex_) {
            return platform::Error{std::string("the request mutex ") + KX_RSS_MUTEX +
                                   " cannot be opened: " + error.text};
        }
    }
    RssChannelHeader header;
    // The header in the request area names the program's window, to which the requests go, and its
    // folder. areas_ is set last, so IsOpen becomes true only when both have been read.
    std::memcpy(&header, areas->request()->data(), sizeof header);
    broker_ = static_cast<platform::ProcessWindowHandle>(header.brokerWindow);
    programFolder_ = GetRssText(header.appPath);
    areas_ = std::move(areas);
    return {};
}

// The order matters: the unregistration and the price stops are requests themselves and need the
// open areas, so those are released last. With PriceCache::Free the price entries go too;
// otherwise they stay with their holder marks cleared, and a later SubscribePrice asks the program
// again. Pending requests are not removed here.
void CCommWnd::CloseChannel(PriceCache entries) {
    if (IsOpen()) {
        // Sent, not posted: the program reads a posted request from the request area only when
        // it gets to the post, and by then the stops below (or another process) have written
        // their own request there, so the unregistration was lost and notices kept coming.
        Request unregister;
        unregister.kind = RSS_REQ_REGISTER;
        unregister.wParam = 0;
        unregister.lParam = static_cast<int64_t>(Handle());
        (void)SendRequest(unregister);
    }
    for (const auto& [symbol, entry] : prices_) {
        UnsubscribePrice(symbol, PriceHolder::All);
    }
    if (entries == PriceCache::Free) {
        prices_.clear();
    }
    areas_.reset();
    broker_ = 0;
    programFolder_.clear();
}

bool CCommWnd::IsOpen() const {
    return areas_ && areas_->request() != nullptr && areas_->reply() != nullptr &&
           areas_->real() != nullptr;
}

platform::ProcessWindowHandle CCommWnd::Handle() const {
    return channel_.handleOf(window_.handle());
}

const platform::SharedMemory* CCommWnd::ReplyArea() const {
    return areas_ ? areas_->reply() : nullptr;
}

const platform::SharedMemory* CCommWnd::RealArea() const {
    return areas_ ? areas_->real() : nullptr;
}

platform::Result<uint32_t> CCommWnd::Fail(std::string cause) const {
    return platform::Error{"request not sent: " + std::move(cause)};
}

// Returns the sequence number, which does not mean that the request is still pending: an answer
// given at once has been decoded and its request removed by then. A posted request returns as soon
// as the message is queued, while a synchronous one waits for the program. An error carrying
// EINPROGRESS means that the program took the request and its outcome is unknown, so it must not
// be treated as unsent.
platform::Result<uint32_t> CCommWnd::SendRequest(const Request& request) {
    if (!IsOpen()) {
        return Fail("the channel to the program is not open");
    }
    // Checked before the mutex is taken: both parts go into the area one after the other, and the
    // record holds their common length in 32 bits.
    const std::size_t length = request.part1.size() + request.part2.size();
    if (length > KX_RSS_PAYLOAD_ROOM || length > UINT32_MAX) {
        return Fail("a payload of " + std::to_string(length) + " bytes exceeds the " +
                    std::to_string(KX_RSS_PAYLOAD_ROOM) + "-byte room of the request area");
    }
    if (broker_ == 0) {
        return Fail("the channel header names no program window");
    }
    // A send with a bound of its own keeps both of its waits within it.
    const auto started = std::chrono::steady_clock::now();
    const std::chrono::milliseconds mutexWait =
        request.within ? std::min(*request.within, limits_.mutexWait) : limits_.mutexWait;
    // A mutex whose owner died is held just like one acquired normally; the record and payload
    // that the owner left are overwritten below.
    switch (mutex_->lock(mutexWait)) {
        case platform::LockResult::Acquired:
        case platform::LockResult::AcquiredOwnerDied:
            break;
        case platform::LockResult::TimedOut:
            return Fail(std::string("the request mutex stayed taken for ") +
                        std::to_string(mutexWait.count()) +
                        " ms (another add-in process is sending)");
        case platform::LockResult::Failed:
            return Fail("the request mutex cannot be used");
    }
    // Every return from here on releases the mutex. A synchronous send keeps it until its answer
    // has been decoded from the reply area, so no other process that takes the mutex can send in
    // between.
    MutexHold hold(*mutex_);

    // A withdrawn request's message still waits at the program: it would take what is written
    // now. A nested send finds the waiting send's request here, never a withdrawn one.
    if (RssRequestState(*areas_->request()) == kRssRequestWithdrawn) {
        // The wait is counted from the withdrawal, or from the first time a send here meets the
        // mark. Sends fail until withdrawnLimit has passed; after that the area is written over
        // all the same.
        const auto now = Clock::now();
        if (!withdrawnSince_) {
            withdrawnSince_ = now;
        }
        if (now - *withdrawnSince_ < limits_.withdrawnLimit) {
            return Fail(
                "the program has not yet read the message of a withdrawn request (it does not "
                "answer)");
        }
    }
    withdrawnSince_.reset();

    // The next number not in use: a wrapped counter must not reuse a pending request's number.
    std::optional<uint32_t> sequence;
    // Numbers run from 0 to KX_RSS_MAX_ROWS and then start again. If the last number is 9999 and
    // the counter stands there while 9999 and 0 are pending, the third try gives 1.
    for (uint32_t tried = 0; tried <= KX_RSS_MAX_ROWS && !sequence; ++tried) {
        const uint32_t candidate = (nextSequence_ + tried) % (KX_RSS_MAX_ROWS + 1);
        if (FindRequest(candidate) == nullptr) {
            sequence = candidate;
        }
    }
    if (!sequence) {
        return Fail("every sequence number is in use by a pending request");
    }
    nextSequence_ = (*sequence + 1) % (KX_RSS_MAX_ROWS + 1);

    // The pending request owns a copy of its record and payload. WriteRequestArea needs them to
    // restore the area after a nested send, and ResendLatestPrice to ask again, when the caller's
    // bytes may be gone.
    auto pending = std::make_unique<PendingRequest>();
    _tag_Shared_Data_Info& record = pending->record;
    record.kind = request.kind;
    record.dataLength = static_cast<uint32_t>(length);
    record.hWnd = static_cast<int64_t>(Handle());
    record.seqNo = *sequence;
    record.confirmFlag = request.confirm ? 1 : 0;
    record.receiptFlag = request.receipt ? 1 : 0;
    record.followUpFlag = request.followUp ? 1 : 0;
    pending->payload.reserve(length);
    pending->payload.insert(pending->payload.end(), request.part1.begin(), request.part1.end());
    pending->payload.insert(pending->payload.end(), request.part2.begin(), request.part2.end());
    pending->synchronous = request.synchronous;
    // A copy of the totals as they stand now; later position rows do not change what belongs to
    // this request.
    if (request.kind == RSS_REQ_SETTLE_ALL) {
        pending->positionSums = sums_;
    }
    pending->deadline = Clock::now() + limits_.pendingLimit;

    // The request enters pending_ before its message goes out, because the reply can arrive while
    // the send below still waits and is matched by sequence number.
    WriteRequestArea(*pending);
    pending_.push_back(std::move(pending));
    ArmSweep();
    const uint32_t seq = *sequence;

    // The posted way: nothing waits, and an answer comes later as WM_RSS_REPLY. The mutex is
    // released on return, before the program has necessarily read the area.
    if (!request.synchronous) {
        const platform::IpcPostStatus posted =
            channel_.post(broker_, WM_RSS_REQUEST, static_cast<platform::WParam>(request.wParam),
                          static_cast<platform::LParam>(request.lParam));
        if (posted != platform::IpcPostStatus::Posted) {
            RemoveRequest(seq);
            return Fail(std::string("WM_RSS_REQUEST was not posted: ") + PostStatusText(posted));
        }
        // An unregistration and a price subscription get no answer.
        if ((request.kind == RSS_REQ_REGISTER && request.wParam != 1) ||
            request.kind == RSS_REQ_REALTIME) {
            RemoveRequest(seq);
        }
        return seq;
    }

    // What is left of the caller's bound after the wait for the mutex, but at least 1 ms: with a
    // bound of 500 ms and 120 ms spent, 380 ms remain if sendLimit allows that much.
    std::chrono::milliseconds sendLimit = limits_.sendLimit;
    if (request.within) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        sendLimit = std::clamp(*request.within - spent, std::chrono::milliseconds(1), sendLimit);
    }
    // Works as a stack: a handler that sends while this send waits pushes its own number on top.
    // OnReplyMessage looks here to tell whether a reply belongs to a send under way.
    sending_.push_back(seq);
    const platform::IpcSendResult sent =
        channel_.send(broker_, WM_RSS_REQUEST, static_cast<platform::WParam>(request.wParam),
                      static_cast<platform::LParam>(request.lParam), sendLimit);
    sending_.pop_back();
    // Not answered: withdrawn while Rq still holds it (before a waiting send's request is written
    // back below), or taken by the program all the same.
    enum class Unanswered { No, Withdrawn, TakenLate, TakenThenClosed };
    Unanswered unanswered = Unanswered::No;
    // The status alone does not tell whether the program has the request, since a wait can time
    // out after it was taken. Whether it can still be withdrawn from the area decides that. With
    // the channel closed meanwhile there is no area left to ask, and the request counts as
    // withdrawn.
    if (sent.status != platform::IpcSendStatus::Answered) {
        if (!IsOpen() || WithdrawRssRequest(*areas_->request())) {
            unanswered = Unanswered::Withdrawn;
        } else if (sent.status == platform::IpcSendStatus::TimedOut) {
            unanswered = Unanswered::TakenLate;
        } else {
            unanswered = Unanswered::TakenThenClosed;
        }
    }
    // Sent from a handler while another send waits (a reply the program delivered before it took
    // that request): the request area is that request's again, for the program to take it.
    if (!sending_.empty()) {
        if (const PendingRequest* outer = FindRequest(sending_.back())) {
            WriteRequestArea(*outer);
        }
    }
    if (unanswered == Unanswered::Withdrawn) {
        RemoveRequest(seq);
        // After a time-out the mark must stay, because the late message would otherwise make the
        // program take whatever is written next. The mark is cleared only when no outer send
        // waits: the area then holds that send's request again, and clearing its state would lose
        // it.
        if (sent.status == platform::IpcSendStatus::TimedOut) {
            withdrawnSince_ = Clock::now();  // its message still waits at the program
        } else if (IsOpen() && sending_.empty()) {
            // Its message never reached the program's window: nothing will read the mark.
            ClearRssRequestState(*areas_->request());
        }
        return Fail(std::string("WM_RSS_REQUEST was not taken: ") + SendStatusText(sent.status) +
                    "; the request was withdrawn");
    }
    // EINPROGRESS sets this apart from a request that was not sent. An order may have been carried
    // out, so sending it again could double it.
    if (unanswered == Unanswered::TakenThenClosed) {
        RemoveRequest(seq);
        return platform::Error{std::string("the program took the request, then ") +
                                   SendStatusText(sent.status) + ": its outcome is not known",
                               EINPROGRESS};
    }
    // Other kinds taken late are not failed here, as their answer comes as a message of its own.
    if (unanswered == Unanswered::TakenLate && IsAnsweredAtOnce(request.kind)) {
        // Its answer was in Rp for a moment that has passed.
        RemoveRequest(seq);
        return Fail("the program took the request but did not answer in time");
    }
    if (sent.result == -1) {
        RemoveRequest(seq);
        return Fail("the program's channel is not serving (its request or reply area is missing)");
    }
    // The timer id carries the sequence number, from which ResendLatestPrice finds the request
    // when the time-out passes.
    if (request.kind == RSS_REQ_LATEST_PRICE) {
        SetTimer(kPriceTimeoutTimerBase + seq, limits_.priceTimeout);
        return seq;
    }
    // This relies on the numeric order of the kinds: those above RSS_REQ_PRODUCT_MASTER stay
    // pending for a WM_RSS_REPLY or until their deadline.
    if (request.kind > RSS_REQ_PRODUCT_MASTER) {
        return seq;
    }
    if (request.kind == RSS_REQ_REALTIME) {
        RemoveRequest(seq);
        return seq;
    }
    // The answer may have come already as the WM_RSS_REPLY the program sends for it while this
    // send waited (which took the request away or handed it on); else it is in Rp now.
    PendingRequest* still = FindRequest(seq);
    if (still == nullptr || !IsAnsweredAtOnce(request.kind)) {
        return seq;
    }
    if (request.kind == RSS_REQ_REGISTER) {
        // Rp holds a registration's answer only when the program sent its reply; without it
        // (the program logs in first) the reply comes later.
        if (request.wParam != 1) {
            RemoveRequest(seq);
        }
        return seq;
    }
    if (DecodeImmediate(*still)) {
        RemoveRequest(seq);
    }
    return seq;
}

// Record first, payload next, the Ready mark last, so that the program cannot take a half-written
// request. The caller must hold the request mutex; the payload fits because SendRequest checked
// its length.
void CCommWnd::WriteRequestArea(const PendingRequest& request) {
    if (!IsOpen()) {
        return;  // closed by a handler while a send waited
    }
    unsigned char* area = areas_->request()->data();
    // A local copy, so the pending record itself keeps its own state.
    _tag_Shared_Data_Info record = request.record;
    record.takeState = 0;  // not Ready until the payload is in place
    std::memcpy(area + KX_RSS_RECORD_OFFSET, &record, sizeof record);
    if (!request.payload.empty()) {
        std::memcpy(area + KX_RSS_PAYLOAD_OFFSET, request.payload.data(), request.payload.size());
    }
    MarkRssRequestReady(*areas_->request());
}

// Also stops the time-out timer of a latest-price request. Pointers from FindRequest to this
// request are dead afterwards; an unknown number is ignored.
void CCommWnd::RemoveRequest(uint32_t sequence) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if ((*it)->sequence() == sequence) {
            if ((*it)->kind() == RSS_REQ_LATEST_PRICE) {
                KillTimer(kPriceTimeoutTimerBase + sequence);
            }
            pending_.erase(it);
            return;
        }
    }
}

// The pointer stays good while other requests are added or removed, since each is allocated on its
// own, but not after its own removal. Look it up again after any call that can run handlers.
PendingRequest* CCommWnd::FindRequest(uint32_t sequence) {
    for (const auto& request : pending_) {
        if (request->sequence() == sequence) {
            return request.get();
        }
    }
    return nullptr;
}

// Reads the row count written as decimal digits at the start of the reply area. A single character
// that is not a digit makes it invalid, which keeps the callers from reading rows that are not
// there.
std::optional<uint32_t> CCommWnd::ReadCount(std::size_t rowSize) const {
    const platform::SharedMemory* reply = ReplyArea();
    if (reply == nullptr || reply->size() < KX_RSS_SYNC_ROWS_OFFSET) {
        return std::nullopt;
    }
    uint32_t count = 0;
    for (std::size_t i = 0; i < KX_RSS_COUNT_DIGITS; ++i) {
        const unsigned char c = reply->data()[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        count = count * 10 + (c - '0');
    }
    // Divides the room by the row size instead of multiplying the count, so the test cannot
    // overflow.
    if (count > KX_RSS_MAX_ROWS || (reply->size() - KX_RSS_SYNC_ROWS_OFFSET) / rowSize < count) {
        return std::nullopt;
    }
    return count;
}

// Moves the answer in the reply area into the data kept here. True means that the request is
// finished and can be removed, also when the row count was unreadable: the previous rows then stay
// as they were. False means no area, a registration not answered with "OK", or a kind whose answer
// is not read here. It must run while the area still holds this request's answer.
bool CCommWnd::DecodeImmediate(PendingRequest& request) {
    const platform::SharedMemory* reply = ReplyArea();
    if (reply == nullptr) {
        return false;
    }
    const unsigned char* rows = reply->data() + KX_RSS_SYNC_ROWS_OFFSET;
    switch (request.kind()) {
        case RSS_REQ_REGISTER: {
            // Registered only on exactly "OK": anything else stays pending for its handling.
            std::memcpy(request.record.replyCopy, reply->data(), sizeof request.record.replyCopy);
            return std::memcmp(request.record.replyCopy, "OK\0", 3) == 0;
        }
        case RSS_REQ_ACCOUNT:
            std::memcpy(&account_, reply->data(), sizeof account_);
            return true;
        case RSS_REQ_WORKING_ORDERS:
            if (const auto count = ReadCount(sizeof(_tag_OrderInfo))) {
                orders_.resize(*count);
                std::copy_n(rows, *count * sizeof(_tag_OrderInfo),
                            reinterpret_cast<unsigned char*>(orders_.data()));
            }
            return true;
        case RSS_REQ_POSITIONS:
            if (const auto count = ReadCount(sizeof(_tag_PositionInfo))) {
                // The old totals must go together with the old rows, because KeepPositionRow adds
                // each new row to sums_ and would otherwise count on top of them.
                ClearPositions();
                positions_.resize(*count);
                std::copy_n(rows, *count * sizeof(_tag_PositionInfo),
                            reinterpret_cast<unsigned char*>(positions_.data()));
                for (_tag_PositionInfo& row : positions_) {
                    KeepPositionRow(row);
                }
                ++positionsVersion_;
            }
            return true;
        case RSS_REQ_RELAY_ORDERS:
            if (const auto count = ReadCount(sizeof(_tag_RelayOrderInfo))) {
                relayOrders_.resize(*count);
                std::copy_n(rows, *count * sizeof(_tag_RelayOrderInfo),
                            reinterpret_cast<unsigned char*>(relayOrders_.data()));
            }
            return true;
        case RSS_REQ_PRODUCT_MASTER:
            if (const auto count = ReadCount(sizeof(tagRSS_MASTER_INFO))) {
                for (uint32_t i = 0; i < *count; ++i) {
                    tagRSS_MASTER_INFO row;
                    // Copied out first, since a row inside the area need not be aligned for its
                    // type.
                    std::memcpy(&row, rows + i * sizeof row, sizeof row);
                    master_.StoreMasterRow(row);
                }
            }
            return true;
        default:
            return false;
    }
}

std::string CCommWnd::LoginId() const {
    return GetRssText(account_.loginId);
}

bool CCommWnd::IsAutoNetting() const {
    return account_.isFifo[0] == '1';
}

// Rows and totals are cleared together, as the totals are built from the rows. The version tells
// readers that what they derived from the positions is out of date.
void CCommWnd::ClearPositions() {
    positions_.clear();
    sums_.clear();
    ++positionsVersion_;
}

// Null when the symbol has no positions. The pointer leads into sums_ and is good only until
// positions are next added or cleared. The sums keep at most 7 characters, so a longer symbol
// finds nothing.
const _tag_PositionSumInfo* CCommWnd::FindPositionSum(std::string_view symbol) const {
    for (const _tag_PositionSumInfo& sum : sums_) {
        if (std::string_view(sum.symbol, ::strnlen(sum.symbol, sizeof sum.symbol)) == symbol) {
            return &sum;
        }
    }
    return nullptr;
}

// The stored copy is the one that is changed; the caller's row stays as the program sent it.
void CCommWnd::AddPositionRow(const _tag_PositionInfo& row) {
    positions_.push_back(row);
    KeepPositionRow(positions_.back());
    ++positionsVersion_;
}

// Completes a row that is already in positions_ and adds it to its symbol's total. It must run
// exactly once for each row: a second run would count the quantity twice and append to the
// currency again. A quote currency "USD" becomes "USD/JPY" as far as the field has room, and an
// empty one stays empty.
void CCommWnd::KeepPositionRow(_tag_PositionInfo& row) {
    const std::size_t currency = ::strnlen(row.quoteCurrency, sizeof row.quoteCurrency);
    if (currency > 0) {
        // The yen pair of the quote currency, cut to the field and terminated.
        char pair[sizeof row.quoteCurrency] = {};
        const std::size_t kept = std::min(currency, sizeof pair - 1);
        std::memcpy(pair, row.quoteCurrency, kept);
        std::memcpy(pair + kept, "/JPY", std::min<std::size_t>(4, sizeof pair - 1 - kept));
        std::memcpy(row.quoteCurrency, pair, sizeof pair);
    }

    // The symbol as the sums keep it: at most 7 characters, zero-padded.
    char symbol[sizeof(_tag_PositionSumInfo::symbol)] = {};
    std::memcpy(symbol, row.currencyPair,
                ::strnlen(row.currencyPair, std::min(sizeof row.currencyPair, sizeof symbol - 1)));
    const int32_t quantity = QuantityOf(row.noSettledAmount, sizeof row.noSettledAmount);
    // Only the exact text "3" counts as a buy; any other text goes into otherTotal.
    const bool buy = row.buySellType[0] == '3' && row.buySellType[1] == '\0';
    _tag_PositionSumInfo* sum = nullptr;
    for (_tag_PositionSumInfo& kept : sums_) {
        // The whole field can be compared because both sides are zero-padded after the symbol.
        if (std::memcmp(kept.symbol, symbol, sizeof symbol) == 0) {
            sum = &kept;
            break;
        }
    }
    if (sum == nullptr) {
        sums_.push_back(_tag_PositionSumInfo{});
        sum = &sums_.back();
        std::memcpy(sum->symbol, symbol, sizeof symbol);
    }
    int32_t& total = buy ? sum->buyTotal : sum->otherTotal;
    total = SaturatingAdd(total, quantity);
}

// For All this answers whether either holder has the prices, not whether both do.
bool PriceEntry::heldBy(PriceHolder holder) const {
    switch (holder) {
        case PriceHolder::Market:
            return byte(kMarketByte) != 0;
        case PriceHolder::Margin:
            return byte(kMarginByte) != 0;
        case PriceHolder::All:
            return byte(kMarketByte) != 0 || byte(kMarginByte) != 0;
    }
    return false;
}

PriceEntry* CCommWnd::FindPriceEntry(std::string_view symbol) {
    const auto found = prices_.find(std::string(symbol));
    return found == prices_.end() ? nullptr : found->second.get();
}

// An entry that exists is returned with its prices and holders untouched. The key is the symbol
// cut to the record's field, and FindPriceEntry compares with that cut text.
PriceEntry& CCommWnd::AddPriceEntry(std::string_view symbol) {
    const std::string key(symbol.substr(0, sizeof(RssRealPriceRecord::currencyPair) - 1));
    std::unique_ptr<PriceEntry>& entry = prices_[key];
    if (!entry) {
        entry = std::make_unique<PriceEntry>();
        std::memcpy(entry->record.currencyPair, key.data(), key.size());
    }
    return *entry;
}

// Sends no stop to the program. A subscribed symbol needs UnsubscribePrice first, which reads the
// entry.
void CCommWnd::RemovePriceEntry(std::string_view symbol) {
    prices_.erase(std::string(symbol));
}

// Sends a price request whose result nobody waits for. A wParam of 1 starts the prices, as in
// SubscribePrice, and 2 stops them.
void CCommWnd::SendRealtime(const char (&symbol)[8], uint64_t wParam) {
    Request request;
    request.kind = RSS_REQ_REALTIME;
    request.part1 = std::span(reinterpret_cast<const unsigned char*>(symbol), sizeof symbol);
    request.wParam = wParam;
    (void)SendRequest(request);
}

// Needs an entry from AddPriceEntry and a single holder; All is refused. The program is asked only
// for the first holder, and the mark is set only after the send succeeded, so a failed
// subscription can be tried again.
bool CCommWnd::SubscribePrice(std::string_view symbol, PriceHolder holder) {
    PriceEntry* entry = FindPriceEntry(symbol);
    if (entry == nullptr || holder == PriceHolder::All) {
        return false;
    }
    char& mine = entry->byte(holder == PriceHolder::Market ? PriceEntry::kMarketByte
                                                           : PriceEntry::kMarginByte);
    if (entry->heldBy(PriceHolder::All)) {
        // The prices run already, for this holder or the other: this holder holds them too, so
        // that they run on when the other lets go.
        mine = 1;
        return true;
    }
    Request request;
    request.kind = RSS_REQ_REALTIME;
    request.part1 = std::span(reinterpret_cast<const unsigned char*>(entry->record.currencyPair),
                              sizeof entry->record.currencyPair);
    request.wParam = 1;
    if (!SendRequest(request)) {
        return false;
    }
    mine = 1;
    return true;
}

// Here All lets both holders go. If Market and Margin both hold a symbol, releasing Market leaves
// the margin mark set and sends nothing; releasing Margin afterwards sends the stop. The marks are
// cleared even when the channel is closed.
void CCommWnd::UnsubscribePrice(std::string_view symbol, PriceHolder holder) {
    PriceEntry* entry = FindPriceEntry(symbol);
    if (entry == nullptr) {
        return;
    }
    char& market = entry->byte(PriceEntry::kMarketByte);
    char& margin = entry->byte(PriceEntry::kMarginByte);
    const bool held = market != 0 || margin != 0;
    if (holder != PriceHolder::Margin) {
        market = 0;
    }
    if (holder != PriceHolder::Market) {
        margin = 0;
    }
    // The prices stop when the last holder lets go; a stop for prices this window never started
    // could end another window's in the program.
    if (held && market == 0 && margin == 0 && IsOpen()) {
        SendRealtime(entry->record.currencyPair, 2);
    }
}

// Asks again for a latest price whose time-out passed, as a new request with a number and timer of
// its own. False means that the timer belongs to no waiting latest-price request, and Handle then
// passes the tick on.
bool CCommWnd::ResendLatestPrice(std::uintptr_t timer) {
    if (timer < kPriceTimeoutTimerBase || timer > kPriceTimeoutTimerBase + KX_RSS_MAX_ROWS) {
        return false;
    }
    const uint32_t sequence = static_cast<uint32_t>(timer - kPriceTimeoutTimerBase);
    PendingRequest* old = FindRequest(sequence);
    if (old == nullptr || old->kind() != RSS_REQ_LATEST_PRICE) {
        return false;
    }
    // The symbol: at most 7 characters of the old request's payload, in an 8-byte block.
    unsigned char symbol[sizeof(RssPairCodeRequest)] = {};
    const std::size_t length = ::strnlen(reinterpret_cast<const char*>(old->payload.data()),
                                         std::min(old->payload.size(), sizeof symbol - 1));
    std::memcpy(symbol, old->payload.data(), length);
    // Only now, after the symbol was copied: this destroys the request that old points to, and it
    // stops the timer, which would otherwise tick again.
    RemoveRequest(sequence);
    Request again;
    again.kind = RSS_REQ_LATEST_PRICE;
    again.part1 = symbol;
    (void)SendRequest(again);
    return true;
}

// This and the other Post functions put the work into the window's own queue. Handle passes it to
// events_ from the message loop, not inside this call; false means that the message was not
// queued.
bool CCommWnd::PostCellQueue() {
    return platform::PostWindowMessage(window_.handle(), WM_RSS_CELL_QUEUE, 0, 0) ==
           platform::PostStatus::Posted;
}

bool CCommWnd::PostExcelUpdate(uint64_t wParam, int64_t lParam) {
    return platform::PostWindowMessage(
               window_.handle(), WM_RSS_EXCEL_UPDATE, static_cast<platform::WParam>(wParam),
               static_cast<platform::LParam>(lParam)) == platform::PostStatus::Posted;
}

bool CCommWnd::PostOrderReply(uint32_t sequence) {
    return platform::PostWindowMessage(window_.handle(), WM_RSS_ORDER_REPLY, sequence, 0) ==
           platform::PostStatus::Posted;
}

bool CCommWnd::PostNotice(uint64_t wParam, int64_t lParam) {
    return platform::PostWindowMessage(
               window_.handle(), WM_RSS_NOTICE, static_cast<platform::WParam>(wParam),
               static_cast<platform::LParam>(lParam)) == platform::PostStatus::Posted;
}

bool CCommWnd::SetTimer(std::uintptr_t id, std::chrono::milliseconds interval) {
    return platform::SetWindowTimer(window_.handle(), id, interval);
}

bool CCommWnd::KillTimer(std::uintptr_t id) {
    return platform::KillWindowTimer(window_.handle(), id);
}

// One timer serves all pending requests. It ticks every quarter of the limit, within 10 to 1000
// ms: a limit of 2 s gives 500 ms, one of 60 s gives 1000 ms, so a request can outlast its
// deadline by about one tick. If the timer cannot be set, the next send tries again.
void CCommWnd::ArmSweep() {
    if (!sweepArmed_ && !pending_.empty()) {
        const auto interval = std::clamp(limits_.pendingLimit / 4, std::chrono::milliseconds(10),
                                         std::chrono::milliseconds(1000));
        sweepArmed_ = SetTimer(kPendingSweepTimer, interval);
    }
}

void CCommWnd::SweepExpired() {
    const auto now = Clock::now();
    for (std::size_t i = 0; i < pending_.size();) {
        if (pending_[i]->deadline > now) {
            ++i;
            continue;
        }
        // Read before the callback, which may remove the request and leave nothing to ask.
        const uint32_t sequence = pending_[i]->sequence();
        if (events_ != nullptr) {
            events_->OnRequestExpired(*pending_[i]);
        }
        // The owner may have removed it (or others) meanwhile.
        RemoveRequest(sequence);
        // The callback may have removed or added any number of requests, so the index means
        // nothing now and the scan starts over. It ends because each round removes an expired
        // request.
        i = 0;
    }
    if (pending_.empty()) {
        KillTimer(kPendingSweepTimer);
        sweepArmed_ = false;
    }
}

// Runs while the program waits for the reply message to be handled, so it does little. The answer
// of a send under way is decoded directly; any other reply is copied and left to HandleTakenReply.
// A registration not answered with "OK" also goes the second way.
void CCommWnd::OnReplyMessage(uint32_t sequence) {
    if (ReplyArea() == nullptr) {
        return;
    }
    PendingRequest* request = FindRequest(sequence);
    if (request == nullptr) {
        return;  // a reply for a request already removed
    }
    const bool beingSent = std::find(sending_.begin(), sending_.end(), sequence) != sending_.end();
    if (beingSent && request->synchronous && IsAnsweredAtOnce(request->kind())) {
        // The answer of the send under way: Rp is its own while this reply is being taken.
        if (DecodeImmediate(*request)) {
            RemoveRequest(sequence);
            return;
        }
    }
    if (events_ == nullptr) {
        return;
    }
    // Taken now, handled from the queue: the program waits for this handler only to know that
    // the reply was read, and its next reply may overwrite Rp as soon as it returns.
    const platform::SharedMemory* area = ReplyArea();
    // Reuses the buffer of the last handled reply, which saves allocating one of the area's full
    // size for each reply.
    std::vector<unsigned char> bytes = std::move(spareReply_);
    bytes.assign(area->data(), area->data() + area->size());
    taken_.push_back({sequence, std::move(bytes)});
    if (platform::PostWindowMessage(window_.handle(), WM_RSS_REPLY_TAKEN, 0, 0) !=
        platform::PostStatus::Posted) {
        // The queue refused the message: the replies taken so far are handled now, in order.
        while (!taken_.empty()) {
            HandleTakenReply();
        }
    }
}

// Handles the oldest reply taken, one for each WM_RSS_REPLY_TAKEN. The request is not removed
// here: that is left to the receiver of OnReply, or to the sweep at its deadline.
void CCommWnd::HandleTakenReply() {
    // Can be empty when OnReplyMessage had to handle the waiting replies itself and their messages
    // arrive afterwards.
    if (taken_.empty()) {
        return;
    }
    // Taken off the queue before the handler runs, because the handler may send and so let further
    // replies be queued.
    TakenReply reply = std::move(taken_.front());
    taken_.pop_front();
    PendingRequest* request = FindRequest(reply.sequence);
    if (request == nullptr || events_ == nullptr) {
        return;  // its request was removed (expired, or the channel went) meanwhile
    }
    events_->OnReply(*request, reply.bytes);
    // Given back only after the handler has finished with the bytes.
    spareReply_ = std::move(reply.bytes);
}

platform::MessageResult CCommWnd::Handle(platform::Message& message) {
    switch (message.message) {
        case WM_RSS_REPLY:
            OnReplyMessage(static_cast<uint32_t>(message.wParam));
            return 0;
        case WM_RSS_ORDER_REPLY:
            if (events_ != nullptr) {
                events_->OnOrderReply(static_cast<uint32_t>(message.wParam));
            }
            return 0;
        case WM_RSS_NOTICE:
            if (events_ != nullptr) {
                events_->OnNotice(message.wParam, message.lParam);
            }
            return 0;
        case WM_RSS_EXCEL_UPDATE:
            if (events_ != nullptr) {
                events_->OnExcelUpdate(message.wParam, message.lParam);
            }
            return 0;
        case WM_RSS_CELL_QUEUE:
            if (events_ != nullptr) {
                events_->OnCellQueue();
            }
            return 0;
        case WM_RSS_REPLY_TAKEN:
            HandleTakenReply();
            return 0;
        case platform::kTimerMessage:
            // The order decides who owns a tick: first the sweep, then price time-outs left from a
            // closed channel, which are only stopped, then a price request to send again.
            // ResendLatestPrice does its work inside the condition, so its branch is empty. Any
            // other timer goes to events_.
            if (message.wParam == kPendingSweepTimer) {
                SweepExpired();
            } else if (!IsOpen() && message.wParam >= kPriceTimeoutTimerBase &&
                       message.wParam <= kPriceTimeoutTimerBase + KX_RSS_MAX_ROWS) {
                KillTimer(message.wParam);  // a latest-price time-out of a closed channel
            } else if (ResendLatestPrice(message.wParam)) {
            } else if (events_ != nullptr) {
                events_->OnTimer(message.wParam);
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace rss
