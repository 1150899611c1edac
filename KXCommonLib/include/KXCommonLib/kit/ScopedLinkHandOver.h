#pragma once
// Handing a record (a pointer link item) or a mode (a text link item) to a screen or dialog
// being opened.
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
// A mode text (ORDER_CONFIRM_ACCEPT, CANCELORDER_CONFIRM_ACCEPT, ...) goes the same way with
// ScopedLinkText: stored before the open, withdrawn when the open call has returned. A screen
// that did not open (or one that does not read the key, as a receipt that ignores the cancel
// mode) leaves the text behind otherwise, and the next screen that reads the key opens in the
// mode meant for this one (a batch receipt as a cancel receipt, say).
//
//     ScopedLinkText accept(*this, "ORDER_CONFIRM_ACCEPT", "1");
//     OpenDialog("2018", std::string(), 3, nullptr, platform::ui::Point{-1, -1});
//
// Items are stored clear-on-read and without firing the key. UI thread only.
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

class ScopedLinkText {
public:
    // Stores text under key with opener as sender.
    ScopedLinkText(CKXFormView& opener, std::string key, const std::string& text);
    // Withdraws the text: the key holds an empty text, which every reader takes as no mode (a
    // reader that came meanwhile took the text already).
    ~ScopedLinkText();
    ScopedLinkText(const ScopedLinkText&) = delete;
    ScopedLinkText& operator=(const ScopedLinkText&) = delete;

private:
    CKXFormView& m_opener;
    std::string m_strKey;
};

#pragma GCC visibility pop
