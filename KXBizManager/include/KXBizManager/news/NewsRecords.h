#pragma once
// The records the news list, the customer notices and the viewer hand each other:
// - CNewsInfo: one news item (a headline of the list, or the article handed to the news viewer);
// - CAnnouncementInfo: one customer notice (a row of the notice list, or the notice handed to the
//   notice viewer, its body an HTML document);
// - CInquireAnnouncementInfo: a record of three texts that no screen fills or reads yet.
// Plain records of texts: copy and move them freely. The opener keeps its hand-over record on its
// stack while it opens the viewer; the viewer copies the texts at once.
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <string>

#pragma GCC visibility push(default)

class CNewsInfo {
public:
    std::string key;       // gateway: newsId; feed: filenm; empty in a hand-over
    std::string dateTime;  // as the list shows it
    std::string category;  // gateway: empty in the list; feed: refcd as received
    std::string title;
    std::string body;  // plain text, only in a hand-over
};

class CAnnouncementInfo {
public:
    std::string messageId;      // empty in a hand-over
    std::string subSystemType;  // always "1" in a list item
    std::string messageType;
    std::string title;
    std::string startDateTime;  // list: as received; hand-over: shown with "/" and ":"
    std::string body;           // an HTML document, only in a hand-over
};

class CInquireAnnouncementInfo {
public:
    std::string text1;
    std::string text2;
    std::string text3;
};

#pragma GCC visibility pop
