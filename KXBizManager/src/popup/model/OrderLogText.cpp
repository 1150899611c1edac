/*
 * Builds the one-line log texts saying that an order request was accepted or that accepting it
 * failed. Both public functions hand the raw order codes to Describe, which turns them into a side
 * text and a kind text, and ReceiptLine then joins these with the caller's leading text and a
 * fixed ending. The two results differ only in that ending and in when the order number is added.
 */
#include "KXBizManager/popup/OrderLogText.h"

#include <string_view>

#include "KXBizManager/master/MasterDataLookup.h"
#include "format/model/NumberText.h"

namespace {

constexpr std::string_view kOrderChange = "注文変更";
constexpr std::string_view kClose = "決済";

std::string_view OrderTypeName(std::string_view orderType) {
    struct Name {
        std::string_view code;
        std::string_view name;
    };
    static constexpr Name kNames[] = {
        {"0", "指値"},   {"1", "トリガ"},     {"2", "成行"},     {"3", "ストリーミング"},
        {"6", "全決済"}, {"7", "ロスカット"}, {"9", "強制決済"}, {"12", "トリガ(指値)"},
    };
    // Codes are compared as whole text, so "12" never matches "1", and a padded code such as "02"
    // gives "Unknown".
    for (const Name& entry : kNames) {
        if (entry.code == orderType) {
            return entry.name;
        }
    }
    return "Unknown";
}

struct SideAndKind {
    std::string side;
    std::string kind;
};

SideAndKind Describe(const std::string& word, const std::string& buySellType,
                     const std::string& compositeType, const std::string& orderType,
                     const std::string& closeFlag) {
    SideAndKind d;
    d.side = MasterDataLookup().CodeToStr("売買", buySellType);
    switch (bizfmt::ReadInt32(compositeType)) {
        case 0:
            // A change names neither order type nor close. Otherwise the parts are joined: type
            // "2", close flag "1" and word "注文" give "成行決済注文".
            if (word == kOrderChange) {
                d.kind = std::string(kOrderChange);
            } else {
                d.kind = std::string(OrderTypeName(orderType));
                if (closeFlag == "1") {
                    d.kind += kClose;
                }
                d.kind += word;
            }
            break;
        case 1:
            d.kind = "IfDone" + word;
            // The side is dropped here, so ReceiptLine leaves two spaces between the leading text
            // and the kind.
            d.side.clear();
            break;
        case 3:
            d.kind = "OCO";
            if (closeFlag == "1") {
                d.kind += kClose;
            }
            d.kind += word;
            break;
        case 5:
            d.kind = "IfDoneOCO" + word;
            d.side.clear();
            break;
        // Other composite types keep the side but leave the kind empty; the line is still written.
        default:
            break;
    }
    return d;
}

std::string ReceiptLine(const std::string& leading, const SideAndKind& d, std::string_view ending,
                        const std::string& orderId, bool withNumber) {
    std::string line = leading + " " + d.side + " " + d.kind;
    line += ending;
    if (withNumber) {
        line += "[注文番号] ";
        line += orderId;
    }
    return line;
}

}  // namespace

std::string MakeLogMsg(std::string word, std::string leading, std::string buySellType,
                       std::string compositeType, std::string orderType, std::string closeFlag,
                       std::string orderId) {
    const SideAndKind d = Describe(word, buySellType, compositeType, orderType, closeFlag);
    return ReceiptLine(leading, d, "を受付しました。", orderId, true);
}

std::string MakeErrLogMsg(std::string word, std::string leading, std::string buySellType,
                          std::string compositeType, std::string orderType, std::string closeFlag,
                          std::string orderId) {
    const SideAndKind d = Describe(word, buySellType, compositeType, orderType, closeFlag);
    // Without an order number the label is left out too, whereas MakeLogMsg always writes it.
    return ReceiptLine(leading, d, "の受付にエラーが発生しました。", orderId, !orderId.empty());
}
