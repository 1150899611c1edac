#pragma once
// The error display of the client-agent layer. The error manager hands it every error that is to
// be shown; it shows one modal alert at a time with a text from the error-message table
// ("Data/SystemErrors.txt"), or the generic text of the error type followed by the internal
// error code. As an agent listener it closes its alert and holds back new ones while the
// real-time service is stopped.

#include <map>
#include <memory>
#include <string>

#include "tradeagent-api/VodavoZeverErrorManager.h"
#include "tradeagent-api/VodavoZeverListener.h"
#include "varenda-tradeagent/ErrorAlertDialog.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class DefaultErrorShower : public VodavoZeverErrorShower, public VodavoZeverListener {
public:
    // `makeDialog` makes the alert of each `showError`; without one nothing is shown (the
    // manager is still told that the alert was dismissed).
    explicit DefaultErrorShower(ErrorAlertDialogFactory makeDialog = nullptr);
    // Ends an open alert; the `showError` that runs it returns without touching this object.
    ~DefaultErrorShower() override;
    DefaultErrorShower(const DefaultErrorShower&) = delete;
    DefaultErrorShower& operator=(const DefaultErrorShower&) = delete;

    // Adds the entries of a table file (key, TAB, message per line; "#" lines and empty lines
    // skipped) to the table; a later key replaces an earlier one. On failure *error gets domain
    // "posix" with errno (file cannot be read) or code 16 with the file and line (a line without
    // TAB); entries read before a bad line stay.
    void loadMessages(const std::string& path, ErrorInfo* error);
    std::string findErrorMessage(const std::string& key) const;
    bool hasErrorMessage(const std::string& key) const;
    // "NetworkFailure" for type 0, "SystemError" for every other type.
    std::string getErrorMessageByType(VodavoZeverErrorTypeEnum type) const;

    // Shows the alert unless one is open or alerts are held back; always returns 1.
    int showError(VodavoZeverErrorManager* manager, const ErrorInfo& error,
                  VodavoZeverErrorTypeEnum type, QWidget* owner) override;
    // The text `showError` shows for the error.
    std::string alertText(VodavoZeverErrorManager* manager, const ErrorInfo& error,
                          VodavoZeverErrorTypeEnum type) const;

    bool isSuppressed() const { return suppressed_; }
    bool hasOpenDialog() const { return openDialog_ != nullptr; }

    void onAllDodividProcessCompleted(VodavoZever*, const RecordData&) override {}
    void onLoginReplyMessage(VodavoZever*, const RefCountedPtr<VodavoZeverMessage>&, bool,
                             const std::string&, const std::string&) override {}
    void onReloginRequired(VodavoZever*, const ErrorInfo&) override {}
    void onError(VodavoZever*, const ErrorInfo&) override {}
    void onConnected(VodavoZever*) override {}
    void onFileDownloaded(VodavoZever*, const FileDownloadInfo&, const char*, uint32_t) override {}
    void onStopped(VodavoZever*, const ErrorInfo*) override {}
    void onRealTimeServiceStarted(VodavoZever* agent, bool started) override;
    void onRealTimeServiceStopped(VodavoZever* agent, const ErrorInfo* error) override;

private:
    std::map<std::string, std::string> messages_;
    ErrorAlertDialog* openDialog_ = nullptr;  // owned by the running showError
    bool suppressed_ = false;
    ErrorAlertDialogFactory makeDialog_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kxl

#pragma GCC visibility pop
