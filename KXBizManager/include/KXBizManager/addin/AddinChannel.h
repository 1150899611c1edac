#pragma once
// The trading program's side of the spreadsheet add-in channel: its shared areas, the snapshot
// of a request, the reply area's writers and the list of windows that receive notices. The byte
// layouts are those of AddinChannelLayout.h.
//
// Rules
// - The broker creates the four areas in their order; a name that another running instance
//   owns, or that cannot be made, leaves that area absent for this instance.
// - A request is read once, when its WM_RSS_REQUEST is handled: the record and the payload its
//   kind describes are copied out of the request area, and everything later works on that
//   copy, so a request written afterwards cannot change one that is still pending.
// - Every count and length read from the request area is checked against the area; a request
//   that does not fit, carries an unterminated count or has an unknown kind is invalid, and its
//   reason is kept for the error reply.
// - The reply writers never write past the reply area. Texts are converted to CP932, cut on a
//   character boundary to leave room for their terminator, and NUL-padded. A list's count is
//   the number of rows actually written, at most KX_RSS_MAX_ROWS.
// UI thread only (the areas are shared with the add-in's process, not with other threads).
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/SharedMemory.h"

#pragma GCC visibility push(default)

// ---- Text fields ----

// Writes the CP932 form of the UTF-8 text into a field of size bytes: at most size - 1 bytes,
// never half a character, the rest NUL. A character CP932 lacks becomes the replacement
// character.
void PutRssText(char* field, std::size_t size, std::string_view utf8);
template <std::size_t N>
void PutRssText(char (&field)[N], std::string_view utf8) {
    PutRssText(field, N, utf8);
}
// The same for the few fields that have no terminator (the per-product pair codes behind the
// margin record): up to size bytes.
void PutRssUnterminatedText(char* field, std::size_t size, std::string_view utf8);

// The UTF-8 text of a CP932 field: up to its first NUL or its end, whichever comes first.
std::string GetRssText(const char* field, std::size_t size);
template <std::size_t N>
std::string GetRssText(const char (&field)[N]) {
    return GetRssText(field, N);
}

// ---- Areas ----

enum class RssAreaRole { Request, Reply, Real, Reply2 };

class RssSharedAreas {
public:
    struct Failure {
        RssAreaRole role;
        std::string message;  // the user's message: a creation or a mapping error
        platform::IpcError error;
    };

    // The broker's side: creates the four areas in order. An area whose name another running
    // instance owns stays absent without a failure; other failures are listed.
    static std::unique_ptr<RssSharedAreas> Create(std::vector<Failure>* failures = nullptr);
    // The add-in's side: opens the areas that exist. Never creates.
    static std::unique_ptr<RssSharedAreas> Open(std::vector<Failure>* failures = nullptr);

    // Null when the area is absent.
    platform::SharedMemory* area(RssAreaRole role) const;
    platform::SharedMemory* request() const { return area(RssAreaRole::Request); }
    platform::SharedMemory* reply() const { return area(RssAreaRole::Reply); }
    platform::SharedMemory* real() const { return area(RssAreaRole::Real); }

    static const char* NameOf(RssAreaRole role);

private:
    std::unique_ptr<platform::SharedMemory> areas_[4];
};

// The messages the broker shows when an area cannot be made or mapped.
inline constexpr const char* kRssCreateAreaError = "ファイルマッピングオブジェクトの作成エラー";
inline constexpr const char* kRssMapAreaError = "ファイルのマッピングエラー";

// The add-in process's socket (the spreadsheet's link to it) in the user's private IPC folder:
// while a process of the user listens there, the program starts no other.
inline constexpr const char* kRssAddinSocketName = "RSSZentiq.sock";

// Writes the channel header: the broker window's cross-process handle and the program folder.
// False when the request area is missing.
bool WriteRssChannelHeader(platform::SharedMemory* request, platform::ProcessWindowHandle broker,
                           std::string_view appPath);

// ---- Requests ----

// A request as read from the request area when it was announced.
struct RssRequest {
    _tag_Shared_Data_Info record{};
    // Part 1 and part 2 of the payload, as far as the kind reads them.
    std::vector<unsigned char> payload;
    // Empty when the request is valid; else why it is not.
    std::string invalidReason;

