#include "dialogs/WebLink.h"

#include <QDesktopServices>
#include <fstream>

namespace {

WebLinkOpener& CurrentWebLinkOpener() {
    static WebLinkOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

}  // namespace

bool IsWebAddress(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

bool OpenWebLink(const std::string& url) {
    if (!IsWebAddress(url))
        return false;
    CurrentWebLinkOpener()(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    return true;
}

ScopedWebLinkOpener::ScopedWebLinkOpener(WebLinkOpener opener)
    : previous_(std::move(CurrentWebLinkOpener())) {
    CurrentWebLinkOpener() = std::move(opener);
}

ScopedWebLinkOpener::~ScopedWebLinkOpener() {
    CurrentWebLinkOpener() = std::move(previous_);
}

bool ReadNoticeText(const std::string& path, std::string& text) {
    text.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        text += line;
        text += "\r\n";
    }
    return true;
}
