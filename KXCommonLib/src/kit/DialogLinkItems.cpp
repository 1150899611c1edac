/*
 * Fetches each key from the dialog once and answers later calls from a map, so an item that its
 * first read empties stays available. Whatever that read leaves is cached, even empty text or
 * null.
 */
#include "KXCommonLib/kit/DialogLinkItems.h"

const std::string& DialogLinkItems::Text(const std::string& key) {
    const auto found = m_texts.find(key);
    if (found != m_texts.end())
        return found->second;
    std::string value;
    m_dialog.GetLinkDataItem(key, value);
    return m_texts.emplace(key, std::move(value)).first->second;
}

void* DialogLinkItems::PointerOf(const std::string& key) {
    const auto found = m_pointers.find(key);
    if (found != m_pointers.end())
        return found->second;
    void* pointer = nullptr;
    m_dialog.GetLinkDataItemPtr(key, pointer);
    m_pointers.emplace(key, pointer);
    return pointer;
}