    bool valid() const { return invalidReason.empty(); }
    uint32_t kind() const { return record.kind; }
    platform::ProcessWindowHandle replyWindow() const {
        return static_cast<platform::ProcessWindowHandle>(record.hWnd);
    }
    uint32_t sequence() const { return record.seqNo; }
    // The payload as the structure T when it holds at least sizeof(T) bytes from offset.
    template <typename T>
    std::optional<T> payloadAs(std::size_t offset = 0) const {
        if (offset > payload.size() || payload.size() - offset < sizeof(T)) {
            return std::nullopt;
        }
        T value;
        std::memcpy(&value, payload.data() + offset, sizeof(T));
        return value;
    }
};

// Number of payload bytes part 1 of a kind holds (0 for kinds without payload); nullopt for a
// kind the channel does not know.
std::optional<std::size_t> RssPayloadPartOneSize(uint32_t kind);

// Copies the request record and its payload out of the request area and checks them. The area
// must be at least KX_RSS_PAYLOAD_OFFSET bytes; a smaller one gives an invalid request.
RssRequest TakeRssRequest(const platform::SharedMemory& request);

// Who has the request record in the request area (its takeState, changed atomically by both
// processes): a request is taken at most once, and a writer that gave up waiting knows for
// certain whether the program took it.
// - The writer writes the record and payload, then marks it Ready.
// - A WM_RSS_REQUEST takes a Ready record and marks it Taken. A frame that finds it Taken (a
//   second frame for one record) or Withdrawn takes nothing; one that finds it Withdrawn marks it
//   Taken, so the writer sees that the frame of its withdrawn request has been read. A record
//   of a writer that does not mark it (takeState 0 or anything else) is taken as it stands.
// - A writer whose send was not answered in time withdraws a Ready record (it is then never
//   taken); it cannot withdraw one Taken (the program has it and answers it). It does not write
//   the next record while the area holds a Withdrawn one: that request's frame still waits at
//   the program, and would take the next record as its own.
enum RssTakeState : uint32_t {
    kRssRequestReady = 0x5251'0001,
    kRssRequestTaken = 0x5251'0002,
    kRssRequestWithdrawn = 0x5251'0003,
};
// The record's state as it stands (0 when the area cannot hold a record).
uint32_t RssRequestState(const platform::SharedMemory& request);
// Marks the record written (Ready), after its bytes.
void MarkRssRequestReady(platform::SharedMemory& request);
// The request a WM_RSS_REQUEST takes (see above); nullopt when it takes none.
std::optional<RssRequest> ClaimRssRequest(platform::SharedMemory& request);
// Withdraws a Ready record; false when it is not Ready (taken, or not marked).
bool WithdrawRssRequest(platform::SharedMemory& request);
// Clears the mark of a withdrawn record whose message never reached the program (the send
// failed before the program could read it), so that nothing waits for that message.
void ClearRssRequestState(platform::SharedMemory& request);

// Reads the unit count of a cancel payload: digits terminated within the 5-byte field.
std::optional<uint32_t> ParseRssCancelCount(const RssCancelListHead& head);

// ---- Replies ----

class RssReplyArea {
public:
    explicit RssReplyArea(platform::SharedMemory& reply) : reply_(reply) {}

    // Writes a reply head at offset 0 (zero-filled first).
    void writeHead(std::string_view status, std::string_view errorCode,
                   std::string_view errorMessage);
    void writeHead(const _tag_Response_Data_Info& head);
    // Copies size bytes to offset; false, writing nothing, when they do not fit.
    bool write(std::size_t offset, const void* data, std::size_t size);
    std::size_t size() const { return reply_.size(); }

private:
    platform::SharedMemory& reply_;
};

// A counted list in the reply area: the four-digit count at countOffset, packed rows after it.
// Rows past the area or past KX_RSS_MAX_ROWS are refused; the count written by finish() is the
// number of rows written. The count field is "0000" from construction on.
class RssListWriter {
public:
    RssListWriter(RssReplyArea& area, std::size_t countOffset, std::size_t rowSize);
    // False, writing nothing, when the row does not fit.
    bool append(const void* row);
    template <typename Row>
    bool appendRow(const Row& row) {
        return rowSize_ == sizeof(Row) && append(&row);
    }
    // Writes the count and returns it.
    uint32_t finish();
    uint32_t count() const { return count_; }

private:
    RssReplyArea& area_;
    std::size_t countOffset_;
    std::size_t rowSize_;
    uint32_t count_ = 0;
};

