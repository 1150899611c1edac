/*
 * Runs an HTTP request with libcurl on a pool worker and replays its outcome on the UI thread.
 * asyncLoad registers the loader under its serial and queues it. run and the libcurl callbacks
 * then post records that carry the serial, and dispatchUrlLoadingEvent looks the loader up and
 * calls the listener. The destroy event comes last: its dispatch unregisters and deletes the
 * loader. The registry belongs to the UI thread, while the canceled and loading flags are shared
 * with the worker, with a process-wide mutex ordering a cancel against the end of a run.
 */
#include "transfer/AsyncUrlLoaderImpl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "common/FileLogger.h"
#include "common/LogLine.h"
#include "common/SystemUtil.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/UiThread.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/InetClientInfo.h"
#include "tradeagent-api/StringData.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "transfer/CurlTransferSettings.h"
#include "transfer/TransferHandlePool.h"
#include "transfer/UrlLoadingEvent.h"
#include "varenda-tradeagent/UserMessageConstants.h"

namespace kxl {
namespace {

// Process-wide state of the UI thread: the live loaders by serial, and the event window.
using LoaderRegistry = std::map<uint64_t, AsyncUrlLoaderImpl*>;
// Allocated once and never freed, so it stays usable while static objects are destroyed at exit.
// It has no lock: lookups and changes belong on the UI thread.
LoaderRegistry& Registry() {
    static LoaderRegistry* const registry = new LoaderRegistry();
    return *registry;
}

// Atomic because workers read it for each post while the UI thread may set it.
std::atomic<platform::WindowHandle> g_eventWindow{0};
// Serials are not reused, so a late event of a deleted loader cannot reach a new one that got the
// same address.
std::atomic<uint64_t> g_nextSerial{1};

// Orders a cancel against the end of a transfer: the canceled event is posted either before the
// destroy event or not at all. Global rather than per loader: the worker's last post may let the
// UI thread delete the loader before the worker has let go of the lock.
std::mutex& TransferEndMutex() {
    static std::mutex* const mutex = new std::mutex();
    return *mutex;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The length test comes first because std::equal reads prefix.size() characters of the text
    // without a bound of its own.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The first coding of a Transfer-Encoding header value that is neither "chunked" nor
// "identity" (lower case, parameters cut off); empty when there is none.
std::string UnrequestedTransferCoding(std::string_view value) {
    // "chunked, GZIP;q=1" is read as two pieces: "chunked" is passed over, the second loses its
    // blank and its parameter and is returned as "gzip".
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string_view::npos) {
            end = value.size();
        }
        std::string coding;
        for (char c : value.substr(start, end - start)) {
            if (c == ';') {
                break;
            }
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                coding += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        if (!coding.empty() && coding != "chunked" && coding != "identity") {
            return coding;
        }
        // After the last piece end is value.size(), so start becomes size + 1 and the loop ends.
        // An empty value gets one pass with an empty coding, which is ignored.
        start = end + 1;
    }
    return std::string();
}

// The progress callback: a canceled transfer stops at its next progress report, at the latest
// about a second later, even while the peer sends nothing.
int AbortWhenCanceled(void* loader, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero result makes curl_easy_perform return an abort error. perform does not report it,
    // because it posts no result for a canceled loader.
    return static_cast<const AsyncUrlLoaderImpl*>(loader)->isCanceled() ? 1 : 0;
}

// The code given here is what the listener sees in place of the one libcurl returns for a stopped
// transfer. The hint marks it as a system error, not as the network failure resultError uses for
// libcurl's own errors.
std::unique_ptr<ErrorInfo> ReplyRefusal(CURLcode code, const std::string& text) {
    return std::make_unique<ErrorInfo>(ErrorInfo::make(0, ErrorInfo::ErrorDomain_CURL,
                                                       static_cast<int32_t>(code), text,
                                                       ErrorTypeHint::SystemError));
}

}  // namespace

const std::string AsyncUrlLoaderImpl::KEY_REDIRECT_LOCATION = "redirect-location";

// Lives on the worker's stack inside perform and reaches the libcurl callbacks as their user
// pointer. The callbacks run within curl_easy_perform on that same thread, so its fields need no
// lock.
struct AsyncUrlLoaderImpl::TransferContext {
    AsyncUrlLoaderImpl* loader = nullptr;
    CURL* handle = nullptr;
    uint64_t received = 0;  // body bytes accepted by the write callback
    int64_t declared = -1;  // the reply's Content-Length, when it has one
    int requests = 0;       // requests libcurl has begun to send, retries included
    // Set by a callback that stopped the transfer: because of the reply itself, or because
    // libcurl was about to send a POST a second time.
    std::unique_ptr<ErrorInfo> refusal;
};

// The client settings are copied, so the caller's object may change or go away while the transfer
// runs. A null pointer gives default settings.
AsyncUrlLoaderImpl::AsyncUrlLoaderImpl(const InetClientInfo* clientInfo)
    : serial_(g_nextSerial.fetch_add(1)),
      clientInfo_(clientInfo != nullptr ? *clientInfo : InetClientInfo()) {}

AsyncUrlLoaderImpl::~AsyncUrlLoaderImpl() {
    if (logs(5)) {
        logger_->log("%s[%s]destructing loader %p-%p #%llu\r\n", logLinePrefix().c_str(),
                     logTag_.c_str(), static_cast<void*>(this), static_cast<void*>(listener_),
                     static_cast<unsigned long long>(serial_));
    }
}

void AsyncUrlLoaderImpl::setHeader(const std::string& name, const std::string& value) {
    headers_[name] = value;
}

bool AsyncUrlLoaderImpl::hasHeader(const std::string& name) const {
    return headers_.count(name) != 0;
}

std::string AsyncUrlLoaderImpl::getHeader(const std::string& name) const {
    auto found = headers_.find(name);
    return found == headers_.end() ? std::string() : found->second;
}

void AsyncUrlLoaderImpl::removeHeader(const std::string& name) {
    headers_.erase(name);
}

void AsyncUrlLoaderImpl::setPostData(const void* bytes, std::size_t size) {
    // A null pointer is stored as an empty body whatever the size says. The separate flag lets
    // getPostDataBuffer tell "no body" (null) from a body of zero bytes (a valid pointer).
    postData_.assign(static_cast<const char*>(bytes), bytes != nullptr ? size : 0);
    hasPostData_ = bytes != nullptr;
}

std::string AsyncUrlLoaderImpl::getPostData() const {
    return postData_;
}

const char* AsyncUrlLoaderImpl::getPostDataBuffer() const {
    return hasPostData_ ? postData_.data() : nullptr;
}

void AsyncUrlLoaderImpl::setCredentials(const std::string& userName, const std::string& password) {
    userName_ = userName;
    password_ = password;
}

// The logger is kept as a plain pointer and used on the worker, in the callbacks and in the
// destructor, so it must outlive the loader.
void AsyncUrlLoaderImpl::setLogger(FileLogger* logger, int32_t level, const std::string& tag) {
    logger_ = logger;
    logLevel_ = level;
    logTag_ = tag;
}

// Headers, body, credentials and limits are read by the worker without a lock, so they have to be
// set before this call.
void AsyncUrlLoaderImpl::asyncLoad(const std::string& url, AsyncUrlStreamingListener* listener) {
    KX_CHECK_UI_THREAD();
    // Registered before anything can be posted: an event whose serial is not in the registry is
    // dropped, and a dropped destroy event would leave the loader undeleted.
    Registry()[serial_] = this;
    url_ = url;
    listener_ = listener;
    // Set before the task is submitted, since a worker may start at once and the write and header
    // callbacks stop a transfer whose loading flag is false.
    loading_ = true;
    VodavoZeverContainer* container = VodavoZeverContainer::instance();
    ThreadPool* pool = container != nullptr ? container->getThreadPool() : nullptr;
    if (pool != nullptr && pool->submitTask(this)) {
        return;
    }
    // No pool, or it has shut down: the transfer never runs. The listener learns it the usual
    // way, from a failed event followed by the destroy event.
    loading_ = false;
    auto error = std::make_unique<ErrorInfo>();
    error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
    error->setErrorCode(VodavoZeverConstants::ERR_UnexpectedError);
    error->setErrorMessage("the transfer could not be started: the worker pool is not running");
    // Both events are posted rather than delivered here, so the listener is not called from inside
    // asyncLoad and the loader is still alive when this returns.
    postFailure(std::move(error));
    postUrlLoadingEvent(UserMessageConstants::WPARAM_URL_LOADING_DESTROY, makeEvent());
}

void AsyncUrlLoaderImpl::cancel() {
    KX_CHECK_UI_THREAD();
    // The flag is raised before the lock is taken, so the worker's callbacks see it without
    // waiting. The exchange makes a second call return here and keeps the canceled event from
    // being posted twice.
    if (canceled_.exchange(true)) {
        return;
    }
    // The worker posts the destroy event under the same lock, after clearing loading_.
    std::lock_guard lock(TransferEndMutex());
    // False once the transfer has returned. A cancel in that gap posts nothing, and dispatch drops
    // a finished or failed event still in the queue, so the listener then hears just the destroy
    // event.
    if (loading_) {
        postUrlLoadingEvent(UserMessageConstants::WPARAM_URL_LOADING_CANCELED, makeEvent());
    }
}

void AsyncUrlLoaderImpl::detachListener() {
    KX_CHECK_UI_THREAD();
    // Queued events still find the loader, but dispatch skips the call for a null listener. The
    // destroy event goes on to delete the loader.
    listener_ = nullptr;
}

std::unique_ptr<UrlLoadingEvent> AsyncUrlLoaderImpl::makeEvent() const {
    auto record = std::make_unique<UrlLoadingEvent>();
    // The record names the loader by serial instead of by pointer, because it can still be in the
    // queue after the loader is gone.
    record->serial = serial_;
    return record;
}

void AsyncUrlLoaderImpl::postFailure(std::unique_ptr<ErrorInfo> error) {
    auto record = makeEvent();
    record->error = std::move(error);
    postUrlLoadingEvent(UserMessageConstants::WPARAM_URL_LOADING_FAILED, std::move(record));
}

void AsyncUrlLoaderImpl::postUrlLoadingEvent(uint32_t kind,
                                             std::unique_ptr<UrlLoadingEvent> record) {
    // Logging data is taken before the post: once the destroy event is posted, the UI thread
    // may delete this loader at any moment.
    FileLogger* const logger = logs(1) ? logger_ : nullptr;
    const std::string tag = logger != nullptr ? logTag_ : std::string();
    const auto status = platform::PostOwnedRecord(
        g_eventWindow.load(), UserMessageConstants::WM_URL_LOADING_EVENT, kind, std::move(record));
    if (status != platform::PostStatus::Posted && logger != nullptr) {
        ErrorInfo error;
        SystemUtil::getSystemErrorInfo(SystemUtil::ERROR_INVALID_WINDOW_HANDLE, &error);
        logger->log("%s[%s]failed to PostMessage, error %d: %s\r\n", logLinePrefix().c_str(),
                    tag.c_str(), error.getErrorCode(), error.getErrorMessage().c_str());
    }
}

void AsyncUrlLoaderImpl::run() {
    if (logs(5)) {
        const std::string prefix = logLinePrefix();
        logger_->log("%s[%s]requesting %s\r\n", prefix.c_str(), logTag_.c_str(), url_.c_str());
        logger_->log("%srunning url loader %p #%llu\r\n", prefix.c_str(), static_cast<void*>(this),
                     static_cast<unsigned long long>(serial_));
    }
    // A loader canceled while it waited for a worker makes no request and goes straight to its
    // destroy event.
    if (!canceled_) {
        perform();
    }
    // The last touch of this loader on the worker.
    std::lock_guard lock(TransferEndMutex());
    // perform clears the flag too, as soon as the transfer returns. This one also covers a run
    // that skipped perform.
    loading_ = false;
    postUrlLoadingEvent(UserMessageConstants::WPARAM_URL_LOADING_DESTROY, makeEvent());
}

void AsyncUrlLoaderImpl::perform() {
    // Kept for the whole method because a pooled handle has to go back under the key it was taken
    // with.
    const std::string hostKey = transferHandleKey(url_);
    CURL* handle = usePooledHandle_ ? TransferHandlePool::instance().acquire(hostKey)
                                    : TransferHandlePool::newHandle();
    // There is nothing to release yet, so this path just reports the failure. run posts the
    // destroy event after it, as for every other outcome.
    if (handle == nullptr) {
        loading_ = false;
        if (!canceled_) {
            postFailure(std::make_unique<ErrorInfo>(ErrorInfo::make(
                0, ErrorInfo::ErrorDomain_CURL, CURLE_FAILED_INIT,
                "libcurl could not create a transfer handle", ErrorTypeHint::NetworkFailure)));
        }
        return;
    }
    TransferContext context;
    context.loader = this;
    context.handle = handle;
    // Cleared so that resultError can tell a message libcurl wrote for this transfer from an empty
    // buffer.
    errorText_[0] = '\0';
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText_);
    if (logs(4)) {
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
        // Without a function of its own, verbose mode would print to stderr. The callback checks
        // the log level again for each kind of data.
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &AsyncUrlLoaderImpl::debugCallback);
        curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &context);
    }
    curl_easy_setopt(handle, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AsyncUrlLoaderImpl::writeCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &AsyncUrlLoaderImpl::headerCallback);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &context);
    // TLS version, peer verification (always), CA file, proxy and user agent: from the
    // loader's own copy of the client settings.
    ApplyTransferSettings(handle, url_, &clientInfo_);
    // A password without a user name is not used.
    if (!userName_.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, userName_.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password_.c_str());
    }
    // libcurl keeps the pointer to this list, not a copy, so the list is freed only after the
    // transfer, at the end of the method.
    curl_slist* headerList = nullptr;
    for (const auto& [name, value] : headers_) {
        headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
    }
    // The body is sent for exactly "POST"; with any other method text postData_ stays unused.
    if (method_ == "POST") {
        // The body is given as one block of memory (the loader's own copy, which outlives the
        // transfer): libcurl then writes a small request, head and body, with one send, where a
        // body from the read callback takes a send of its own. libcurl may also send that block
        // again on a new connection when a kept one dies before the answer; the pre-request
        // callback refuses that second send.
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // The size is given because the body may contain zero bytes or be empty; without it
        // libcurl would measure the body with strlen.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(postData_.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, postData_.data());
        curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &AsyncUrlLoaderImpl::prerequestCallback);
        curl_easy_setopt(handle, CURLOPT_PREREQDATA, &context);
        if (logs(5)) {
            const std::string shown = loggableOutgoing(postData_);
            logger_->log("%s[%s][sendingraw %u B][%s]\r\n", logLinePrefix().c_str(),
                         logTag_.c_str(), static_cast<unsigned>(postData_.size()), shown.c_str());
        }
        headerList = curl_slist_append(
            headerList, ("Content-Length: " + std::to_string(postData_.size())).c_str());
    }
    if (headerList != nullptr) {
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);
    }
    // In whole seconds and for the entire transfer, the body included, so a large reply on a slow
    // line can run into it. libcurl takes 0 as no limit.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(timeout_));
    if (maxReplySize_ != 0) {
        // Refuses a declared length at once; bodies of unknown length are counted by the write
        // callback.
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReplySize_));
    }
    // The progress callback is off by default in libcurl. Without this line a canceled transfer
    // would stop only when a header or body data arrives.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &AbortWhenCanceled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);

    const auto started = std::chrono::steady_clock::now();
    // Blocks the worker until the transfer ends.
    const CURLcode result = curl_easy_perform(handle);
    if (logs(4)) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        logger_->log("%s[%s]process time: %d ms\r\n", logLinePrefix().c_str(), logTag_.c_str(),
                     static_cast<int>(elapsed.count()));
    }
    // From here on cancel posts no canceled event, since the outcome is already decided.
    loading_ = false;

    if (!canceled_) {
        // Has to come before the handle is released or cleaned up, because the status and the
        // redirect URL are read from it.
        std::unique_ptr<ErrorInfo> error = resultError(handle, result, context);
        if (error) {
            postFailure(std::move(error));
        } else {
            postUrlLoadingEvent(UserMessageConstants::WPARAM_URL_LOADING_FINISHED, makeEvent());
        }
    }

    if (usePooledHandle_) {
        if (!TransferHandlePool::instance().release(hostKey, handle) && logs(1)) {
            logger_->log("failed to release curl handle\r\n");
        }
    } else {
        curl_easy_cleanup(handle);
    }
    curl_slist_free_all(headerList);
}

