/*
 * Turns a reply message into a ReplyOutcome and tells the user about a failed one.
 * ReadReplyOutcome sorts the reply into a kind, asking the registered text source if there is one
 * and reading the header's status word otherwise. ShowReplyError then shows a box for an Ng
 * outcome alone, while HandleReplyFailure works through the kinds, shows text where there is some
 * and lets the screen restore itself. Both take their texts from the same registered source unless
 * the screen brings its own lookup.
 */
#include "KXCommonLib/reply/ReplyOutcome.h"

#include "platform/core/UiThread.h"
#include "tradeagent-api/FieldValue.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

// Not owned: a registered source must stay alive until another one, or null, is set in its place.
const IReplyTextSource* g_pTextSource = nullptr;

// The header's status word when no source is registered: only a text field counts.
std::string HeaderStatus(const kxl::VodavoZeverMessage& reply) {
    const kxl::RefCountedPtr<kxl::FieldValue> value =
        reply.header().getFieldValue(kxl::VarendaVuzadiFxConstants::HEADER_FLDNAME_STATUS);
    if (!value || value->getFieldType() != kxl::FIELD_STRING)
        return std::string();
    return value->asString();
}

}  // namespace

std::string ReplyOutcome::Path() const {
    return request ? request->header().getMessageTypeId() : std::string();
}

void SetReplyTextSource(const IReplyTextSource* source) {
    g_pTextSource = source;
}

ReplyOutcome ReadReplyOutcome(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                              const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request) {
    KX_CHECK_UI_THREAD();
    ReplyOutcome outcome;
    outcome.request = request;
    // Without a reply the outcome keeps its default kind, but it already carries the request, so
    // Path can still name the message.
    if (!reply)
        return outcome;
    outcome.reply = reply;
    if (g_pTextSource == nullptr) {
        outcome.status = HeaderStatus(*reply);
        outcome.kind = outcome.status == kxl::VarendaVuzadiFxConstants::RESPONSE_STATUS_OK
                           ? ReplyKind::Good
                           : ReplyKind::Ng;
        return outcome;
    }
    g_pTextSource->ReadStatus(reply, outcome.status, outcome.code, outcome.text);
    // The status word is tested first, so a reply marked OK is Good even if it also carries a code
    // or a text.
    if (outcome.status == kxl::VarendaVuzadiFxConstants::RESPONSE_STATUS_OK)
        outcome.kind = ReplyKind::Good;
    else if (outcome.status.empty() && outcome.code.empty() && outcome.text.empty())
        outcome.kind = ReplyKind::SessionError;  // the source has asked for the re-login
    else
        outcome.kind = ReplyKind::Ng;
    return outcome;
}

std::string ReplyErrorKey(const std::string& code) {
    // Keeps the last seven characters: "ABC1234567" gives "1234567", and a code of seven or fewer
    // is used whole.
    return code.size() <= 7 ? code : code.substr(code.size() - 7);
}

std::string ReplyErrorText(const std::string& code, const std::string& message) {
    const std::string key = ReplyErrorKey(code);
    std::string text;
    if (!key.empty() && g_pTextSource != nullptr)
        text = g_pTextSource->ErrorText(key);
    // The message stands in for a blank key, a missing source and a key without a text.
    return text.empty() ? message : text;
}

bool ShowReplyError(const ReplyOutcome& outcome, const ReplyErrorBox& box) {
    if (outcome.kind != ReplyKind::Ng)
        return false;
    const std::string text = ReplyErrorText(outcome.code, outcome.text);
    // True is returned only after the box was called, so an Ng outcome with nothing to say gives
    // false.
    if (text.empty() || !box)
        return false;
    box(text);
    return true;
}

namespace {

std::string TableText(const ReplyFailureScreen& screen, const std::string& key) {
    if (key.empty())
        return std::string();
    // A screen's own lookup replaces the shared source: if it finds nothing, the shared one is not
    // asked.
    if (screen.errorText)
        return screen.errorText(key);
    return g_pTextSource != nullptr ? g_pTextSource->ErrorText(key) : std::string();
}

bool IsRedirect(const kxl::ErrorInfo& error) {
    return error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
           error.getErrorCode() == 302 && error.getUserInfo("redirect-location").get() != nullptr;
}

}  // namespace

ReplyFailureAction HandleReplyFailure(const ReplyOutcome& outcome,
                                      const ReplyFailureScreen& screen) {
    std::string text;
    switch (outcome.kind) {
        case ReplyKind::Good:
        case ReplyKind::Canceled:
            return ReplyFailureAction::None;
        case ReplyKind::Ng:
            text = TableText(screen, ReplyErrorKey(outcome.code));
            if (text.empty())
                text = outcome.text;
            break;
        case ReplyKind::Timeout:
            text = TableText(screen, kReplyTimeoutErrorCode);
            // The screen's line goes below the table's text, or stands alone if the table has
            // none.
            if (!screen.timeoutLine.empty())
                text += (text.empty() ? "" : "\n") + screen.timeoutLine;
            break;
        case ReplyKind::AgentError:
            // A redirect leaves here, before the box and the restore. Any other agent error has no
            // text and goes straight to the restore.
            if (IsRedirect(outcome.error))
                return ReplyFailureAction::Redirected;
            break;
        case ReplyKind::SessionError:
            break;
    }
    const bool shown = !text.empty() && screen.box;
    if (shown)
        screen.box(text);
    // Runs after the box, and also when nothing was shown.
    if (screen.restore)
        screen.restore();
    return shown ? ReplyFailureAction::Shown : ReplyFailureAction::Restored;
}
