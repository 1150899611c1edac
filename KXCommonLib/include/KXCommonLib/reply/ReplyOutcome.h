#pragma once
// What became of one gateway request, read once, and the one way a failed reply is shown.
//
// Every reply reader of the screens, frames and managers asks the same questions: did the
// gateway accept it, and when not, which code and text did it give; was the session lost (the
// main frame then ends it and tells the user, so the caller shows nothing); or did the request
// time out or fail in the agent. ReadReplyOutcome answers them from a reply, and the outcome of
// a request sent with a continuation (CVodavoZeverWnd::asyncRequestWith) arrives in this form.
//
// The status word and the errors of a reply, and the texts the master data holds for error
// codes, belong to the business data library, which sits above this one: it registers an
// IReplyTextSource when it is loaded. Without a source a reply's header "status" is read alone
// ("OK" is good, anything else an NG without code or text) and no error code has a table text.
//
// A failed reply shows one text: the master data's text for the last seven characters of the
// code, else the reply's own message. ShowReplyError puts it in one message box; a session
// error, a good reply or an empty text shows nothing.
// UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <functional>
#include <string>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

enum class ReplyKind {
    Good,          // status "OK"
    Ng,            // any other status: code and text as the gateway gave them
    SessionError,  // a re-login error: the main frame ends the session and tells the user
    Timeout,       // no reply within the agent's time-out
    AgentError,    // the agent could not send the request or read its reply: error holds why
    Canceled,      // cancelled before its reply came
};

struct ReplyOutcome {
    ReplyKind kind = ReplyKind::AgentError;
    std::string status;  // the reply's status word (empty without a reply)
    std::string code;    // the gateway's error code (Ng)
    std::string text;    // the gateway's error message (Ng)
    kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply;    // null unless a reply came
    kxl::RefCountedPtr<kxl::VodavoZeverMessage> request;  // the request answered
    kxl::ErrorInfo error;                                 // AgentError
    // Where the agent saved a downloaded document that came as the reply (empty otherwise).
    std::string savedFile;

    bool IsGood() const { return kind == ReplyKind::Good; }
    // The path (message type) of the request answered; empty without one.
    std::string Path() const;
};

// What this library needs of the business data library.
class IReplyTextSource {
public:
    virtual ~IReplyTextSource() = default;
    // The status word, error code and error message of a reply as a screen sees them: after a
    // re-login error all three are empty (the source has asked the main frame to end the
    // session). The reply is never null.
    virtual void ReadStatus(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                            std::string& status, std::string& code, std::string& text) const = 0;
    // The master data's text for an error-table key (an empty text when it has none).
    virtual std::string ErrorText(const std::string& key) const = 0;
};
// Registers the source (null: none); the caller keeps it alive while registered.
void SetReplyTextSource(const IReplyTextSource* source);

// The outcome of a reply to request: Good, Ng or SessionError. A null reply is an AgentError.
ReplyOutcome ReadReplyOutcome(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                              const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request = {});

// The key of an error code in the master data's error-message table: its last seven
// characters (the whole code when shorter).
std::string ReplyErrorKey(const std::string& code);
// The text a failed reply shows: the table's text for the code's key, else the reply's message.
std::string ReplyErrorText(const std::string& code, const std::string& message);

// Shows a text in a message box (the caller's kind of box and owner).
using ReplyErrorBox = std::function<void(const std::string& text)>;
// For an Ng outcome with a text to show (ReplyErrorText), calls box once with it and returns
// true; any other outcome shows nothing and returns false.
bool ShowReplyError(const ReplyOutcome& outcome, const ReplyErrorBox& box);

// The error-table code whose text a screen shows when a request timed out.
inline constexpr const char* kReplyTimeoutErrorCode = "99993";

// What a screen gives the one failure handler of its requests.
struct ReplyFailureScreen {
    // The error table's text for a key (the screen's master-data lookup); empty: none. Without
    // it the registered source's table is asked (ReplyErrorText).
    std::function<std::string(const std::string& key)> errorText;
    // The screen's message box (over its frame, empty caption, OK).
    ReplyErrorBox box;
    // Gives the screen its buttons back after a failure it can go on from.
    std::function<void()> restore;
    // Added on a line of its own under the time-out text; empty: none.
    std::string timeoutLine;
};

enum class ReplyFailureAction {
    None,        // a good reply, or a cancelled request: nothing was done
    Shown,       // a text was shown, then the screen restored
    Restored,    // nothing to show (a session error, an agent failure, an empty text): restored
    Redirected,  // a redirect, left to the form's error handling: the screen stays as it is
};

// Handles the outcome of a request sent with CVodavoZeverWnd::asyncRequestWith, whose default
// handling has run already (the wait cursor ended; a redirect went through the form's onError,
// which sends the user to the maintenance notice when it names the maintenance page).
// - Ng: the table's text of the code's last seven characters, else the reply's message, in the
//   box; then restore.
// - Timeout: the table's text of kReplyTimeoutErrorCode (with timeoutLine under it) in the box;
//   then restore.
// - AgentError: a 302 that carries "redirect-location" is Redirected and nothing more happens;
//   a bare 302 and every other failure restore the screen without a box.
// - SessionError: restore only (the main frame tells the user).
ReplyFailureAction HandleReplyFailure(const ReplyOutcome& outcome,
                                      const ReplyFailureScreen& screen);

#pragma GCC visibility pop
