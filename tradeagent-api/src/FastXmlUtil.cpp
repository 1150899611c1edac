#include "tradeagent-api/FastXmlUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FastXmlParser.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

namespace {

RefCountedPtr<XmlElement> findAlongPath(const XmlElement* element, unsigned count,
                                        const char* const names[]) {
    if (element == nullptr || count == 0) {
        return nullptr;
    }
    if (count == 1) {
        return element->getFirstSubElementWithName(names[0]);
    }
    for (const auto& child : element->getSubElementsWithName(names[0])) {
        if (auto found = findAlongPath(child.get(), count - 1, names + 1)) {
            return found;
        }
    }
    return nullptr;
}

void setFileError(ErrorInfo* error, int code, const std::string& path) {
    error->setDomain(ErrorInfo::ErrorDomain_POSIX);
    error->setErrorCode(code);
    error->setErrorMessage(std::to_string(code) + ": " + std::strerror(code) + "(" + path + ")");
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string FastXmlUtil::getUnqualifiedName(const std::string& name) {
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

RefCountedPtr<XmlElement> FastXmlUtil::getFirstSubElementWithPath(const XmlElement* element,
                                                                  const std::string& path) {
    const std::vector<std::string> pieces =
        StringUtil::split(path, VodavoZeverConstants::XML_ELEMENT_PATH_DELIMITER);
    std::vector<const char*> names;
    names.reserve(pieces.size());
    for (const auto& piece : pieces) {
        names.push_back(piece.c_str());
    }
    return findAlongPath(element, static_cast<unsigned>(names.size()), names.data());
}

RefCountedPtr<XmlElement> FastXmlUtil::getFirstSubElementWithPath(const XmlElement* element,
                                                                  unsigned count,
                                                                  const char* const names[]) {
    return findAlongPath(element, count, names);
}

RefCountedPtr<XmlElement> FastXmlUtil::getFirstSubElementWithPath(const XmlElement* element,
                                                                  const char* first,
                                                                  const char* second, ...) {
    std::vector<const char*> names;
    if (first != nullptr) {
        names.push_back(first);
        if (second != nullptr) {
            names.push_back(second);
            va_list args;
            va_start(args, second);
            while (const char* name = va_arg(args, const char*)) {
                names.push_back(name);
            }
            va_end(args);
        }
    }
    return findAlongPath(element, static_cast<unsigned>(names.size()), names.data());
}

RefCountedPtr<XmlElement> FastXmlUtil::getFirstSubElementWithPathV(const XmlElement* element,
                                                                   const char* first,
                                                                   va_list args) {
    std::vector<const char*> names;
    if (first != nullptr) {
        names.push_back(first);
        while (const char* name = va_arg(args, const char*)) {
            names.push_back(name);
        }
    }
    return findAlongPath(element, static_cast<unsigned>(names.size()), names.data());
}

RefCountedPtr<XmlDocument> FastXmlUtil::parseXmlFile(const std::string& path, FastXmlParser* parser,
                                                     ErrorInfo* error) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        setFileError(error, errno, path);
        return nullptr;
    }
    // Only a regular file has a size to read: a directory opens, but reports a bogus size.
    struct stat status {};
    int statusError = 0;
    if (fstat(fileno(file.get()), &status) != 0) {
        statusError = errno;
    } else if (S_ISDIR(status.st_mode)) {
        statusError = EISDIR;
    } else if (!S_ISREG(status.st_mode)) {
        statusError = EINVAL;
    }
    if (statusError != 0) {
        setFileError(error, statusError, path);
        return nullptr;
    }
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        size = std::ftell(file.get());
    }
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        setFileError(error, errno, path);
        return nullptr;
    }
    std::vector<char> data(static_cast<size_t>(size) + 1, '\0');
    const size_t read = std::fread(data.data(), 1, static_cast<size_t>(size), file.get());
    if (read != static_cast<size_t>(size)) {
        // A short read is a failure: parsing a truncated document would report a misleading
        // XML error, or none at all.
        setFileError(error, std::ferror(file.get()) ? errno : EIO, path);
        return nullptr;
    }
    file.reset();
    if (!parser->parseChunk(data.data(), read, error)) {
        return nullptr;
    }
    return parser->finishParsing(error);
}

}  // namespace kxl
