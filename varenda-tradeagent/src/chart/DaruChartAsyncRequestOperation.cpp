/*
 * Collects the body of a downloaded chart file, checks it record by record and hands the result to
 * the chart service, which passes it on with the listener. After start() the loader drives
 * everything: data events fill the buffer, and the finish event parses it in one go. Cancel,
 * time-out, failure and an oversized body each clear pending_, which the other event handlers test
 * so that a late event is dropped. The service and loader pointers are cleared when either side
 * goes away, hence the null checks before their use.
 */
#include "chart/DaruChartAsyncRequestOperation.h"

#include <algorithm>
#include <string_view>

#include "chart/DaruChartErrors.h"
#include "common/FileLogger.h"
#include "common/LogLine.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageWindow.h"
#include "tradeagent-api/VodavoZeverErrorManager.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "varenda-tradeagent/DaruChartConstants.h"
#include "varenda-tradeagent/DaruChartMessageUtil.h"
#include "varenda-tradeagent/DaruChartService.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxl {

namespace {

// The text of a fixed-width field without the spaces that pad it.
std::string Trimmed(std::string field) {
    // A field of spaces only gives an empty string. A line break is dropped at the end of the
    // field but not at its start.
    const std::size_t first = field.find_first_not_of(' ');
    const std::size_t last = field.find_last_not_of(" \n");
    return first == std::string::npos ? std::string() : field.substr(first, last - first + 1);
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A price field: digits with at most one decimal point.
bool IsPrice(std::string_view text) {
    // Only the first point splits the text, so in "1.2.3" the fraction is "2.3" and fails the
    // digit test. "12", "12.", ".5" and "1.50" pass; an empty text, a lone "." and a signed number
    // do not.
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) {
        return AllDigits(text);
    }
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = text.substr(point + 1);
    return (!whole.empty() || !fraction.empty()) && (whole.empty() || AllDigits(whole)) &&
           (fraction.empty() || AllDigits(fraction));
}

// The marker that may open a history file: its date is this text, its open price the date and
// its time the time from which real-time data follows. It is no bar.
constexpr const char* kMarkerDate = "ZZZZZZZZ";

std::string Without(std::string text, char dropped) {
    text.erase(std::remove(text.begin(), text.end(), dropped), text.end());
    return text;
}

// What is wrong with one history record, given the date and time of the record before it (empty
// for the first): a marker that is not first, a date that is not YYYYMMDD, a time that is not six
// digits, a price that is not a number, or a date and time before those of the record before.
// Empty when nothing is.
std::string HistoricalRecordFault(const ChartHistoricalDataRec& record, bool first,
                                  const std::string& previous) {
    // Tested before the date, since the marker's letters would fail the digit check. A marker in
    // first place is accepted without a look at its time and prices.
    if (Trimmed(record.getDataDate()) == kMarkerDate) {
        return first ? std::string() : "is a marker that does not come first";
    }
    // Separators are optional: "2024-03-05" and "20240305" both become "20240305", and "09:30:00"
    // becomes "093000".
    const std::string date = Without(Trimmed(record.getDataDate()), '-');
    const std::string time = Without(Trimmed(record.getDataTime()), ':');
    if (date.size() != 8 || !AllDigits(date)) {
        return "has the date \"" + date + "\"";
    }
    // The size and digit check above makes these indexes valid. For "20240305", month is 0 * 10 +
    // 3 = 3 and day is 0 * 10 + 5 = 5.
    const int month = (date[4] - '0') * 10 + (date[5] - '0');
    const int day = (date[6] - '0') * 10 + (date[7] - '0');
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return "has the date \"" + date + "\"";
    }
    if (time.size() != 6 || !AllDigits(time)) {
        return "has the time \"" + time + "\"";
    }
    const struct {
        const char* name;
        std::string value;
    } prices[] = {{"open", record.getOpenPrice()},
                  {"high", record.getHighPrice()},
                  {"low", record.getLowPrice()},
                  {"close", record.getClosePrice()}};
    for (const auto& price : prices) {
        if (!IsPrice(Trimmed(price.value))) {
            return "has the " + std::string(price.name) + " price \"" +
                   std::string(Trimmed(price.value)) + "\"";
        }
    }
    // Both parts have a fixed width, so comparing the 14 digits as text gives time order:
    // "20240305093000" sorts before "20240305093100". Equal moments are allowed.
    const std::string moment = date + time;
    if (!previous.empty() && moment < previous) {
        return "at " + moment + " comes after " + previous;
    }
    return {};
}

}  // namespace

