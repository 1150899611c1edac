#pragma once
// Reading a gateway reply: its status word and errors, with the forced re-login the gateway asks
// for, and the one rule that turns a reply field into display text.
//
// Reply layout: the header field "status" holds the status word ("OK" on success) and the
// header list "errorInfoList" holds records with the texts "errorLevelType", "errorCode" and
// "errorMessage". Only levels "2", "3" and "4" count. The first such error is the one reported.
// A re-login error (level "4", or code "CG-02001", "CG-02003", "CG-02004", "NH-02000") and every
// later error replace it. Outside the add-in broker the main frame is then asked, once, to end
// the session: its re-login text is set and WM_KX_RELOGIN (wParam 1, lParam 1) is posted to it.
// Once posted, later re-login errors post nothing more until main frame slots are registered
// again.
//
// After a re-login error the caller sees, by caller tag:
// - "RSS" (the spreadsheet add-in broker): status "NG", code and message as read. The error
//   belongs to the broker's own session, so the main frame is not asked: the add-in is answered
//   "NG" and the user's trading session goes on;
// - any other tag ("EXCEPTION" from the screens, "" from the managers): all three empty. An
//   empty status is never "OK", so no caller reads the error reply as data; the main frame
//   tells the user.
// User-interface thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>

#include "platform/core/MessageQueue.h"
#include "tradeagent-api/RecordData.h"
#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/VodavoZeverMessage.h"

#pragma GCC visibility push(default)

// What the status reader needs of the main frame. The main frame registers itself with
// SetReloginSlots when it is created and registers null before it is destroyed; while none is
// registered a re-login error is only reported through the outputs. Registering starts a new
// session: the next re-login error is posted again.
class IReloginSlots {
public:
    virtual ~IReloginSlots() = default;
    // True while the main frame handles a re-login (it sets this itself when the message
    // arrives); the text is then neither overwritten nor the message posted again.
    virtual bool IsReloginHandling() const = 0;
    // Stores the text the main frame shows for WM_KX_RELOGIN with wParam 1.
    virtual void SetReloginText(const std::string& text) = 0;
    // The main frame's window, which receives WM_KX_RELOGIN.
    virtual platform::WindowHandle ReloginWindow() const = 0;
};
void SetReloginSlots(IReloginSlots* slots);

// Reads the status and error outputs of a reply as described above. An output is written only
// when the reply gives it: a reply without "status" leaves status as passed, one without errors
// leaves code and message as passed (callers pass empty texts). A null reply changes nothing.
void GetMessageStatusAndErrorInfoAndClientMessageId(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply, std::string& status,
    std::string& errorCode, std::string& errorMessage, const std::string& callerTag);
// The same, for a caller that hands over its reference to the reply.
void GetMessageStatusAndErrorInfoAndClientMessageId2(
    kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply, std::string& status, std::string& errorCode,
    std::string& errorMessage, const std::string& callerTag);

// The text of a field: a text or number field gives its text; a list, record or raw field an
// empty text; an absent (or null) field "-", or an empty text with emptyWhenMissing.
std::string GetStringValue(const kxl::RecordData& record, const std::string& name,
                           bool emptyWhenMissing = false);
// The same rule for a message's body fields; a null message counts as one without fields.
std::string GetStringValue(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message,
                           const std::string& name, bool emptyWhenMissing = false);

#pragma GCC visibility pop
