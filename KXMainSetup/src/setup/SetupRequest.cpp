#include "setup/SetupRequest.h"

#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "KXMainSetup/setup/SetupRequestFailure.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringData.h"

SetupMessagePtr MakeSetupRequest(const std::string& path) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    message->header().setMessageTypeId(path);
    return SetupMessagePtr(message.get());
}

void SetSetupField(const SetupMessagePtr& message, const std::string& name,
                   const std::string& value) {
    message->setFieldValue(name, new kxl::StringData(value));
}

void ShowSetupText(QWidget* owner, const std::string& text) {
    if (!text.empty())
        platform::ui::ShowMessageBox(owner, text, {}, platform::ui::kMessageBoxOk);
}

bool SendSetupRequest(CVodavoZeverWnd& bridge, QWidget* owner, const SetupMessagePtr& request,
                      SetupMessagePtr* reply) {
    kxl::ErrorInfo error;
    SetupMessagePtr answer = bridge.request(request, &error, true, false);
    if (!answer)
        return ShowSetupRequestFailure(bridge, owner, request, error);
    const ReplyOutcome outcome = ReadReplyOutcome(answer, request);
    if (outcome.IsGood()) {
        if (reply != nullptr)
            *reply = answer;
        return true;
    }
    ShowReplyError(outcome, [owner](const std::string& text) { ShowSetupText(owner, text); });
    return false;
}

bool ShowSetupRequestFailure(CVodavoZeverWnd& bridge, QWidget* owner,
                             const SetupMessagePtr& request, const kxl::ErrorInfo& error) {
    const SetupFailureKind kind = ClassifySetupFailure(error);
    if (kind == SetupFailureKind::Redirect)
        bridge.onError(request, error, nullptr);
    else if (kind != SetupFailureKind::RedirectWithoutLocation)
        ShowSetupText(owner, MasterManager()->GetErrorMessage(SetupFailureCode(kind)));
    return false;
}

std::string SetupErrorText(std::string_view code, const std::vector<std::string>& args) {
    CMasterManager* master = MasterManager();
    switch (args.size()) {
        case 0:
            return master->GetErrorMessage(code);
        case 1:
            return master->GetErrorMessage(code, args[0]);
        default:
            return master->GetErrorMessage(code, args[0], args[1]);
    }
}

bool CheckSetupReply(QWidget* owner, const SetupMessagePtr& reply, const SetupMessagePtr& request) {
    const ReplyOutcome outcome = ReadReplyOutcome(reply, request);
    if (outcome.IsGood())
        return true;
    ShowReplyError(outcome, [owner](const std::string& text) { ShowSetupText(owner, text); });
    return false;
}

std::string SetupField(const kxl::RecordData& record, const std::string& name) {
    return GetStringValue(record, name, true);
}

void ForEachSetupRecord(const kxl::RecordData& record, const std::string& name,
                        const std::function<void(const kxl::RecordData& element)>& fn) {
    const kxl::RefCountedPtr<kxl::FieldValue> field = record.getFieldValue(name);
    if (!field || field->getFieldType() != kxl::FIELD_LIST)
        return;
    const kxl::ListData& list = field->asList();
    for (int32_t i = 0; i < list.getCount(); ++i) {
        const kxl::RefCountedPtr<kxl::FieldValue> element = list.getElement(i);
        if (element && element->getFieldType() == kxl::FIELD_RECORD)
            fn(element->asRecord());
    }
}