// Only stores the request; no transfer or timer runs yet. pending_ is true from the start, so a
// cancel() before start() is reported too.
DaruChartAsyncRequestOperation::DaruChartAsyncRequestOperation(
    DaruChartService* service, AsyncUrlLoader* loader, ChartListener* listener,
    std::string fileName, std::string requestCode, std::string periodType, std::string suffix,
    void* user)
    : listener_(listener),
      fileName_(std::move(fileName)),
      requestCode_(std::move(requestCode)),
      periodType_(std::move(periodType)),
      suffix_(std::move(suffix)),
      service_(service),
      loader_(loader),
      user_(user) {}

DaruChartAsyncRequestOperation::~DaruChartAsyncRequestOperation() = default;

void DaruChartAsyncRequestOperation::start(const std::string& url) {
    // The hold is taken before the load begins, so that it is in place for any event the loader
    // sends, and onUrlLoaderDestroyed() has something to release.
    self_ = this;
    loader_->asyncLoad(url, this);
}

void DaruChartAsyncRequestOperation::freeData() {
    data_.clear();
}

void DaruChartAsyncRequestOperation::detachService() {
    // Cleared before the loader is canceled, so that an event raised by the cancel finds no
    // service to report to.
    service_ = nullptr;
    pending_ = false;
    freeData();
    if (loader_ != nullptr) {
        loader_->cancel();
        loader_->detachListener();
        loader_ = nullptr;
    }
    // The transfer will not report its end to this operation any more.
    RefCountedPtr<DaruChartAsyncRequestOperation> release = std::move(self_);
}

ErrorInfo DaruChartAsyncRequestOperation::fileTooLargeError(const std::string& facts) const {
    return ErrorInfo(VarendaVuzadiFxConstants::ComponentCode_ChartService_Historical,
                     ErrorInfo::ErrorDomain_System, VodavoZeverConstants::ERR_InvalidMessageSize,
                     "historical file " + fileName_ + " exceeds " + std::to_string(MAX_FILE_SIZE) +
                         " bytes (" + facts + ")");
}

void DaruChartAsyncRequestOperation::cancel() {
    if (canceled_ || !pending_) {
        return;
    }
    // The service's callback may drop the last outside reference while this method still uses its
    // members. The reference is taken only if the object is already counted; otherwise releasing
    // it could delete an object nobody manages by count.
    RefCountedPtr<DaruChartAsyncRequestOperation> keep(getRefCount() > 0 ? this : nullptr);
    // Both flags change before the loader and the service are called, so a nested cancel() or
    // loader event returns early. A timer that fires later is ignored by the same test in
    // onRequestTimeout().
    canceled_ = true;
    pending_ = false;
    if (loader_ != nullptr) {
        loader_->cancel();
    }
    if (service_ != nullptr) {
        service_->fireOnHistoricalDataRequestCanceled(this, listener_, requestCode_, periodType_,
                                                      suffix_, user_);
    }
    freeData();
}

void DaruChartAsyncRequestOperation::startTimeout(platform::ScopedTimer timer,
                                                  std::chrono::milliseconds interval) {
    timeout_ = std::move(timer);
    timeout_.start(interval);
}

void DaruChartAsyncRequestOperation::onRequestTimeout() {
    if (canceled_ || !pending_) {
        return;
    }
    RefCountedPtr<DaruChartAsyncRequestOperation> keep(getRefCount() > 0 ? this : nullptr);
    // Set before the transfer is canceled, so that the loader's own events are not taken for a
    // second outcome.
    pending_ = false;
    if (loader_ != nullptr) {
        loader_->cancel();
    }
    if (listener_ != nullptr && !fired_) {
        // Marked before the call, so the listener already sees isFired() as true from inside
        // onTimeout().
        fired_ = true;
        listener_->onTimeout(fileName_, user_);
    }
    freeData();
}

