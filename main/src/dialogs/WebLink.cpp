/*
 * Checks and opens web links, and reads text files for display. OpenWebLink passes an address to
 * the current opener only after IsWebAddress accepts it; ScopedWebLinkOpener swaps that one shared
 * opener for its own lifetime.
 */
#include "dialogs/WebLink.h"

#include <QDesktopServices>
#include <string_view>

#include "platform/core/Files.h"

namespace {

WebLinkOpener& CurrentWebLinkOpener() {
    static WebLinkOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

}  // namespace

bool IsWebAddress(const std::string& url) {
    // Strict parsing refuses a malformed address where the tolerant mode would try to repair it.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == "http" || scheme == "https";
}

bool OpenWebLink(const std::string& url) {
    if (!IsWebAddress(url))
        return false;
    // True means the opener was called; whether a browser came up is not reported.
    CurrentWebLinkOpener()(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    return true;
}

// Nested scopes must end in reverse order, or an older opener comes back too early.
ScopedWebLinkOpener::ScopedWebLinkOpener(WebLinkOpener opener)
    : previous_(std::move(CurrentWebLinkOpener())) {
    CurrentWebLinkOpener() = std::move(opener);
}

ScopedWebLinkOpener::~ScopedWebLinkOpener() {
    CurrentWebLinkOpener() = std::move(previous_);
}

bool ReadNoticeText(const std::string& path, std::string& text) {
    text.clear();
    const platform::Result<std::string> contents =
        platform::ReadFileLimited(path, platform::kMaxSettingsFileBytes);
    if (!contents)
        return false;
    // Every line, the last one too, ends in CR LF, whatever it ended in in the file.
    std::string_view rest = *contents;
    // "a\nb" becomes "a\r\nb\r\n", while an empty file gives an empty text.
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        text += line;
        text += "\r\n";
    }
    return true;
}
