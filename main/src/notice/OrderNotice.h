#pragma once
// What an "order" or "execution" notice tells the user: the status-bar line, the row of the
// order-message pop-up and the sound.
//
// The push layer's notificationType (a header field) names the event; the body gives
// "timestamp", "orderId", "productId" ("SPOT_" followed by the pair) and "buySellType" (a code
// of the group "売買"). Rejections show an error line and play nothing; a type not listed is
// not shown at all.

#include <optional>
#include <string>
#include <string_view>

#include "KXBizManager/popup/OrderMsgPopup.h"
#include "tradeagent-api/VodavoZeverMessage.h"

class CSoundInfo;

// Which of the user's sound entries an event plays.
enum class OrderSound { None, NewOrder, Change, Cancel, Fill, Rejected };

struct OrderNoticeText {
    std::string notificationType;
    std::string timestamp;
    std::string statusText;  // pane 1 of the status bar
    tagOrderMsgInfo row;     // the pop-up row
    OrderSound sound = OrderSound::None;
};

// The pair of a product id: the id from its sixth character on ("SPOT_USD/JPY" gives
// "USD/JPY"); an id of five characters or fewer gives an empty pair.
std::string PairOfProductId(std::string_view productId);

// The texts of the notice; nullopt for a notificationType that is not shown.
std::optional<OrderNoticeText> ReadOrderNotice(const kxl::VodavoZeverMessage& notice);

// The sound file of the entry when its use flag is set; nullopt otherwise (and for None).
std::optional<std::string> OrderSoundFile(const CSoundInfo& sounds, OrderSound sound);
