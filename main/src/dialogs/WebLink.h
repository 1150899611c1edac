#pragma once
// Opening a web address from a link of the program's dialogs, and the texts they show.

#include <QUrl>
#include <functional>
#include <string>

// True for an absolute http or https address with a host.
bool IsWebAddress(const std::string& url);

// Opens the address in the desktop's browser when it is a web address (IsWebAddress); false,
// opening nothing, otherwise.
bool OpenWebLink(const std::string& url);

// What opens links: the desktop's handler unless a test put another in place.
using WebLinkOpener = std::function<void(const QUrl&)>;
class ScopedWebLinkOpener {
public:
    explicit ScopedWebLinkOpener(WebLinkOpener opener);
    ~ScopedWebLinkOpener();
    ScopedWebLinkOpener(const ScopedWebLinkOpener&) = delete;
    ScopedWebLinkOpener& operator=(const ScopedWebLinkOpener&) = delete;

private:
    WebLinkOpener previous_;
};

// Reads a text file of the install folder line by line, each line ending with "\r\n" (a final
// line without its line break too). False when the file cannot be opened.
bool ReadNoticeText(const std::string& path, std::string& text);
