/*
 * Prepares libcurl in two steps: one process-wide initialisation, then the options written onto an
 * easy handle before its transfer. Settings from clientInfo are added only where they hold a
 * value.
 */
#include "transfer/CurlTransferSettings.h"

#include <mutex>

namespace kxl {

void EnsureCurlInitialized() {
    static std::once_flag once;
    // A thread that arrives during the initialisation waits here until it has finished.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ApplyTransferSettings(CURL* handle, const std::string& url, const InetClientInfo* clientInfo) {
    const bool https = url.rfind("https", 0) == 0;
    // Without this, libcurl may use signals to time out name lookups, which does not work with
    // several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (https) {
        curl_easy_setopt(handle, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        // An OpenSSL cipher string, not a version: it selects the suites that came with TLS 1.2
        // and leaves those of TLS 1.3 alone.
        curl_easy_setopt(handle, CURLOPT_SSL_CIPHER_LIST, "TLSv1.2");
    }
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (clientInfo == nullptr)
        return;

    const std::string proxy = clientInfo->getProxy();
    if (!proxy.empty()) {
        if (https)
            curl_easy_setopt(handle, CURLOPT_HTTPPROXYTUNNEL, 1L);
        curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
        const std::string proxyUser = clientInfo->getProxyUser();
        if (!proxyUser.empty()) {
            curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, proxyUser.c_str());
            curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, clientInfo->getProxyPassword().c_str());
        }
    }
    const std::string certFile = clientInfo->getCertFile();
    if (!certFile.empty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, certFile.c_str());
    const std::string userAgent = clientInfo->getUserAgent();
    if (!userAgent.empty())
        curl_easy_setopt(handle, CURLOPT_USERAGENT, userAgent.c_str());
}

}  // namespace kxl
