// The request pacer: per paced path one request per period, the rest queued and sent one per
// tick of the path's timer.
#include "bridge/RequestPacer.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "KXCommonLib/bridge/RequestPathTable.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/UiThread.h"
#include "tradeagent-api/VodavoZeverListener.h"
#include "tradeagent-api/VodavoZeverMessage.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace bridge {

namespace {

constexpr const char* kUnpacedLoginPath = "login/Login";

// The tick that answers queued requests from the shared reply; the paths' ids are four-digit.
constexpr int32_t kAnswerTimerId = 1;

bool IsGoodReply(const kxl::VodavoZeverMessage& reply) {
    const kxl::RefCountedPtr<kxl::FieldValue> status =
        reply.header().getFieldValue(kxl::VarendaVuzadiFxConstants::HEADER_FLDNAME_STATUS);
    return status && status->getFieldType() == kxl::FIELD_STRING &&
           status->asString() == kxl::VarendaVuzadiFxConstants::RESPONSE_STATUS_OK;
}

// How long a synchronous request waits, beyond one period per queued request, for its path's
// queue to drain before it leaves anyway.
constexpr std::chrono::seconds kDrainMargin{10};

std::string PathOfUnit(const CRequestUnitInfo& unit) {
    return unit.message ? unit.message->header().getMessageTypeId() : std::string();
}

bool RequesterWindowGone(const CRequestUnitInfo& unit) {
    return unit.requesterWindow != 0 && !platform::IsWindowAlive(unit.requesterWindow);
}

void LogReleased(const CRequestUnitInfo& unit, const char* why) {
    std::cerr << "[bridge] a queued " << PathOfUnit(unit) << " request was released unsent: " << why
              << "\n";
}

// The request whose outcome is being reported although it never left.
const kxl::VodavoZeverMessage* g_unsentOutcomeRequest = nullptr;
bool g_unsentOutcomeActive = false;

}  // namespace

UnsentRequestOutcome::UnsentRequestOutcome(const kxl::VodavoZeverMessage* request)
    : previous_(g_unsentOutcomeRequest), previousActive_(g_unsentOutcomeActive) {
    g_unsentOutcomeRequest = request;
    g_unsentOutcomeActive = true;
}

UnsentRequestOutcome::~UnsentRequestOutcome() {
    g_unsentOutcomeRequest = previous_;
    g_unsentOutcomeActive = previousActive_;
}

bool IsUnsentRequestOutcome(const kxl::VodavoZeverMessage* request) {
    return g_unsentOutcomeActive && request == g_unsentOutcomeRequest;
}

RequestPacer::RequestPacer(SendUnit send, AnswerUnit answer)
    : send_(std::move(send)),
      answer_(std::move(answer)),
      timerWindow_(
          std::make_unique<CRequestTimerEventWnd>([this](int32_t timerId) { OnTick(timerId); })) {}

RequestPacer::~RequestPacer() {
    timerWindow_.reset();  // no tick reaches the records below any more
}

CAPIRequestDataInfo& RequestPacer::Record(const std::string& path, bool* created) {
    std::unique_ptr<CAPIRequestDataInfo>& slot = records_[path];
    *created = !slot;
    if (!slot) {
        slot = std::make_unique<CAPIRequestDataInfo>();
        slot->path = path;
    }
    return *slot;
}

const CAPIRequestDataInfo* RequestPacer::Find(const std::string& path) const {
    const auto it = records_.find(path);
    return it == records_.end() ? nullptr : it->second.get();
}

bool RequestPacer::Queue(CAPIRequestDataInfo& record, CRequestUnitInfo unit) {
    auto& queue = record.queue;
    if (unit.forPeer) {
        if (queue.size() - record.ownQueued() >= kMaxPeerRequestsQueuedPerPath)
            return false;
        queue.push_back(std::move(unit));
        return true;
    }
    const auto firstPeer = std::find_if(queue.begin(), queue.end(),
                                        [](const CRequestUnitInfo& u) { return u.forPeer; });
    queue.insert(firstPeer, std::move(unit));
    return true;
}

