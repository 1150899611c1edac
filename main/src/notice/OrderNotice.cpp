/*
 * Turns an order or execution notice into display texts and picks the sound file for it.
 * ReadOrderNotice looks the notificationType up in a fixed table, then builds one line that serves
 * both the status bar and the pop-up row. It returns only the kind of sound; OrderSoundFile later
 * resolves that against the user's settings.
 */
#include "notice/OrderNotice.h"

#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CSoundInfo.h"
#include "KXBizManager/reply/ReplyStatus.h"

namespace {

constexpr std::size_t kProductPrefixLength = 5;  // "SPOT_"

// One event: word becomes the row's strKind, and message goes into the line shared by the row and
// the status bar.
struct Kind {
    const char* type;
    const char* word;
    const char* message;
    OrderSound sound;
};

constexpr const char* kRejectedMessage = "注文にエラーが発生しました。";

// An expired order uses the sound entry for rejections, while the three rejected requests carry
// None and stay silent.
constexpr Kind kOrderNoticeKinds[] = {
    {"ORDER_CREATED", "注文", "注文が完了しました。", OrderSound::NewOrder},
    {"CHANGE_ORDER_REQUEST", "注文変更", "注文変更が完了しました。", OrderSound::Change},
    {"CANCEL_ORDER_REQUEST", "注文取消", "注文取消が完了しました。", OrderSound::Cancel},
    {"ORDER_EXPIRED", "失効", "注文が失効しました。", OrderSound::Rejected},
    {"EXECUTION", "約定", "注文が約定しました。", OrderSound::Fill},
    {"CREATE_ORDER_REJECTED", "エラー", kRejectedMessage, OrderSound::None},
    {"CHANGE_ORDER_REJECTED", "エラー", kRejectedMessage, OrderSound::None},
    {"CANCEL_ORDER_REJECTED", "エラー", kRejectedMessage, OrderSound::None},
};

// Matches the whole text, case included; the result points into the static table, so it stays
// valid.
const Kind* FindKind(std::string_view type) {
    for (const Kind& kind : kOrderNoticeKinds) {
        if (type == kind.type)
            return &kind;
    }
    return nullptr;
}

}  // namespace

std::string PairOfProductId(std::string_view productId) {
    // The prefix is dropped by length without being compared, so the id must carry one of exactly
    // five characters.
    if (productId.size() <= kProductPrefixLength)
        return {};
    return std::string(productId.substr(kProductPrefixLength));
}

std::optional<OrderNoticeText> ReadOrderNotice(const kxl::VodavoZeverMessage& notice) {
    const std::string type = GetStringValue(notice.header(), "notificationType", true);
    const Kind* kind = FindKind(type);
    if (kind == nullptr)
        return std::nullopt;
    OrderNoticeText text;
    text.notificationType = type;
    text.timestamp = GetStringValue(notice, "timestamp", true);
    const std::string orderId = GetStringValue(notice, "orderId", true);
    const std::string pair = PairOfProductId(GetStringValue(notice, "productId", true));
    const std::string side =
        MasterManager()->GetCodeToStr("売買", GetStringValue(notice, "buySellType", true));
    // A netting's executions belong to no order: their line ends at the message rather than
    // show the order-number label with nothing after it.
    std::string line = pair + " " + side + " " + kind->message;
    if (!orderId.empty())
        line += "[注文番号] " + orderId;
    // Only the status text gets the time in front, as the row has its own field for it. For
    // product "SPOT_USD/JPY" and order "12", line is "USD/JPY", the side, the message and then
    // "[注文番号] 12".
    text.statusText = text.timestamp + " " + line;
    text.row.strDateTime = text.timestamp;
    text.row.strKind = kind->word;
    text.row.strCurrencyPair = pair;
    text.row.strBuySell = side;
    text.row.strMessage = line;
    text.sound = kind->sound;
    return text;
}

// A set flag with an empty file name still yields a value, an empty string, so the caller goes on
// to the player.
std::optional<std::string> OrderSoundFile(const CSoundInfo& sounds, OrderSound sound) {
    switch (sound) {
        case OrderSound::NewOrder:
            return sounds.newOrderSoundUse ? std::optional(sounds.newOrderSoundFile) : std::nullopt;
        case OrderSound::Change:
            return sounds.changeSoundUse ? std::optional(sounds.changeSoundFile) : std::nullopt;
        case OrderSound::Cancel:
            return sounds.cancelSoundUse ? std::optional(sounds.cancelSoundFile) : std::nullopt;
        case OrderSound::Fill:
            return sounds.fillSoundUse ? std::optional(sounds.fillSoundFile) : std::nullopt;
        case OrderSound::Rejected:
            return sounds.rejectedSoundUse ? std::optional(sounds.rejectedSoundFile) : std::nullopt;
        case OrderSound::None:
            return std::nullopt;
    }
    return std::nullopt;
}
