/*
 * Finds an element below another by a path of names, and parses a document from a file. The path
 * overloads differ in how the names arrive (a delimited string, an array or a null-terminated
 * argument list), and all end in one recursive search over an array of C strings. That array only
 * borrows its strings, so whatever owns them must outlive the search.
 */
#include "tradeagent-api/FastXmlUtil.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/core/Files.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FastXmlParser.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

namespace {

// Searches depth first and backtracks: for the names a, b, if the first a has no b, the next a is
// tried. Taking just the first a would miss that match.
RefCountedPtr<XmlElement> findAlongPath(const XmlElement* element, unsigned count,
                                        const char* const names[]) {
    // An empty path finds nothing; it does not stand for the element itself.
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

// Expects an errno value and a non-null error. Code 2 and path "a.xml" give "2: ", the system's
// text for 2, then "(a.xml)".
void setFileError(ErrorInfo* error, int code, const std::string& path) {
    error->setDomain(ErrorInfo::ErrorDomain_POSIX);
    error->setErrorCode(code);
    error->setErrorMessage(std::to_string(code) + ": " + std::strerror(code) + "(" + path + ")");
}

}  // namespace

// Cuts at the first colon only: "x:item" gives "item", "x:y:z" gives "y:z", and a name without a
// colon comes back whole.
std::string FastXmlUtil::getUnqualifiedName(const std::string& name) {
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

RefCountedPtr<XmlElement> FastXmlUtil::getFirstSubElementWithPath(const XmlElement* element,
                                                                  const std::string& path) {
    const std::vector<std::string> pieces =
        StringUtil::split(path, VodavoZeverConstants::XML_ELEMENT_PATH_DELIMITER);
    // These pointers refer into the strings of pieces, which must stay alive and unchanged until
    // the search returns.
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

// A null pointer must end the names, since nothing else stops the reading of arguments. If first
// or second is null, the variable arguments are not touched.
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

// The caller starts and ends args. After a call with a non-null first, args has been read from and
// must not be read further without being started again.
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
    // Only a regular file is read (a folder gives EISDIR, another kind EINVAL), and only up to
    // the size of a data file, so a damaged path cannot make the parser take unbounded memory.
    const platform::Result<std::string> data =
        platform::ReadFileLimited(path, platform::kMaxDataFileBytes);
    if (!data) {
        // A failure that carries no code is reported as EIO, so the error never says 0 for a file
        // that could not be read.
        setFileError(error, data.error().code != 0 ? data.error().code : EIO, path);
        return nullptr;
    }
    // The whole file goes in as one chunk. If it is rejected, finishParsing is not called and the
    // error is left as parseChunk set it.
    if (!parser->parseChunk(data->data(), data->size(), error)) {
        return nullptr;
    }
    return parser->finishParsing(error);
}

}  // namespace kxl
