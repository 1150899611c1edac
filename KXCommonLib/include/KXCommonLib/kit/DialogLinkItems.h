#pragma once
// The link items a dialog screen reads while it opens. The store hands each item out once (a
// text stored clear-on-read is emptied by its read, a pointer item leaves null behind), so a
// dialog that asked the store twice would find nothing the second time: it reads each key here,
// which asks the store on the first call only and answers every later call from what it read.
// Pointer items stay the opener's (ScopedLinkHandOver.h). UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <map>
#include <string>

#include "KXCommonLib/forms/CKXFormView.h"

#pragma GCC visibility push(default)

class DialogLinkItems {
public:
    explicit DialogLinkItems(CKXFormView& dialog) : m_dialog(dialog) {}

    // The text item of the key; empty when none was stored.
    const std::string& Text(const std::string& key);
    // The pointer item of the key; null when none was stored.
    template <typename T>
    T* Pointer(const std::string& key) {
        return static_cast<T*>(PointerOf(key));
    }

private:
    void* PointerOf(const std::string& key);

    CKXFormView& m_dialog;
    std::map<std::string, std::string> m_texts;
    std::map<std::string, void*> m_pointers;
};

#pragma GCC visibility pop