void DaruChartAsyncRequestOperation::onUrlDataReceived(AsyncUrlLoader*, const std::string&,
                                                       const char* data, std::size_t size) {
    // Records the arrival of the first chunk, from which onUrlLoadingFinished() measures the reply
    // time.
    if (firstDataTick_ == 0) {
        firstDataTick_ = platform::TickCount64();
    }
    if (canceled_ || !pending_) {
        return;
    }
    // The limit is 64 * 1024 * 1024 = 67108864 bytes. With 67108000 bytes held, a chunk of 1000
    // would make 67109000 and is refused.
    if (!data_.append(data, size, MAX_FILE_SIZE)) {
        // The transfer enforces the same limit; this guards a loader started without it, and a
        // failed allocation.
        const uint64_t seen = uint64_t(data_.size()) + size;
        // The total in seen has to be taken before freeData() empties the buffer. Clearing
        // pending_ makes further chunks and the finish event return without effect.
        pending_ = false;
        if (loader_ != nullptr) {
            loader_->cancel();
        }
        freeData();
        if (service_ != nullptr) {
            service_->fireOnChartError(
                listener_, fileTooLargeError("at least " + std::to_string(seen) + " bytes"),
                fileName_, user_);
        }
        return;
    }
}

void DaruChartAsyncRequestOperation::onUrlLoadingFinished(AsyncUrlLoader* loader,
                                                          const std::string&) {
    if (service_ == nullptr) {
        return;
    }
    RefCountedPtr<DaruChartAsyncRequestOperation> keep(getRefCount() > 0 ? this : nullptr);
    // Done before the cancel check: a transfer that finished clears the earlier error of this
    // component even if its request is no longer wanted.
    if (const auto manager = service_->getErrorManager()) {
        manager->clearErrorOfType(0,
                                  VarendaVuzadiFxConstants::ComponentCode_ChartService_Historical);
    }
    if (loader->isCanceled() || canceled_ || !pending_) {
        return;
    }
    if (service_->getVerbose() >= 5 && service_->getLogger() != nullptr) {
        // Time from the first chunk to the end, not from the request: ticks 1000 and 1250 give 250
        // ms. It is 0 when no data came.
        const uint64_t elapsed = firstDataTick_ == 0 ? 0 : platform::TickCount64() - firstDataTick_;
        service_->getLogger()->log("%sreply time=%d ms\r\n", logLinePrefix().c_str(),
                                   static_cast<int>(elapsed));
    }
    // Stopped before parsing and delivery, so the time-out cannot follow as a second outcome.
    timeout_.stop();

    ErrorInfo error(VarendaVuzadiFxConstants::ComponentCode_VodavoZever);
    std::vector<RefCountedPtr<ChartHistoricalDataRec>> records;
    constexpr std::size_t kRecordSize = DaruChartConstants::MSG_SIZE_HISTORICAL_DATA_REC;
    try {
        // A body that is not whole records is cut or shifted: every record after the fault would
        // be read from the wrong columns, so none is taken.
        if (data_.size() % kRecordSize != 0) {
            error.setErrorCode(VodavoZeverConstants::ERR_InvalidMessageSize);
            error.setErrorMessage("message size in historical data of " + fileName_ + ": " +
                                  std::to_string(data_.size()) +
                                  " bytes are not a whole number of " +
                                  std::to_string(kRecordSize) + "-byte records");
        } else {
            records.reserve(data_.size() / kRecordSize);
        }
        std::string previous;  // date and time of the record before
        // A size error set above keeps the loop from running at all.
        for (std::size_t offset = 0; !error.hasError() && offset + kRecordSize <= data_.size();
             offset += kRecordSize) {
            RefCountedPtr<ChartHistoricalDataRecImpl> record =
                DaruChartMessageUtil::wireDataToHistoricalDataRec(
                    fileName_, reinterpret_cast<const uint8_t*>(data_.data()),
                    static_cast<int32_t>(offset), static_cast<int32_t>(kRecordSize), &error);
            if (!record) {
                break;  // the same failure would repeat for every record
            }
            const std::string fault = HistoricalRecordFault(*record, offset == 0, previous);
            if (!fault.empty()) {
                error.setErrorCode(VodavoZeverConstants::ERR_InvalidMessageData);
                // Records are numbered from 1 in the message: a fault at offset 2 * kRecordSize is
                // reported as record 3.
                error.setErrorMessage("invalid historical data in " + fileName_ + ": record " +
                                      std::to_string(offset / kRecordSize + 1) + " " + fault);
                break;
            }
            // The marker is kept in the records but not as the previous moment, so the first bar
            // after it has nothing to be compared with.
            if (Trimmed(record->getDataDate()) != kMarkerDate) {
                previous = Without(Trimmed(record->getDataDate()), '-') +
                           Without(Trimmed(record->getDataTime()), ':');
            }
            records.emplace_back(record.get());
        }
    } catch (...) {
        error.setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
        error.setErrorCode(VodavoZeverConstants::ERR_InvalidMessageData);
        error.setErrorMessage("unexpected error occurred");
    }
    freeData();
    // All or nothing: one bad record means the listener gets the error and none of the records
    // read before it.
    if (!error.hasError()) {
        service_->fireOnHistoricalDataReceived(listener_, records, requestCode_, periodType_,
                                               suffix_, user_);
    } else {
        service_->fireOnChartError(listener_, error, fileName_, user_);
    }
}