void RequestPacer::StartPeriod(CAPIRequestDataInfo& record) {
    const int32_t id = FindRequestPathId(record.path);
    if (id == 0)
        return;
    if (timerWindow_ && timerWindow_->SetTimer(id, kRequestPacingInterval)) {
        record.timerId = id;
        return;
    }
    // Without ticks the path's queue would never move: it stays idle and its requests leave
    // at once.
    record.timerId = CAPIRequestDataInfo::kNoTimer;
    std::cerr << "[bridge] the pacing timer " << id << " of " << record.path
              << " cannot start: its requests leave unpaced\n";
}

RequestPacer::Admission RequestPacer::Admit(const std::string& path, CRequestUnitInfo unit) {
    KX_CHECK_UI_THREAD();
    if (path == kUnpacedLoginPath)
        return Admission::SendNow;
    bool created = false;
    CAPIRequestDataInfo& record = Record(path, &created);
    if (!created && !record.isIdle()) {
        const bool covered = SharedCovers(unit);
        if (!Queue(record, std::move(unit)))
            return Admission::Refused;
        if (covered)
            ArmAnswers();
        return Admission::Queued;
    }
    StartPeriod(record);
    return Admission::SendNow;
}

void RequestPacer::WaitForTurn(const std::string& path) {
    KX_CHECK_UI_THREAD();
    if (path == kUnpacedLoginPath)
        return;
    bool created = false;
    CAPIRequestDataInfo& record = Record(path, &created);
    if (!created && !record.isIdle() && timerWindow_) {
        // Wait for the program's own queued requests of the path to leave and the period to end,
        // dispatching only the timer window's ticks. Requests made for another process are not
        // waited for: they wait behind this one.
        const auto limit = kRequestPacingInterval * static_cast<int>(record.ownQueued() + 2) +
                           std::chrono::duration_cast<std::chrono::milliseconds>(kDrainMargin);
        platform::FilteredLoop loop(platform::MessageQueue::ui(), {timerWindow_->handle()});
        const auto caughtUp = [&record] {
            return record.isIdle() || (record.ownQueued() == 0 && !record.queue.empty() &&
                                       record.queue.front().forPeer);
        };
        if (loop.runUntil(caughtUp, limit) != platform::LoopEnd::ConditionMet)
            std::cerr << "[bridge] the " << path
                      << " queue did not drain in time: the synchronous request leaves anyway\n";
    }
    StartPeriod(record);
}

const RequestPacer::SharedReply* RequestPacer::FreshShared() const {
    if (!shared_ || std::chrono::steady_clock::now() - shared_->at >= kRequestPacingInterval)
        return nullptr;
    return &*shared_;
}

bool RequestPacer::SharedCovers(const CRequestUnitInfo& unit) const {
    if (unit.forPeer || !unit.message || !answer_)
        return false;
    const SharedReply* shared = FreshShared();
    if (shared == nullptr)
        return false;
    const std::optional<LatestPriceCover> wanted = LatestPriceCoverOf(*unit.message);
    return wanted && CoversPrices(shared->cover, *wanted) &&
           !NoticedSince(*wanted, shared->noticed);
}

void RequestPacer::TakeReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                             const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply) {
    KX_CHECK_UI_THREAD();
    // A request answered from the shared reply hands it back here: it stays as it came.
    if (!request || !reply || (shared_ && shared_->reply.get() == reply.get()))
        return;
    std::optional<LatestPriceCover> cover = LatestPriceCoverOf(*request);
    if (!cover || !IsGoodReply(*reply))
        return;
    shared_ = SharedReply{reply, std::move(*cover), std::chrono::steady_clock::now(), {}};
    const CAPIRequestDataInfo* record = Find(kLatestPricePath);
    if (record == nullptr)
        return;
    for (const CRequestUnitInfo& unit : record->queue) {
        if (SharedCovers(unit)) {
            ArmAnswers();
            return;
        }
    }
}

void RequestPacer::NotePriceNotice(const std::string& pair) {
    if (shared_ &&
        std::find(shared_->noticed.begin(), shared_->noticed.end(), pair) == shared_->noticed.end())
        shared_->noticed.push_back(pair);
}

