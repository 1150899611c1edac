/*
 * Passes data between windows by key. A setter stores a text or a pointer in the key's item and
 * can post an event to the subscribed windows, which then fetch the item by that key. An owned
 * pointer, one stored with a deleter, is freed here when it is replaced or never read; reading it
 * hands it to the reader.
 */
#include "KXCommonLib/link/CDataLinkManager.h"

#include <algorithm>

#include "KXCommonLib/screens/KXScreenMessages.h"
#include "platform/core/MessageWindow.h"

// Without a deleter the pointee is only forgotten, since it still belongs to whoever stored it.
void CDataLinkManager::Item::dropPointer() {
    if (deleter != nullptr && pointer != nullptr)
        deleter(pointer);
    pointer = nullptr;
    deleter = nullptr;
}

CDataLinkManager::CDataLinkManager() = default;

CDataLinkManager::~CDataLinkManager() {
    FreeOwnedItems();
}

void CDataLinkManager::FreeOwnedItems() {
    for (auto& [key, item] : m_mapItems) {
        if (item.deleter != nullptr)
            item.dropPointer();
    }
}

CDataLinkManager::Item& CDataLinkManager::ItemOf(const std::string& key) {
    // Creates the item on first use. Nothing here erases items, so a key once set keeps returning
    // 1 from the getters, even after a read has emptied it.
    return m_mapItems[key];
}

void CDataLinkManager::SubscribeLinkItem(const std::string& key, platform::WindowHandle window) {
    std::unique_ptr<Subscription>& subscription = m_mapSubscriptions[key];
    if (!subscription) {
        // Held by pointer so that the key text keeps its address while the map changes: posted
        // messages carry that address.
        subscription = std::make_unique<Subscription>();
        subscription->key = key;
    }
    std::vector<platform::WindowHandle>& windows = subscription->windows;
    if (std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(window);
}

void CDataLinkManager::UnsubscribeLinkItem(const std::string& key, platform::WindowHandle window) {
    const auto it = m_mapSubscriptions.find(key);
    if (it == m_mapSubscriptions.end())
        return;
    std::vector<platform::WindowHandle>& windows = it->second->windows;
    const auto at = std::find(windows.begin(), windows.end(), window);
    // The subscription stays even with no windows left, because a message still in a queue may
    // point to its key.
    if (at != windows.end())
        windows.erase(at);
}

void CDataLinkManager::SetLinkDataItem(platform::WindowHandle sender, const std::string& key,
                                       const std::string& value, int32_t clearOnRead,
                                       int32_t fire) {
    Item& item = ItemOf(key);
    // A text replaces any pointer under the key, and an unread owned one is freed here.
    item.dropPointer();
    item.value = value;
    item.clearOnRead = clearOnRead;
    // Fired after the item is stored, so a receiver finds the new value.
    if (fire != 0)
        FireLinkDataEvent(sender, key, nullptr);
}

void CDataLinkManager::SetLinkDataItemPtr(platform::WindowHandle sender, const std::string& key,
                                          void* pointer, int32_t clearOnRead, int32_t fire,
                                          Deleter deleter) {
    Item& item = ItemOf(key);
    if (item.pointer != pointer)  // storing the same pointee again must not free it
        item.dropPointer();
    item.value.clear();
    item.pointer = pointer;
    // The deleter given last counts: storing the same pointer again without one gives up
    // ownership.
    item.deleter = pointer != nullptr ? deleter : nullptr;
    item.clearOnRead = clearOnRead;
    if (fire != 0)
        FireLinkDataEvent(sender, key, nullptr);
}

void CDataLinkManager::FireLinkDataEvent(platform::WindowHandle sender, const std::string& key,
                                         void* data) {
    const auto it = m_mapSubscriptions.find(key);
    if (it == m_mapSubscriptions.end())
        return;
    const Subscription& subscription = *it->second;
    // A copy: a receiver never runs inside this loop (messages are posted), but stay safe
    // should a post ever deliver at once.
    const std::vector<platform::WindowHandle> windows = subscription.windows;
    for (platform::WindowHandle window : windows) {
        // Recorded before the sender is skipped, so it changes even when the sender is the only
        // subscriber; with no windows it stays as it was.
        m_strLastFiredKey = key;
        if (window == sender)
            continue;
        // The message carries bare addresses: the key lives as long as the manager, but data must
        // stay valid until the receiver has handled the message.
        platform::PostWindowMessage(window, kLinkDataMessage,
                                    reinterpret_cast<platform::WParam>(subscription.key.c_str()),
                                    reinterpret_cast<platform::LParam>(data));
    }
}

int32_t CDataLinkManager::GetLinkDataItem(const std::string& key, std::string& value) {
    const auto it = m_mapItems.find(key);
    // An unknown key returns 0 and leaves the caller's variable untouched.
    if (it == m_mapItems.end())
        return 0;
    value = it->second.value;
    if (it->second.clearOnRead != 0)
        it->second.value.clear();
    return 1;
}

int32_t CDataLinkManager::GetLinkDataItemPtr(const std::string& key, void*& pointer) {
    const auto it = m_mapItems.find(key);
    if (it == m_mapItems.end())
        return 0;
    pointer = it->second.pointer;
    // Handed out once, whatever clearOnRead says: a second read returns 1 with a null pointer.
    it->second.pointer = nullptr;
    it->second.deleter = nullptr;  // the reader owns it now
    return 1;
}

CDataLinkManager* DataLinkManager() {
    // Lives until the library is unloaded, when its unread owned items are freed.
    static CDataLinkManager manager;
    return &manager;
}
