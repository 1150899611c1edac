#include "KXBizManager/reply/ReplyStatus.h"

#include <array>
#include <string_view>
#include <utility>

#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "platform/core/MessageWindow.h"
#include "tradeagent-api/ListData.h"

namespace {

// The gateway's header field of the status word.
const std::string kStatusField = "status";

constexpr std::array<std::string_view, 4> kReloginCodes = {"CG-02001", "CG-02003", "CG-02004",
                                                           "NH-02000"};
constexpr std::string_view kSessionExpiredCode = "CG-02003";
constexpr std::string_view kSessionExpiredText =
    "再ログインの必要があります。ログイン画面より操作をやり直してください。";

IReloginSlots* reloginSlots = nullptr;
// Set once the message is posted: a burst of failing replies (every list of the session fails at
// once) asks the main frame only once, and the text it shows is the first error's.
bool reloginPosted = false;

// A text or number field's text; null for an absent field or one of another kind.
const std::string* TextOf(const kxl::RefCountedPtr<kxl::FieldValue>& value) {
    if (!value) {
        return nullptr;
    }
    const kxl::FieldTypeEnum type = value->getFieldType();
    if (type != kxl::FIELD_STRING && type != kxl::FIELD_NUMBER) {
        return nullptr;
    }
    return &value->asString();
}

// The gateway's line-break tags become CR LF; the spellings are replaced in this order.
std::string ReplaceBreakTags(std::string text) {
    static constexpr std::array<std::string_view, 8> kTags = {"<br>",  "<BR>",  "<Br>",  "<bR>",
                                                              "<br/>", "<BR/>", "<Br/>", "<bR/>"};
    for (std::string_view tag : kTags) {
        std::size_t at = 0;
        while ((at = text.find(tag, at)) != std::string::npos) {
            text.replace(at, tag.size(), "\r\n");
            at += 2;
        }
    }
    return text;
}

bool IsReloginCode(std::string_view code) {
    for (std::string_view relogin : kReloginCodes) {
        if (code == relogin) {
            return true;
        }
    }
    return false;
}

void AskMainFrameToRelogin(const std::string& text) {
    if (reloginSlots == nullptr || reloginPosted || reloginSlots->IsReloginHandling()) {
        return;
    }
    reloginSlots->SetReloginText(text);
    reloginPosted = platform::PostWindowMessage(reloginSlots->ReloginWindow(), WM_KX_RELOGIN, 1,
                                                1) == platform::PostStatus::Posted;
}

}  // namespace

void SetReloginSlots(IReloginSlots* slots) {
    reloginSlots = slots;
    reloginPosted = false;
}

void GetMessageStatusAndErrorInfoAndClientMessageId(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply, std::string& status,
    std::string& errorCode, std::string& errorMessage, const std::string& callerTag) {
    if (!reply) {
        return;
    }
    const kxl::VodavoZeverMessageHeader& header = reply->header();
    if (const kxl::RefCountedPtr<kxl::FieldValue> value = header.getFieldValue(kStatusField)) {
        const std::string* text = TextOf(value);
        // A status that is not a text is no status word at all, and certainly not "OK".
        status = text != nullptr ? *text : std::string();
    }

    bool relogin = false;
    const kxl::RefCountedPtr<kxl::FieldValue> errors = header.getFieldValue("errorInfoList");
    if (errors && errors->getFieldType() == kxl::FIELD_LIST) {
        const kxl::ListData& list = errors->asList();
        std::string level;
        std::string lastCode;
        for (int32_t i = 0; i < list.getCount(); ++i) {
            const kxl::RefCountedPtr<kxl::FieldValue> element = list.getElement(i);
            if (!element || element->getFieldType() != kxl::FIELD_RECORD) {
                continue;
            }
            const kxl::RecordData& error = element->asRecord();
            if (const std::string* text = TextOf(error.getFieldValue("errorLevelType"))) {
                level = *text;
            }
            if (level != "2" && level != "3" && level != "4") {
                continue;
            }
            if (level == "4") {
                relogin = true;
            }
            if (const std::string* code = TextOf(error.getFieldValue("errorCode"))) {
                lastCode = *code;
                if (IsReloginCode(*code)) {
                    relogin = true;
                }
                if (i == 0 || relogin) {
                    errorCode = *code;
                }
            }
            if (const std::string* text = TextOf(error.getFieldValue("errorMessage"))) {
                if (i == 0 || relogin) {
                    errorMessage = ReplaceBreakTags(*text);
                }
            }
            if (lastCode == kSessionExpiredCode) {
                errorMessage = std::string(kSessionExpiredText);
            }
        }
    }
    if (!relogin) {
        return;
    }
    if (callerTag == "RSS") {
        // The add-in broker's own session failed (an order sent before the add-in registered,
        // say): the add-in is answered "NG" with the gateway's error, and the user's trading
        // session, which is not the one that failed, goes on.
        status = "NG";
        return;
    }
    AskMainFrameToRelogin(errorMessage);
    status.clear();
    errorCode.clear();
    errorMessage.clear();
}

void GetMessageStatusAndErrorInfoAndClientMessageId2(
    kxl::RefCountedPtr<kxl::VodavoZeverMessage> reply, std::string& status, std::string& errorCode,
    std::string& errorMessage, const std::string& callerTag) {
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, errorCode, errorMessage,
                                                   callerTag);
}

std::string GetStringValue(const kxl::RecordData& record, const std::string& name,
                           bool emptyWhenMissing) {
    const kxl::RefCountedPtr<kxl::FieldValue> value = record.getFieldValue(name);
    if (!value) {
        return emptyWhenMissing ? std::string() : std::string("-");
    }
    const std::string* text = TextOf(value);
    return text != nullptr ? *text : std::string();
}

std::string GetStringValue(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& message,
                           const std::string& name, bool emptyWhenMissing) {
    if (!message) {
        return emptyWhenMissing ? std::string() : std::string("-");
    }
    return GetStringValue(static_cast<const kxl::RecordData&>(*message), name, emptyWhenMissing);
}
