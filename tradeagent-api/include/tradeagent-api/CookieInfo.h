#pragma once

#include <string>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// One cookie of an HTTP Set-Cookie header, as InetUtil::parseSetCookie reads it. Attribute values
// are kept as their texts (max-age and expires are not interpreted).
class CookieInfo {
public:
    std::string getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    std::string getValue() const { return value_; }
    void setValue(const std::string& value) { value_ = value; }
    std::string getComment() const { return comment_; }
    void setComment(const std::string& comment) { comment_ = comment; }
    std::string getDomain() const { return domain_; }
    void setDomain(const std::string& domain) { domain_ = domain; }
    std::string getMaxAge() const { return maxAge_; }
    void setMaxAge(const std::string& maxAge) { maxAge_ = maxAge; }
    std::string getExpires() const { return expires_; }
    void setExpires(const std::string& expires) { expires_ = expires; }
    std::string getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }
    bool isSecure() const { return secure_; }
    void setSecure(bool secure) { secure_ = secure; }
    std::string getVersion() const { return version_; }
    void setVersion(const std::string& version) { version_ = version; }

private:
    std::string name_;
    std::string value_;
    std::string comment_;
    std::string domain_;
    std::string maxAge_;
    std::string expires_;
    std::string path_;
    bool secure_ = false;
    std::string version_;
};

}  // namespace kxl

#pragma GCC visibility pop
