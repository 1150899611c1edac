/*
 * Decides what a system notice means for the login. SystemNoticeKind joins the message type id and
 * a header field into a dotted key, and ReadSystemNotice looks that key up for the user's text and
 * lParam. A notice without a key gives no action.
 */
#include "notice/SystemNotice.h"

#include "KXBizManager/reply/ReplyStatus.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

struct KnownKind {
    const char* kind;
    const char* text;
    int32_t lParam;
};

// Only reconnect, whose text asks for a new login, carries lParam 1; the others announce that the
// application ends.
constexpr KnownKind kSystemNoticeKinds[] = {
    {"system_notification.reconnect",
     "サーバとの接続が無効になりました。再度ログインしてください。", 1},
    {"system_notification.concurrentSocket",
     "サーバへの接続数（ユーザ数）が許容値を超えました。アプリを終了します。", 0},
    {"system_notification.loginInfoExpired",
     "一定時間リクエストがなく、強制ログアウトが発生しました。アプリを終了します。", 0},
    {"system_notification.concurrentLogin", "不正リクエストと検知しました。アプリを終了します。",
     0},
    {"system_notification.tooManyRequest",
     "同一ユーザによるリクエストが大量に滞留してしまいました。アプリを終了します。", 0},
};

}  // namespace

std::string SystemNoticeKind(const kxl::VodavoZeverMessage& notice) {
    std::string type = GetStringValue(notice.header(), "notificationType", true);
    if (type.empty())
        type = GetStringValue(notice.header(),
                              kxl::VarendaVuzadiFxConstants::HEADER_FLDNAME_NOTICE_KEY, true);
    if (type.empty())
        return {};
    return notice.header().getMessageTypeId() + "." + type;
}

std::optional<SystemNoticeAction> ReadSystemNotice(const kxl::VodavoZeverMessage& notice) {
    SystemNoticeAction action;
    action.kind = SystemNoticeKind(notice);
    if (action.kind.empty())
        return std::nullopt;
    // A kind missing from the table is still returned, with text and lParam left at their
    // defaults, so the dispatcher ends the login for it too.
    for (const KnownKind& known : kSystemNoticeKinds) {
        if (action.kind == known.kind) {
            action.text = known.text;
            action.lParam = known.lParam;
            break;
        }
    }
    return action;
}
