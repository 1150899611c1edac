#pragma once
// Handing a record to a screen or dialog being opened, through a pointer link item.
//
// The opener keeps the record (on its stack or as a member), stores its address under the link
// key, opens the screen (OpenScreen) or the dialog (OpenDialog), and withdraws the item when the
// open call has returned: the screen reads the item while it opens and copies what it needs. The
// link store never owns such a record (the item carries no deleter), and after the guard nothing
// of the opener is left in it, so a later reader of the key finds null rather than an address
// into a stack frame that is gone.
//
//     CLinkCurrencyInfo info;
//     info.firstText = pair;
//     ScopedLinkHandOver handOver(*this, "LINK_CURRENCY_INFO", &info);
//     OpenScreen(screen, "LINK_CURRENCY_INFO");
//
// The item is stored clear-on-read and without firing the key. UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <string>

#include "KXCommonLib/forms/CKXFormView.h"

#pragma GCC visibility push(default)

class ScopedLinkHandOver {
public:
    // Stores item under key with opener as sender; item stays the caller's and must outlive the
    // guard.
    ScopedLinkHandOver(CKXFormView& opener, std::string key, void* item);
    // Withdraws the item: the key holds null (a reader that came meanwhile took it already).
    ~ScopedLinkHandOver();
    ScopedLinkHandOver(const ScopedLinkHandOver&) = delete;
    ScopedLinkHandOver& operator=(const ScopedLinkHandOver&) = delete;

private:
    CKXFormView& m_opener;
    std::string m_strKey;
};

#pragma GCC visibility pop
