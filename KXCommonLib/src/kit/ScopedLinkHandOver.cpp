/*
 * Lends a pointer or a text to the opener's link data for the lifetime of a scope object. The
 * destructor overwrites the key with null or empty text, so the opener must still exist then.
 */
#include "KXCommonLib/kit/ScopedLinkHandOver.h"

#include <utility>

ScopedLinkHandOver::ScopedLinkHandOver(CKXFormView& opener, std::string key, void* item)
    : m_opener(opener), m_strKey(std::move(key)) {
    m_opener.SetLinkDataItemPtr(m_strKey, item, 1, 0);
}

ScopedLinkHandOver::~ScopedLinkHandOver() {
    m_opener.SetLinkDataItemPtr(m_strKey, nullptr, 1, 0);
}

ScopedLinkText::ScopedLinkText(CKXFormView& opener, std::string key, const std::string& text)
    : m_opener(opener), m_strKey(std::move(key)) {
    m_opener.SetLinkDataItem(m_strKey, text, 1, 0);
}

ScopedLinkText::~ScopedLinkText() {
    m_opener.SetLinkDataItem(m_strKey, std::string(), 1, 0);
}