void DaruChartAsyncRequestOperation::onUrlLoadingFailed(AsyncUrlLoader* loader, const std::string&,
                                                        const ErrorInfo* error) {
    if (loader->isCanceled() || canceled_ || !pending_) {
        return;
    }
    // Cleared before the service check, so the operation stops being pending even when nobody is
    // left to tell.
    pending_ = false;
    freeData();
    if (service_ == nullptr) {
        return;
    }
    RefCountedPtr<DaruChartAsyncRequestOperation> keep(getRefCount() > 0 ? this : nullptr);
    timeout_.stop();
    // Gives the same error as the check in onUrlDataReceived(), so callers see one kind of
    // oversize error whichever side stopped the transfer.
    if (error != nullptr && AsyncUrlLoaderImpl::isReplyTooLarge(*error)) {
        // The transfer stopped at the file size limit.
        service_->fireOnChartError(listener_, fileTooLargeError(error->getErrorMessage()),
                                   fileName_, user_);
        return;
    }
    // The loader's error is const, so the component code and hint are set on a copy. A null error
    // still reaches the listener, as a default one.
    ErrorInfo copy = error != nullptr ? *error : ErrorInfo();
    copy.setComponentCode(VarendaVuzadiFxConstants::ComponentCode_ChartService_Historical);
    // An HTTP redirect status that arrives as a loading error is marked as a system error.
    if (copy.getDomain() == ErrorInfo::ErrorDomain_UrlLoading && copy.getErrorCode() >= 300 &&
        copy.getErrorCode() <= 399) {
        copy.setTypeHint(ErrorTypeHint::SystemError);
    }
    service_->fireOnChartError(listener_, copy, fileName_, user_);
}

// Reports nothing: cancel() and onRequestTimeout() notify the listener themselves.
void DaruChartAsyncRequestOperation::onUrlLoadingCanceled(AsyncUrlLoader*, const std::string&) {
    pending_ = false;
}

void DaruChartAsyncRequestOperation::onUrlLoaderDestroyed(AsyncUrlLoader*, const std::string&) {
    // The loader is deleted after this call: forget it, so a later cancel cannot reach it.
    loader_ = nullptr;
    // Moving the self-reference into a local ends the hold but keeps the object alive until the
    // service has removed it from its requests. Nothing may touch members after this method
    // returns.
    RefCountedPtr<DaruChartAsyncRequestOperation> keep = std::move(self_);
    if (service_ != nullptr) {
        service_->internalRemoveAsyncRequest(this);
    }
}

}  // namespace kxl