// Turns the end of a transfer into the listener's error, or null for success. The order of the
// tests matters: the more specific causes come before libcurl's general result.
std::unique_ptr<ErrorInfo> AsyncUrlLoaderImpl::resultError(void* curlHandle, int curlResult,
                                                           const TransferContext& context) const {
    CURL* handle = static_cast<CURL*>(curlHandle);
    const auto result = static_cast<CURLcode>(curlResult);
    // Comes first because libcurl reports a transfer stopped by a callback just as a write error
    // or an abort, which would hide the reason the callback recorded.
    if (context.refusal) {
        return std::make_unique<ErrorInfo>(*context.refusal);
    }
    if (result == CURLE_FILESIZE_EXCEEDED) {
        // libcurl refused the declared length before reading the body.
        const std::string size = context.declared >= 0 ? std::to_string(context.declared) + " bytes"
                                                       : std::string("its declared length");
        // With a declared length of 5000 and a limit of 1000 the text reads "reply too large: 5000
        // bytes, the limit is 1000 bytes".
        return ReplyRefusal(CURLE_FILESIZE_EXCEEDED, "reply too large: " + size +
                                                         ", the limit is " +
                                                         std::to_string(maxReplySize_) + " bytes");
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Status 200 is the one success. Other 2xx replies such as 204 or 206 end as errors that carry
    // the status.
    if (result == CURLE_OK && status == 200) {
        return nullptr;
    }
    // The status stays 0 when no HTTP status line was received, even though libcurl saw no error.
    if (result == CURLE_OK && status == 0) {
        return std::make_unique<ErrorInfo>(0, VodavoZeverConstants::ErrorDomain_VodavoZever,
                                           VodavoZeverConstants::ERR_UnexpectedError,
                                           "no http response from server");
    }
    if (result == CURLE_OK) {
        // The HTTP status serves as the error code. The write callback does not look at the
        // status, so the body of such a reply has already been posted as data chunks before this
        // error.
        auto error = std::make_unique<ErrorInfo>(0, ErrorInfo::ErrorDomain_UrlLoading,
                                                 static_cast<int32_t>(status), "");
        // libcurl fills in the absolute URL it would have followed, with a relative Location
        // resolved against the request URL, or null when the reply names none. The text belongs to
        // the handle.
        const char* location = nullptr;
        if (status >= 300 && status <= 399 &&
            curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
            location != nullptr) {
            error->setUserInfo(KEY_REDIRECT_LOCATION, new StringData(location));
        }
        return error;
    }
    auto error = std::make_unique<ErrorInfo>(0, ErrorInfo::ErrorDomain_CURL,
                                             static_cast<int32_t>(result), errorText_);
    // libcurl does not write a detailed message for every failure; the general text for the code
    // stands in then.
    if (errorText_[0] == '\0') {
        error->setErrorMessage(curl_easy_strerror(result));
    }
    error->setTypeHint(ErrorTypeHint::NetworkFailure);
    return error;
}

std::string AsyncUrlLoaderImpl::loggableOutgoing(std::string_view bytes) const {
    // A secret body shows up in the log by its length alone: 5 bytes give "<5 bytes not logged>".
    if (postDataSecret_)
        return "<" + std::to_string(bytes.size()) + " bytes not logged>";
    return loggableBody(url_, bytes);
}

// Runs on the worker for each piece of the body. Returning anything but the full count makes
// libcurl stop the transfer with a write error.
std::size_t AsyncUrlLoaderImpl::writeCallback(char* bytes, std::size_t size, std::size_t count,
                                              void* context) {
    auto* transfer = static_cast<TransferContext*>(context);
    auto* loader = transfer->loader;
    if (loader->canceled_ || !loader->loading_) {
        return 0;
    }
    const std::size_t total = size * count;
    const uint64_t limit = loader->maxReplySize_;
    // With a limit of 1000 and 900 bytes received, a chunk of 100 is accepted and one of 101
    // refused. A limit of 0 means none.
    if (limit != 0 && transfer->received + total > limit) {
        // Checked here, before anything is queued for the UI thread: an endless body costs at
        // most the limit.
        transfer->refusal =
            ReplyRefusal(CURLE_FILESIZE_EXCEEDED,
                         "reply too large: at least " + std::to_string(transfer->received + total) +
                             " bytes, the limit is " + std::to_string(limit) + " bytes");
        return 0;
    }
    transfer->received += total;
    auto record = loader->makeEvent();
    // Copied because libcurl's buffer is valid only during this call, while the UI thread reads
    // the record later.
    record->data.assign(bytes, bytes + total);
    loader->postUrlLoadingEvent(UserMessageConstants::WPARAM_URL_LOADING_DATA_CHUNK_RECEIVED,
                                std::move(record));
    return total;
}

// Called once per header line, the status line included. The line is not zero-terminated, hence
// the view with an explicit length.
std::size_t AsyncUrlLoaderImpl::headerCallback(char* line, std::size_t size, std::size_t count,
                                               void* context) {
    auto* transfer = static_cast<TransferContext*>(context);
    auto* loader = transfer->loader;
    if (loader->canceled_ || !loader->loading_) {
        return 0;
    }
    const std::size_t total = size * count;
    const std::string_view header(line, total);
    if (loader->logs(3)) {
        const std::string shown = loggableHeaders(header);
        loader->logger_->log("%s[%s]<==%s\r\n", logLinePrefix().c_str(), loader->logTag_.c_str(),
                             shown.c_str());
    }
    // libcurl would inflate a compressed transfer coding even though we never ask for one, and
    // a small compressed body can expand to gigabytes: refuse the reply before its body.
    constexpr std::string_view kContentLength = "content-length:";
    if (StartsWithNoCase(header, kContentLength)) {
        // Kept for the message of a refused length.
        const std::string value(header.substr(kContentLength.size()));
        char* end = nullptr;
        const long long length = std::strtoll(value.c_str(), &end, 10);
        // strtoll skips the blank after the colon and stops at the line end, so " 512\r\n" gives
        // 512. Without digits end stays at the start and the declared length remains unknown (-1).
        if (end != value.c_str() && length >= 0) {
            transfer->declared = length;
        }
    }
    constexpr std::string_view kTransferEncoding = "transfer-encoding:";
    if (StartsWithNoCase(header, kTransferEncoding)) {
        const std::string coding =
            UnrequestedTransferCoding(header.substr(kTransferEncoding.size()));
        // "gzip, chunked" is refused because of "gzip", while plain "chunked" passes. Returning 0
        // ends the transfer, and resultError reports the refusal instead of libcurl's write error.
        if (!coding.empty()) {
            transfer->refusal =
                ReplyRefusal(CURLE_BAD_CONTENT_ENCODING,
                             "reply refused: transfer coding \"" + coding + "\" was not asked for");
            return 0;
        }
    }
    return total;
}

int AsyncUrlLoaderImpl::prerequestCallback(void* context, char*, char*, int, int) {
    auto* transfer = static_cast<TransferContext*>(context);
    // libcurl calls this once a connection is ready and before the request goes out. The first
    // call finds 0 and proceeds; a retry finds 1 and falls through to the refusal.
    if (transfer->requests++ == 0) {
        return CURL_PREREQFUNC_OK;
    }
    // libcurl retries a request whose kept connection died before any answer came. For a POST
    // the server may have taken it already: it is not sent again.
    transfer->refusal = std::make_unique<ErrorInfo>(ErrorInfo::make(
        0, ErrorInfo::ErrorDomain_CURL, CURLE_SEND_FAIL_REWIND,
        "the connection closed before the server answered; the request is not sent again",
        ErrorTypeHint::NetworkFailure));
    return CURL_PREREQFUNC_ABORT;
}

// libcurl expects 0 from this function, so it also returns 0 when it logs nothing.
int AsyncUrlLoaderImpl::debugCallback(void*, int kind, char* bytes, std::size_t size,
                                      void* context) {
    auto* loader = static_cast<TransferContext*>(context)->loader;
    if (loader->canceled_ || !loader->loading_ || loader->logger_ == nullptr) {
        return 0;
    }
    const std::string_view data(bytes, size);
    const std::string prefix = logLinePrefix();
    const char* tag = loader->logTag_.c_str();
    FileLogger* logger = loader->logger_;
    switch (kind) {
        case CURLINFO_TEXT:
            if (loader->logs(6)) {
                // The data is not zero-terminated, so the length is passed to the format.
                logger->log("%s[%s]info: %.*s\r\n", prefix.c_str(), tag,
                            static_cast<int>(data.size()), data.data());
            }
            break;
        case CURLINFO_HEADER_IN:
        case CURLINFO_HEADER_OUT:
            if (loader->logs(6)) {
                const std::string shown = loggableHeaders(data);
                logger->log("%s[%s]%s: %s\r\n", prefix.c_str(), tag,
                            kind == CURLINFO_HEADER_IN ? "recvh" : "senth", shown.c_str());
            }
            break;
        case CURLINFO_DATA_IN:
        case CURLINFO_DATA_OUT:
            if (loader->logs(5)) {
                // Sent data goes through loggableOutgoing, so a body marked secret stays out of
                // this trace as well as out of perform's own log line.
                const std::string shown = kind == CURLINFO_DATA_OUT
                                              ? loader->loggableOutgoing(data)
                                              : loggableBody(loader->url_, data);
                logger->log("%s[%s][%s %u B]: %s\r\n", prefix.c_str(), tag,
                            kind == CURLINFO_DATA_IN ? "recvraw" : "sentraw",
                            static_cast<unsigned>(size), shown.c_str());
            }
            break;
        // The remaining kinds are the TLS records, which are not logged.
        default:
            break;
    }
    return 0;
}

void AsyncUrlLoaderImpl::initializeProcessState() {
    TransferHandlePool::initializeLibrary();
}

void AsyncUrlLoaderImpl::cleanupProcessState() {
    LoaderRegistry loaders;
    // The registry is emptied first, so an event dispatched after this finds no loader and is
    // dropped. What is left in it are loaders whose destroy event was not dispatched. No worker
    // may still be inside run at this point, since the loaders are deleted under it.
    loaders.swap(Registry());
    for (const auto& [serial, loader] : loaders) {
        delete loader;
    }
    TransferHandlePool::instance().closeAll();
}

void AsyncUrlLoaderImpl::setUrlLoadingEventWindow(platform::WindowHandle window) {
    g_eventWindow = window;
}

platform::WindowHandle AsyncUrlLoaderImpl::getUrlLoadingEventWindow() {
    return g_eventWindow;
}

bool AsyncUrlLoaderImpl::handleUrlLoadingMessage(platform::Message& message) {
    if (message.message != UserMessageConstants::WM_URL_LOADING_EVENT) {
        return false;
    }
    // Taking the record out of the message makes this function its owner, so it is freed even when
    // its loader no longer exists. The message counts as handled with or without a record.
    if (auto record = platform::TakeOwnedRecord<UrlLoadingEvent>(message)) {
        dispatchUrlLoadingEvent(static_cast<uint32_t>(message.wParam), std::move(record));
    }
    return true;
}

void AsyncUrlLoaderImpl::dispatchUrlLoadingEvent(uint32_t kind,
                                                 std::unique_ptr<UrlLoadingEvent> record) {
    // Null after the loader's destroy event or after cleanupProcessState; the event is then
    // dropped.
    AsyncUrlLoaderImpl* loader = findRegistered(record->serial);
    if (loader == nullptr) {
        return;
    }
    const std::string url = loader->getUrl();
    AsyncUrlStreamingListener* listener = loader->listener_;
    // Read at dispatch time, so data, finished and failed events queued before a cancel are held
    // back as well.
    const bool canceled = loader->isCanceled();
    switch (kind) {
        case UserMessageConstants::WPARAM_URL_LOADING_FAILED:
            if (!canceled && listener != nullptr) {
                listener->onUrlLoadingFailed(loader, url, record->error.get());
            }
            break;
        case UserMessageConstants::WPARAM_URL_LOADING_FINISHED:
            if (!canceled && listener != nullptr) {
                listener->onUrlLoadingFinished(loader, url);
            }
            break;
        case UserMessageConstants::WPARAM_URL_LOADING_DATA_CHUNK_RECEIVED:
            if (!canceled && listener != nullptr) {
                listener->onUrlDataReceived(loader, url, record->data.data(), record->data.size());
            }
            break;
        // Not tested against the canceled flag, which is already set whenever this event is
        // posted.
        case UserMessageConstants::WPARAM_URL_LOADING_CANCELED:
            if (listener != nullptr) {
                listener->onUrlLoadingCanceled(loader, url);
            }
            break;
        case UserMessageConstants::WPARAM_URL_LOADING_DESTROY:
            // Erased before the listener is called, so isRegistered already answers false during
            // the last event while the loader itself is still valid.
            Registry().erase(record->serial);
            if (listener != nullptr) {
                listener->onUrlLoaderDestroyed(loader, url);
            }
            // Runs with or without a listener. Nothing may use the loader after this.
            delete loader;
            break;
        default:
            break;
    }
}

bool AsyncUrlLoaderImpl::isRegistered(const AsyncUrlLoader* loader) {
    // Compares addresses without reading through the pointer, so it may be asked about a loader
    // that has already been deleted.
    return std::any_of(Registry().begin(), Registry().end(),
                       [loader](const auto& entry) { return entry.second == loader; });
}

AsyncUrlLoaderImpl* AsyncUrlLoaderImpl::findRegistered(uint64_t serial) {
    const auto found = Registry().find(serial);
    return found != Registry().end() ? found->second : nullptr;
}

// Covers both ways a reply is refused for its size: the declared length that libcurl rejects and
// the running count in the write callback, which use the same domain and code.
bool AsyncUrlLoaderImpl::isReplyTooLarge(const ErrorInfo& error) {
    return error.getDomain() == ErrorInfo::ErrorDomain_CURL &&
           error.getErrorCode() == CURLE_FILESIZE_EXCEEDED;
}

std::size_t AsyncUrlLoaderImpl::registeredCount() {
    return Registry().size();
}

// The key is the URL up to its path, so scheme, host and port all separate the pooled handles.
std::string AsyncUrlLoaderImpl::transferHandleKey(const std::string& url) {
    std::size_t start = 0;
    if (url.starts_with("http://")) {
        start = 7;
    } else if (url.starts_with("https://")) {
        start = 8;
    }
    // The search starts behind the scheme, as its own slashes would otherwise end the key.
    // "h:81/a" gives "h:81", and a URL without a path is its own key.
    const auto slash = url.find('/', start);
    return slash == std::string::npos ? url : url.substr(0, slash);
}

}  // namespace kxl
