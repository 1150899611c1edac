/*
 * Turns the C string forms of the property calls into std::string and passes them on to the
 * std::string forms, which do the real work. Null is accepted for names and values and becomes the
 * empty string.
 */
#include "tradeagent-api/PropertySet.h"

namespace kxl {

namespace {

std::string textOf(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

// Takes exactly length bytes, NULs included; with a null pointer the length is ignored.
std::string textOf(const char* text, size_t length) {
    return text != nullptr ? std::string(text, length) : std::string();
}

}  // namespace

void PropertySet::setProperty(const std::string& name, const char* value) {
    setProperty(name, textOf(value));
}

void PropertySet::setProperty(const std::string& name, const char* value, size_t length) {
    setProperty(name, textOf(value, length));
}

void PropertySet::setProperty(const char* name, const char* value) {
    setProperty(textOf(name), textOf(value));
}

void PropertySet::setProperty(const char* name, const char* value, size_t length) {
    setProperty(textOf(name), textOf(value, length));
}

std::string PropertySet::getProperty(const char* name) const {
    return getProperty(textOf(name));
}

bool PropertySet::hasProperty(const char* name) const {
    return hasProperty(textOf(name));
}

}  // namespace kxl
