// The business library's part of the screen framework's reply reading (KXCommonLib's
// ReplyOutcome.h): the status reader with its re-login hand-over, and the master data's error
// texts. Registered when this library is loaded, so every screen, frame and manager reads replies
// the same way.
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/reply/ReplyOutcome.h"

namespace {

class BizReplyTextSource final : public IReplyTextSource {
public:
    BizReplyTextSource() { SetReplyTextSource(this); }
    ~BizReplyTextSource() override { SetReplyTextSource(nullptr); }

    void ReadStatus(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply, std::string& status,
                    std::string& code, std::string& text) const override {
        // The screens' tag: after a re-login error the three outputs are empty.
        GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, text, "EXCEPTION");
    }
    std::string ErrorText(const std::string& key) const override {
        return CMasterManager::m_pMasterManager ? MasterManager()->GetErrorMessage(key)
                                                : std::string();
    }
};

const BizReplyTextSource g_replyTextSource;

}  // namespace
