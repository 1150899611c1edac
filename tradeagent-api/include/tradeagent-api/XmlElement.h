#pragma once

#include <map>
#include <string>
#include <vector>

#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// One element of a parsed XML document: names, namespace, attributes, character data and the
// children in document order. Children are shared by counted reference, never copied. All name
// comparisons are exact (byte-wise, case-sensitive).
class XmlElement : public RefCounted {
public:
    using ElementList = std::vector<RefCountedPtr<XmlElement>>;

    XmlElement() = default;
    explicit XmlElement(const std::string& elementName);
    // Copies the three names and the attributes and shares the children; the copy's text is
    // empty.
    XmlElement(const XmlElement& other);
    // As the copy constructor; the target keeps its own text.
    XmlElement& operator=(const XmlElement& other);
    ~XmlElement() override = default;

    // The name without prefix, as the parser reports it.
    std::string& elementName() { return elementName_; }
    const std::string& elementName() const { return elementName_; }
    std::string& namespaceURI() { return namespaceURI_; }
    const std::string& namespaceURI() const { return namespaceURI_; }
    // "prefix:name" for an element written with a prefix, otherwise empty.
    std::string& qualifiedName() { return qualifiedName_; }
    const std::string& qualifiedName() const { return qualifiedName_; }
    std::string& text() { return text_; }
    const std::string& text() const { return text_; }
    ElementList& subElementList() { return subElements_; }
    const ElementList& subElementList() const { return subElements_; }

    // The value, or an empty string when the attribute is absent.
    std::string getAttribute(const std::string& name) const;
    bool hasAttribute(const std::string& name) const;
    void setAttribute(const std::string& name, const std::string& value);
    // Names in ascending byte order.
    std::vector<std::string> getAttributeNames() const;
    unsigned getAttributeCount() const { return static_cast<unsigned>(attributes_.size()); }

    unsigned getSubElementCount() const { return static_cast<unsigned>(subElements_.size()); }
    void addSubElement(const RefCountedPtr<XmlElement>& element);
    void addSubElementAtFront(const RefCountedPtr<XmlElement>& element);
    // Removes the first child that is this very object; false when it is not a child (an equal
    // but distinct element is not a child).
    bool removeSubElement(const XmlElement* element);
    void removeAllSubElements() { subElements_.clear(); }

    ElementList getSubElementsWithName(const std::string& name) const;
    // The first child of that name, or null.
    RefCountedPtr<XmlElement> getFirstSubElementWithName(const std::string& name) const;
    ElementList getSubElementsWithNameInNamespace(const std::string& name,
                                                  const std::string& namespaceURI) const;
    RefCountedPtr<XmlElement> getFirstSubElementWithNameInNamespace(
        const std::string& name, const std::string& namespaceURI) const;
    // For each child in document order and each of the `count` names in order, the child is
    // appended when its name equals that name: a child stands once per matching array entry.
    ElementList getSubElementsWithNames(unsigned count, const char* const names[]) const;

    // Same object, or equal names, equal attributes and pairwise equal children (recursively).
    // The text takes no part.
    bool operator==(const XmlElement& other) const;
    bool operator!=(const XmlElement& other) const { return !(*this == other); }

private:
    std::string elementName_;
    std::string namespaceURI_;
    std::string qualifiedName_;
    std::string text_;
    std::map<std::string, std::string> attributes_;
    ElementList subElements_;
};

}  // namespace kxl

#pragma GCC visibility pop
