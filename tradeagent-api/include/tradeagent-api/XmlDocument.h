#pragma once

#include <string>

#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/XmlElement.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// A parsed XML document: its root element and a text. Copies share the root element.
class XmlDocument : public RefCounted {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument& other) = default;
    XmlDocument& operator=(const XmlDocument& other) = default;
    ~XmlDocument() override = default;

    // The root element, null when none.
    RefCountedPtr<XmlElement> getRootElement() const { return rootElement_; }
    // Takes a reference to the new root and releases the old one.
    void setRootElement(const RefCountedPtr<XmlElement>& root) { rootElement_ = root; }
    std::string& text() { return text_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    RefCountedPtr<XmlElement> rootElement_;
};

}  // namespace kxl

#pragma GCC visibility pop
