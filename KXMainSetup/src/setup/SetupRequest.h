#pragma once
// The one request routine of the settings dialog and its pages: a synchronous gateway request
// sent through the caller's bridge object, its reply read once (the reply-outcome reader), and
// every failure shown the same way in a box over the caller:
// - a refused request: the error table's text of the code's last seven characters, else the
//   server's own text;
// - a lost session: nothing (the main frame tells the user);
// - no reply: ShowSetupRequestFailure.
// UI thread only.

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"

using SetupMessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

// A request message of the path (message kind request).
SetupMessagePtr MakeSetupRequest(const std::string& path);
// Adds a text field (fields go out in the order first added).
void SetSetupField(const SetupMessagePtr& message, const std::string& name,
                   const std::string& value);

// Sends the request; true only for a reply with status "OK", whose reply is then in *reply
// when given.
bool SendSetupRequest(CVodavoZeverWnd& bridge, QWidget* owner, const SetupMessagePtr& request,
                      SetupMessagePtr* reply = nullptr);

// A request that came back without a reply: a redirect with a location goes to the bridge's
// onError (which sends the user to the re-login for the maintenance page); a redirect without
// one shows nothing; a network failure shows the text of "99991", any other failure (one
// without an error code included) that of "99992". Always false: it is a failure.
bool ShowSetupRequestFailure(CVodavoZeverWnd& bridge, QWidget* owner,
                             const SetupMessagePtr& request, const kxl::ErrorInfo& error);

// A text in a message box over owner, with an OK button; an empty text shows nothing.
void ShowSetupText(QWidget* owner, const std::string& text);

// The error table's text of the code with up to two arguments (the page rules' message text).
std::string SetupErrorText(std::string_view code, const std::vector<std::string>& args);

// The reply of an asynchronous request: true when its status is "OK"; a refusal shows the error
// table's text of its code (else the server's own text) in a box over owner.
bool CheckSetupReply(QWidget* owner, const SetupMessagePtr& reply, const SetupMessagePtr& request);

// A text field of a reply record; empty when it is missing.
std::string SetupField(const kxl::RecordData& record, const std::string& name);
// Calls fn with every record of the record's list field name, in order.
void ForEachSetupRecord(const kxl::RecordData& record, const std::string& name,
                        const std::function<void(const kxl::RecordData& element)>& fn);
