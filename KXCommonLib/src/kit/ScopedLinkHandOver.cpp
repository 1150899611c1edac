#include "KXCommonLib/kit/ScopedLinkHandOver.h"

#include <utility>

ScopedLinkHandOver::ScopedLinkHandOver(CKXFormView& opener, std::string key, void* item)
    : m_opener(opener), m_strKey(std::move(key)) {
    m_opener.SetLinkDataItemPtr(m_strKey, item, 1, 0);
}

ScopedLinkHandOver::~ScopedLinkHandOver() {
    m_opener.SetLinkDataItemPtr(m_strKey, nullptr, 1, 0);
}
