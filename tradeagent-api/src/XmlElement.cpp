/*
 * Implements a reference-counted XML element made of its names, a map of attributes and an ordered
 * list of shared children. The lookups scan the direct children in order, by name alone or by name
 * and namespace, and do not descend further. Copying is shallow and comparing is deep: a copy
 * points to the same child objects, while equality walks down both trees.
 */
#include "tradeagent-api/XmlElement.h"

#include <algorithm>

namespace kxl {

XmlElement::XmlElement(const std::string& elementName) : elementName_(elementName) {}

// The list holds counted pointers, so the copy shares its children with the original: a change
// made to a child through one is seen through the other. Attributes and names are separate copies.
XmlElement::XmlElement(const XmlElement& other)
    : RefCounted(other),
      elementName_(other.elementName_),
      namespaceURI_(other.namespaceURI_),
      qualifiedName_(other.qualifiedName_),
      attributes_(other.attributes_),
      subElements_(other.subElements_) {}

// The RefCounted base is left out, because the references to this object do not change when its
// content does.
XmlElement& XmlElement::operator=(const XmlElement& other) {
    if (this != &other) {
        elementName_ = other.elementName_;
        namespaceURI_ = other.namespaceURI_;
        qualifiedName_ = other.qualifiedName_;
        attributes_ = other.attributes_;
        subElements_ = other.subElements_;
    }
    return *this;
}

// An absent attribute and one set to empty text both give an empty string; hasAttribute tells them
// apart.
std::string XmlElement::getAttribute(const std::string& name) const {
    auto it = attributes_.find(name);
    return it == attributes_.end() ? std::string() : it->second;
}

bool XmlElement::hasAttribute(const std::string& name) const {
    return attributes_.count(name) != 0;
}

void XmlElement::setAttribute(const std::string& name, const std::string& value) {
    attributes_[name] = value;
}

std::vector<std::string> XmlElement::getAttributeNames() const {
    std::vector<std::string> names;
    names.reserve(attributes_.size());
    for (const auto& entry : attributes_) {
        names.push_back(entry.first);
    }
    return names;
}

// A null element is stored as it is, which is why the lookups test each child before reading its
// name.
void XmlElement::addSubElement(const RefCountedPtr<XmlElement>& element) {
    subElements_.push_back(element);
}

void XmlElement::addSubElementAtFront(const RefCountedPtr<XmlElement>& element) {
    subElements_.insert(subElements_.begin(), element);
}

// Matches by address, not by equality, and takes out the first occurrence, so a child added twice
// is still there once. Passing null removes the first null entry, if there is one.
bool XmlElement::removeSubElement(const XmlElement* element) {
    auto it = std::find_if(subElements_.begin(), subElements_.end(),
                           [element](const auto& child) { return child.get() == element; });
    if (it == subElements_.end()) {
        return false;
    }
    // Keep the child alive until it is out of the list: it may be the last reference.
    RefCountedPtr<XmlElement> removed = *it;
    subElements_.erase(it);
    return true;
}

XmlElement::ElementList XmlElement::getSubElementsWithName(const std::string& name) const {
    ElementList found;
    for (const auto& child : subElements_) {
        if (child && child->elementName_ == name) {
            found.push_back(child);
        }
    }
    return found;
}

RefCountedPtr<XmlElement> XmlElement::getFirstSubElementWithName(const std::string& name) const {
    for (const auto& child : subElements_) {
        if (child && child->elementName_ == name) {
            return child;
        }
    }
    return nullptr;
}

XmlElement::ElementList XmlElement::getSubElementsWithNameInNamespace(
    const std::string& name, const std::string& namespaceURI) const {
    ElementList found;
    for (const auto& child : subElements_) {
        if (child && child->elementName_ == name && child->namespaceURI_ == namespaceURI) {
            found.push_back(child);
        }
    }
    return found;
}

RefCountedPtr<XmlElement> XmlElement::getFirstSubElementWithNameInNamespace(
    const std::string& name, const std::string& namespaceURI) const {
    for (const auto& child : subElements_) {
        if (child && child->elementName_ == name && child->namespaceURI_ == namespaceURI) {
            return child;
        }
    }
    return nullptr;
}

// The result follows the order of the children, not of the names: children b, a, b with the names
// {a, b} give b, a, b. The inner loop runs on after a match, so a name given twice returns its
// children twice. Null names are skipped.
XmlElement::ElementList XmlElement::getSubElementsWithNames(unsigned count,
                                                            const char* const names[]) const {
    ElementList found;
    for (const auto& child : subElements_) {
        if (!child) {
            continue;
        }
        for (unsigned i = 0; i < count; ++i) {
            if (names[i] != nullptr && child->elementName_ == names[i]) {
                found.push_back(child);
            }
        }
    }
    return found;
}

bool XmlElement::operator==(const XmlElement& other) const {
    if (this == &other) {
        return true;
    }
    // With equal attribute counts it is enough to find each of this element's attributes in the
    // other one. Equal child counts make index i valid in both lists below.
    if (elementName_ != other.elementName_ || namespaceURI_ != other.namespaceURI_ ||
        qualifiedName_ != other.qualifiedName_ || attributes_.size() != other.attributes_.size() ||
        subElements_.size() != other.subElements_.size()) {
        return false;
    }
    for (const auto& [name, value] : attributes_) {
        auto it = other.attributes_.find(name);
        if (it == other.attributes_.end() || it->second != value) {
            return false;
        }
    }
    for (size_t i = 0; i < subElements_.size(); ++i) {
        const XmlElement* mine = subElements_[i].get();
        const XmlElement* theirs = other.subElements_[i].get();
        // Covers two null entries as well as a shared child, which needs no descent.
        if (mine == theirs) {
            continue;
        }
        // Children are compared by position, so the same children in another order make the
        // elements unequal. A null on one side is a difference too.
        if (mine == nullptr || theirs == nullptr || !(*mine == *theirs)) {
            return false;
        }
    }
    return true;
}

}  // namespace kxl
