/*
 * Runs one blocking libcurl transfer and gathers its outcome in a Result. perform() keeps a
 * CallContext on its stack and gives its address to the curl callbacks, which run inside
 * curl_easy_perform on the same thread and add cookies and body bytes to the Result. Two endings
 * are brought about by the body callback itself, at the start of an unwanted body and at the size
 * limit; perform() tells them apart afterwards, turning the first into success and leaving the
 * second an error.
 */
#include "push/LumawaveHttpCall.h"

#include <algorithm>
#include <chrono>

#include <curl/curl.h>

#include "common/LogLine.h"
#include "push/LumawaveLog.h"
#include "push/LumawaveProtocol.h"
#include "transfer/CurlTransferSettings.h"

namespace kxl {

namespace {

// Borrowed pointers to perform()'s arguments and locals, so a context is valid only until
// perform() returns.
struct CallContext {
    const LumawaveHttpCall::Request* request;
    const LumawaveLog* log;
    const std::function<bool()>* abandoned;
    LumawaveHttpCall::Result* result;
    bool endedAtBody = false;  // the transfer was ended on purpose when the body began
};

// The text without the line break curl ends its lines with (the log line brings its own).
std::string_view withoutLineEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Returning less than the bytes offered ends the transfer with CURLE_WRITE_ERROR.
size_t onBodyData(char* data, size_t size, size_t count, void* user) {
    auto* call = static_cast<CallContext*>(user);
    const size_t bytes = size * count;
    // The 0 returned here is short of any non-empty chunk, so curl stops; the flag lets perform()
    // tell this stop from a real write failure.
    if (call->request->replyBody == LumawaveHttpCall::ReplyBody::Discard) {
        call->endedAtBody = true;
        return 0;
    }
    std::string& body = call->result->body;
    // std::min keeps the unsigned subtraction from wrapping. With a limit of 4096 and 4000 bytes
    // held, room is 96: a chunk of 96 still fits, while one of 200 adds its first 96 bytes and
    // ends the transfer.
    const size_t room =
        call->request->maxBodyBytes - std::min(body.size(), call->request->maxBodyBytes);
    if (bytes > room) {
        body.append(data, room);
        call->result->bodyTooLong = true;
        return 0;
    }
    body.append(data, bytes);
    return bytes;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* call = static_cast<CallContext*>(user);
    std::string_view line(data, size * count);
    // Checked first so that the masked copy of the line is built only when it will be written.
    if (call->log->enabled(3)) {
        call->log->log(3, "<==%s", loggableText(loggableHeaders(withoutLineEnd(line))).c_str());
    }
    if (auto cookie = lumawave::cookieOfHeaderLine(line)) {
        // Every Set-Cookie line adds its own entry; cookies of the same name are not merged.
        call->result->cookies.push_back(std::move(*cookie));
    }
    return size * count;
}

// libcurl's debug output, with request bodies, cookies and the session id kept out of the log.
int onTransferDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* call = static_cast<CallContext*>(user);
    const LumawaveLog& log = *call->log;
    std::string_view text(data, size);
    switch (type) {
        case CURLINFO_TEXT:
            log.log(6, "info: %s", loggableText(withoutLineEnd(text)).c_str());
            break;
        case CURLINFO_HEADER_IN:
            log.log(6, "recvh: %s", loggableText(loggableHeaders(withoutLineEnd(text))).c_str());
            break;
        case CURLINFO_HEADER_OUT:
            log.log(6, "senth: %s", loggableText(loggableHeaders(withoutLineEnd(text))).c_str());
            break;
        case CURLINFO_DATA_IN:
            // A handshake body begins with the session id, so that reply is masked before it is
            // logged; other bodies are logged as text.
            log.log(5, "[recvraw %u B]: %s", static_cast<unsigned>(size),
                    loggableText(call->request->replyHoldsSessionId
                                     ? lumawave::loggableHandshakeReply(text)
                                     : std::string(text))
                        .c_str());
            break;
        case CURLINFO_DATA_OUT:
            log.logTagged(5, "lumawave", "\r\n", "[sentraw %u B]: %s", static_cast<unsigned>(size),
                          loggableBody(call->request->url, text).c_str());
            break;
        default:
            break;
    }
    return 0;
}

// A non-zero answer makes curl end the transfer, which perform() then reports like any other
// failure. `abandoned` must hold a callable, since calling an empty std::function throws.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* call = static_cast<CallContext*>(user);
    return (*call->abandoned)() ? 1 : 0;
}

}  // namespace

LumawaveHttpCall::Result LumawaveHttpCall::perform(const Request& request,
                                                   const std::optional<InetClientInfo>& clientInfo,
                                                   const LumawaveLog& log,
                                                   const std::function<bool()>& abandoned) {
    EnsureCurlInitialized();
    Result result;
    CallContext call{&request, &log, &abandoned, &result};
    // Curl writes here during the transfer, so the buffer must outlive the handle. The zero first
    // byte later shows whether curl left a message.
    char errorText[CURL_ERROR_SIZE] = {0};

    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        // Nothing has been allocated yet, so this return has no handle or header list to free.
        result.curlCode = CURLE_FAILED_INIT;
        result.errorText = "cannot create a transfer";
        return result;
    }
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (log.enabled(4)) {
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onTransferDebug);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &call);
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBodyData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &call);
    if (request.method == "POST") {
        // With the size given, a body holding zero bytes is sent whole instead of ending at the
        // first one. Curl does not copy the body set below; it stays valid because the caller's
        // request outlives this synchronous call.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &call);
    // TLS, verification, proxy and user agent: the settings every transfer of the agent shares.
    ApplyTransferSettings(curl, request.url, clientInfo ? &*clientInfo : nullptr);

    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    // curl_slist_append copies its text, so the temporary strings built here and below may go at
    // once.
    if (request.contentType) {
        headers = curl_slist_append(headers, ("Content-Type: " + *request.contentType).c_str());
    }
    for (const std::string& cookie : request.cookies) {
        headers = curl_slist_append(headers, ("Cookie: " + cookie).c_str());
    }
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // Taken from the same size as CURLOPT_POSTFIELDSIZE, so the header and the bytes sent
        // agree: the body "a=1&b=2" gives 7.
        headers = curl_slist_append(
            headers, ("Content-Length: " + std::to_string(request.body.size())).c_str());
    }
    // Curl keeps only the pointer, so the list must live until the transfer is over.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.timeoutSeconds));
    // Curl calls the progress function only when NOPROGRESS is off; without this line `abandoned`
    // would not be polled.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &call);

    auto begin = std::chrono::steady_clock::now();
    CURLcode code = curl_easy_perform(curl);
    result.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - begin)
                            .count();
    // Both conditions matter: a connection that fails before the body keeps its error, and a body
    // over the limit also gives CURLE_WRITE_ERROR but leaves endedAtBody false.
    if (code == CURLE_WRITE_ERROR && call.endedAtBody) {
        code = CURLE_OK;  // the headers were all this transfer was for
    }
    result.curlCode = code;
    // Tested before the curl code, because curl's own message would only speak of a failed write
    // and not of the limit.
    if (result.bodyTooLong) {
        result.errorText =
            "reply body longer than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
        result.errorText = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    } else {
        // Read only for a completed transfer: after a failure status stays 0, even if a status
        // line had arrived.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        char* redirect = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect) {
            // The string belongs to the handle, so it is copied before the cleanup below.
            result.redirectUrl = redirect;
        }
    }
    // The handle goes first because it still refers to the header list.
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return result;
}

}  // namespace kxl