void RequestPacer::ArmAnswers() {
    if (timerWindow_)
        timerWindow_->SetTimer(kAnswerTimerId, std::chrono::milliseconds(0));
}

void RequestPacer::AnswerCovered() {
    if (timerWindow_)
        timerWindow_->KillTimer(kAnswerTimerId);
    const SharedReply* shared = FreshShared();
    const auto it = records_.find(kLatestPricePath);
    if (shared == nullptr || it == records_.end())
        return;
    // Off the queue before the first answer, so a handler that asks again finds it tidy.
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply = shared->reply;
    std::vector<CRequestUnitInfo> covered;
    auto& queue = it->second->queue;
    for (auto unit = queue.begin(); unit != queue.end();) {
        if (SharedCovers(*unit)) {
            covered.push_back(std::move(*unit));
            unit = queue.erase(unit);
        } else {
            ++unit;
        }
    }
    for (const CRequestUnitInfo& unit : covered) {
        if (RequesterWindowGone(unit)) {
            LogReleased(unit, "its window is gone");
            continue;
        }
        answer_(unit, reply);
    }
}

void RequestPacer::OnTick(int32_t timerId) {
    KX_CHECK_UI_THREAD();
    if (timerId == kAnswerTimerId) {
        AnswerCovered();
        return;
    }
    CAPIRequestDataInfo* record = nullptr;
    for (auto& [path, info] : records_) {
        if (info->timerId == timerId) {
            record = info.get();
            break;
        }
    }
    if (record == nullptr)
        return;
    if (record->queue.empty()) {
        if (timerWindow_)
            timerWindow_->KillTimer(timerId);
        record->timerId = CAPIRequestDataInfo::kNoTimer;
        return;
    }
    while (!record->queue.empty()) {
        CRequestUnitInfo unit = std::move(record->queue.front());
        record->queue.pop_front();
        if (RequesterWindowGone(unit)) {
            LogReleased(unit, "its window is gone");
            continue;  // the next unit takes this tick
        }
        send_(unit);
        return;  // one request per tick
    }
    // Every unit was released: the timer stops at its next, empty tick.
}

void RequestPacer::CancelQueued(const kxl::AsyncReplyHandler* handler, const std::string* path) {
    std::vector<CRequestUnitInfo> removed;
    for (auto& [recordPath, record] : records_) {
        if (path != nullptr && recordPath != *path)
            continue;
        auto& queue = record->queue;
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->handler == handler) {
                removed.push_back(std::move(*it));
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    ReportCanceled(std::move(removed));
}

void RequestPacer::CancelAll() {
    shared_.reset();  // the session's prices end with its requests
    std::vector<CRequestUnitInfo> removed;
    for (auto& [path, record] : records_) {
        for (CRequestUnitInfo& unit : record->queue)
            removed.push_back(std::move(unit));
        record->queue.clear();
    }
    ReportCanceled(std::move(removed));
}

void RequestPacer::DropQueuedOf(const CVodavoZeverWnd* owner,
                                const kxl::AsyncReplyHandler* asHandler) {
    for (auto& [path, record] : records_) {
        auto& queue = record->queue;
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->owner == owner || it->handler == asHandler) {
                LogReleased(*it, "its owner is gone");
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void RequestPacer::ReleaseAll() {
    shared_.reset();
    for (auto& [path, record] : records_) {
        if (!record->queue.empty())
            std::cerr << "[bridge] " << record->queue.size() << " queued " << path
                      << " request(s) released unsent at exit\n";
        record->queue.clear();
    }
}

void RequestPacer::ReportCanceled(std::vector<CRequestUnitInfo> units) {
    // The units are off every queue before the first callback, so a handler that requests
    // again from onCanceled finds consistent queues. None of them left, so none raised a wait
    // state: their onCanceled ends none.
    for (const CRequestUnitInfo& unit : units) {
        if (RequesterWindowGone(unit)) {
            LogReleased(unit, "its window is gone");
            continue;
        }
        if (unit.handler != nullptr) {
            const UnsentRequestOutcome unsent(unit.message.get());
            unit.handler->onCanceled(unit.message, unit.user);
        }
    }
}

}  // namespace bridge
