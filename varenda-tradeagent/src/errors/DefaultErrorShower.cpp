/*
 * Turns errors into alert texts and shows them in a modal dialog, one at a time. loadMessages
 * fills a table of key and text pairs, alertText picks from it, and showError runs the dialog in a
 * nested event loop. Because other code runs in that loop, the shower can be stopped or destroyed
 * meanwhile; openDialog_ and the shared alive_ flag let showError and the other methods cope with
 * that.
 */
#include "varenda-tradeagent/DefaultErrorShower.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/StdioFile.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

namespace {

constexpr int kLineBufferSize = 4096;  // a line is read in pieces of at most 4095 bytes

// A null error is accepted, so callers may ignore the details. The message reads like "No such
// file or directory(/path)".
void setPosixErrorWithPath(ErrorInfo* error, int code, const std::string& path) {
    if (!error)
        return;
    error->setDomain(ErrorInfo::ErrorDomain_POSIX);
    error->setErrorCode(code);
    error->setErrorMessage(std::string(std::strerror(code)) + "(" + path + ")");
}

}  // namespace

DefaultErrorShower::DefaultErrorShower(ErrorAlertDialogFactory makeDialog)
    : makeDialog_(std::move(makeDialog)) {}

// Clearing the shared flag tells a showError still waiting in runModal that its members are gone.
// openDialog_ is emptied before end() so that code run by that call finds no open dialog.
DefaultErrorShower::~DefaultErrorShower() {
    *alive_ = false;
    if (ErrorAlertDialog* dialog = openDialog_) {
        openDialog_ = nullptr;
        dialog->end();
    }
}

// Each entry is "key TAB text"; blank lines and lines starting with '#' are skipped. Loading stops
// at the first line without a TAB, and the entries read before it stay in the table.
void DefaultErrorShower::loadMessages(const std::string& path, ErrorInfo* error) {
    StdioFile file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        setPosixErrorWithPath(error, errno, path);
        return;
    }
    char buffer[kLineBufferSize];
    int lineNumber = 0;
    while (std::fgets(buffer, sizeof buffer, file.get())) {
        ++lineNumber;
        std::string line(buffer);
        StringUtil::trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            if (error) {
                error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
                error->setErrorCode(VodavoZeverConstants::ERR_UnexpectedError);
                error->setErrorMessage("format error at " + path + ":" +
                                       std::to_string(lineNumber) + ": no TAB found");
            }
            return;
        }
        // Only the first TAB separates, so the text may contain more of them. A repeated key takes
        // the last text.
        messages_[line.substr(0, tab)] = line.substr(tab + 1);
    }
    // fgets returns null both at the end of the file and on a read error; ferror tells the two
    // apart.
    if (std::ferror(file.get()))
        setPosixErrorWithPath(error, errno, path);
}

// An unknown key gives an empty string, which alertText uses as its signal to fall back.
std::string DefaultErrorShower::findErrorMessage(const std::string& key) const {
    auto it = messages_.find(key);
    return it == messages_.end() ? std::string() : it->second;
}

bool DefaultErrorShower::hasErrorMessage(const std::string& key) const {
    return messages_.count(key) != 0;
}

std::string DefaultErrorShower::getErrorMessageByType(VodavoZeverErrorTypeEnum type) const {
    return findErrorMessage(type == ERRTYPE_NETWORK_FAILURE ? "NetworkFailure" : "SystemError");
}

// Two error codes have texts of their own, shown without a code. Other errors, and those two when
// the table lacks their key, get the general text for the type with the internal code below it,
// such as "(X1)".
std::string DefaultErrorShower::alertText(VodavoZeverErrorManager* manager, const ErrorInfo& error,
                                          VodavoZeverErrorTypeEnum type) const {
    std::string text;
    if (error.getDomain() == VodavoZeverConstants::ErrorDomain_VodavoZever) {
        if (error.getErrorCode() == VodavoZeverConstants::ERR_VersionUpRequired)
            text = findErrorMessage("VersionUpRequired");
        else if (error.getErrorCode() == VodavoZeverConstants::ERR_SystemMaintenance)
            text = findErrorMessage("SystemMaintenance");
    }
    if (text.empty()) {
        const std::string code = manager ? manager->getInternalErrorCode(error) : std::string();
        text = getErrorMessageByType(type) + "\n(" + code + ")";
    }
    return text;
}

// Returns 1 on every path, whether or not an alert was shown. An error arriving while an alert is
// open or while alerts are suppressed is dropped, not queued, and the manager gets no dismissal
// for it.
int DefaultErrorShower::showError(VodavoZeverErrorManager* manager, const ErrorInfo& error,
                                  VodavoZeverErrorTypeEnum type, QWidget* owner) {
    // Holds the manager through the nested loop, since it is used again after the dialog closes.
    RefCountedPtr<VodavoZeverErrorManager> keep(manager);
    const std::string text = alertText(manager, error, type);
    if (openDialog_ || suppressed_)
        return 1;

    std::unique_ptr<ErrorAlertDialog> dialog = makeDialog_ ? makeDialog_(owner) : nullptr;
    // The error may be freed by whoever runs inside the nested loop; keep a copy.
    const ErrorInfo shown(error);
    // A copy of the shared pointer outlives the shower, so the flag can still be read after the
    // shower's destruction.
    const std::shared_ptr<bool> alive = alive_;
    if (dialog) {
        openDialog_ = dialog.get();
        dialog->runModal(text);
        // The shower may have been destroyed while the alert was on screen.
        if (!*alive)
            return 1;
        openDialog_ = nullptr;
    }
    // The dialog is gone and openDialog_ is null before the manager is told, so a listener may
    // raise the next alert from that call. Without a dialog the dismissal is reported at once.
    dialog.reset();
    if (manager)
        manager->notifyErrorAlertDismissed(shown);
    return 1;
}

void DefaultErrorShower::onRealTimeServiceStarted(VodavoZever*, bool) {
    suppressed_ = false;
}

// Suppression comes first, so an error raised while the open alert ends shows no new one. It lasts
// until the service starts again.
void DefaultErrorShower::onRealTimeServiceStopped(VodavoZever*, const ErrorInfo*) {
    suppressed_ = true;
    if (openDialog_)
        openDialog_->end();
}

}  // namespace kxl
