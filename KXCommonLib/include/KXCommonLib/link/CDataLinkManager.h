#pragma once
// Link data: items passed between screens and managers of one process that do not know each
// other. A producer stores an item (a text or a pointer) under a link key and may fire the key;
// every window subscribed to the key, except the sender's own, is posted kLinkDataMessage
// (wParam: the key as a zero-terminated UTF-8 text that lives as long as the manager; lParam:
// the data pointer of the fire, 0 from the setters) and then reads the item.
//
// Reading
// - A text item stored with a non-zero clear-on-read flag is read once: the read empties it.
// - A pointer item is handed out once: the read takes it and leaves null behind.
//
// Ownership of pointer items
// - Stored without a deleter, the pointer stays the producer's (it may point into the producer)
//   and the consumer that reads it follows the producer's convention.
// - Stored with a deleter (or as a unique_ptr), the item owns the pointee until it is read: the
//   reader takes ownership; an item replaced, overwritten by a text or left unread when the
//   manager goes is freed with its deleter, exactly once.
//
// Keys and subscriptions are never removed. UI thread only.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MessageQueue.h"

#pragma GCC visibility push(default)

class CDataLinkManager {
public:
    using Deleter = void (*)(void* pointer);

    CDataLinkManager();
    // Frees every unread pointer item that carries a deleter.
    ~CDataLinkManager();
    CDataLinkManager(const CDataLinkManager&) = delete;
    CDataLinkManager& operator=(const CDataLinkManager&) = delete;

    // Adds the window to the key's subscribers unless it is there already.
    void SubscribeLinkItem(const std::string& key, platform::WindowHandle window);
    // Removes the window from the key's subscribers; nothing when absent.
    void UnsubscribeLinkItem(const std::string& key, platform::WindowHandle window);

    // Stores a text item (any pointer item of the key is dropped, and freed when it owned its
    // pointee); fires the key when fire is non-zero.
    void SetLinkDataItem(platform::WindowHandle sender, const std::string& key,
                         const std::string& value, int32_t clearOnRead, int32_t fire);
    // Stores a pointer item with an empty text. With a deleter the item owns the pointee.
    void SetLinkDataItemPtr(platform::WindowHandle sender, const std::string& key, void* pointer,
                            int32_t clearOnRead, int32_t fire, Deleter deleter = nullptr);
    // Stores an owned pointer item.
    template <typename T>
    void SetLinkDataItemOwned(platform::WindowHandle sender, const std::string& key,
                              std::unique_ptr<T> item, int32_t fire) {
        SetLinkDataItemPtr(sender, key, item.release(), 1, fire,
                           [](void* p) { delete static_cast<T*>(p); });
    }
    // Posts kLinkDataMessage to every subscriber of the key except sender.
    void FireLinkDataEvent(platform::WindowHandle sender, const std::string& key, void* data);

    // 0 when the key has no item; else copies the text (and empties it when it is read once).
    int32_t GetLinkDataItem(const std::string& key, std::string& value);
    // 0 when the key has no item; else hands the pointer out (null when taken already) and
    // leaves null behind. The caller takes over what an owned item held.
    int32_t GetLinkDataItemPtr(const std::string& key, void*& pointer);
    // Takes an owned item stored with SetLinkDataItemOwned<T>.
    template <typename T>
    std::unique_ptr<T> TakeLinkDataItem(const std::string& key) {
        void* pointer = nullptr;
        GetLinkDataItemPtr(key, pointer);
        return std::unique_ptr<T>(static_cast<T*>(pointer));
    }

    // Frees every unread owned item now (the pointers become null). The shell calls it before
    // it unloads the screen libraries: a deleter may live in one of them.
    void FreeOwnedItems();

    const std::string& GetLastFiredKey() const { return m_strLastFiredKey; }

private:
    struct Item {
        std::string value;
        void* pointer = nullptr;
        Deleter deleter = nullptr;  // set: the item owns pointer
        int32_t clearOnRead = 1;

        void dropPointer();
    };
    struct Subscription {
        std::string key;  // its characters are the wParam of every message for the key
        std::vector<platform::WindowHandle> windows;
    };

    Item& ItemOf(const std::string& key);

    std::map<std::string, Item> m_mapItems;
    std::map<std::string, std::unique_ptr<Subscription>> m_mapSubscriptions;
    std::string m_strLastFiredKey;
};

// The process-wide manager, created on the first call. UI thread only.
CDataLinkManager* DataLinkManager();

#pragma GCC visibility pop