// ---- Notice windows ----

// How long the real area is kept for a window that reads a price record: past it the next
// record is written for the others, and the late window gets only the latest record of each
// pair once it answers.
inline constexpr std::chrono::milliseconds kRssNoticeReadLimit{500};
// A window that leaves a notice unanswered this long is dropped from the notice list.
inline constexpr std::chrono::milliseconds kRssNoticeDropLimit{10'000};
// Price records that wait for one window at most (the latest of each pair and kind; the oldest
// goes past it).
inline constexpr std::size_t kRssMaxWaitingRecords = 256;

// The windows registered for notices, in registration order, without duplicates. A window whose
// process closed its channel, that no longer exists, or that stays behind with its notices, is
// dropped.
//
// Notices never make the UI thread wait for a window. Data-changed and closing notices are
// posted; the session notice is sent without waiting. Price records travel through the one real
// area: a record is written there and sent, without waiting, to every window that has read the
// previous one; the next record is written when they have all answered, or when the windows
// still reading have had kRssNoticeReadLimit. Meanwhile the records wait per window, only the
// latest of each pair and kind, so a slow window gets every pair's latest price and no backlog.
class RssNoticeWindows : public platform::IpcProcessListener {
public:
    explicit RssNoticeWindows(platform::IpcWindowChannel* channel,
                              std::chrono::milliseconds readLimit = kRssNoticeReadLimit,
                              std::chrono::milliseconds dropLimit = kRssNoticeDropLimit);
    ~RssNoticeWindows() override;
    RssNoticeWindows(const RssNoticeWindows&) = delete;
    RssNoticeWindows& operator=(const RssNoticeWindows&) = delete;

    // False when the window was registered already.
    bool add(platform::ProcessWindowHandle window);
    // Later windows move up. False when it was not registered.
    bool remove(platform::ProcessWindowHandle window);
    const std::vector<platform::ProcessWindowHandle>& windows() const { return windows_; }

    enum class Delivery { Post, Send };
    // Posts the notice to every window in order, or sends it to every window without waiting
    // for the answers (timeLimit is not waited for: it is kept for callers' sake). Windows
    // found dead are dropped. Returns the number of windows the notice went out to.
    std::size_t notify(uint32_t wParam, platform::LParam lParam, Delivery delivery,
                       std::chrono::milliseconds timeLimit);
    // A price record (RSS_NOTICE_PRICE with lParam) for every window, through the real area as
    // the class comment says. Returns the number of windows it went out to at once (the others
    // get it, or a later record of its pair, when they have read what they hold).
    std::size_t publish(platform::SharedMemory& real, const RssRealPriceRecord& record,
                        uint32_t lParam);
    // Records waiting for the window (for tests and diagnostics).
    std::size_t waitingRecords(platform::ProcessWindowHandle window) const;

    void onProcessClosed(uint32_t processId) override;

private:
    struct Waiting {
        RssRealPriceRecord record;
        uint32_t lParam;
    };
    struct Reader {
        uint64_t call = 0;  // the unanswered price notice; 0 when none
        std::chrono::steady_clock::time_point sentAt{};
        std::vector<Waiting> waiting;  // oldest first, one per pair and kind
    };
    void deliver();
    void answered(platform::ProcessWindowHandle window, uint64_t call,
                  const platform::IpcSendResult& result);
    void watch(bool on);
    void onTimer();
    void forgetReader(platform::ProcessWindowHandle window);

    platform::IpcWindowChannel* channel_;
    std::chrono::milliseconds readLimit_;
    std::chrono::milliseconds dropLimit_;
    std::vector<platform::ProcessWindowHandle> windows_;
    std::map<platform::ProcessWindowHandle, Reader> readers_;
    platform::SharedMemory* real_ = nullptr;
    std::unique_ptr<platform::MessageWindow> timerWindow_;
    bool watching_ = false;
    bool delivering_ = false;
    // Notices sent without waiting whose answers are still to come.
    std::set<uint64_t> noticeCalls_;
    // The record publish() counts the windows of.
    const RssRealPriceRecord* counting_ = nullptr;
    std::size_t counted_ = 0;
    platform::ListenerList<platform::IpcProcessListener>::Registration registration_;
};

#pragma GCC visibility pop
