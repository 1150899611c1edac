#pragma once

#include <string>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// Client-side settings of every HTTP transfer and of the push channel. A plain value; all fields
// are empty after default construction. The proxy password is a secret: never log it.
class InetClientInfo {
public:
    // Proxy as the transfer layer accepts it ("host:port"); empty for none.
    std::string getProxy() const { return proxy_; }
    void setProxy(const std::string& proxy) { proxy_ = proxy; }
    std::string getProxyUser() const { return proxyUser_; }
    void setProxyUser(const std::string& user) { proxyUser_ = user; }
    std::string getProxyPassword() const { return proxyPassword_; }
    void setProxyPassword(const std::string& password) { proxyPassword_ = password; }
    std::string getUserAgent() const { return userAgent_; }
    void setUserAgent(const std::string& userAgent) { userAgent_ = userAgent; }
    // Path of the file of trusted certificate authorities.
    std::string getCertFile() const { return certFile_; }
    void setCertFile(const std::string& certFile) { certFile_ = certFile; }

private:
    std::string proxy_;
    std::string proxyUser_;
    std::string proxyPassword_;
    std::string userAgent_;
    std::string certFile_;
};

}  // namespace kxl

#pragma GCC visibility pop
