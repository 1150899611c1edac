#include "RSSZentiq/core/OrderReplies.h"

#include <cstring>

#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "platform/core/Text.h"

namespace rss {

namespace {

constexpr std::size_t kHead = sizeof(_tag_Shared_Data_Info::replyCopy);

std::string_view HeadText(const char* head, std::size_t at, std::size_t width) {
    if (at >= kHead) {
        return {};
    }
    width = std::min(width, kHead - at);
    return {head + at, strnlen(head + at, width)};
}

std::string_view PayloadText(const PendingRequest& request, std::size_t at, std::size_t width) {
    if (at >= request.payload.size()) {
        return {};
    }
    width = std::min(width, request.payload.size() - at);
    const char* text = reinterpret_cast<const char*>(request.payload.data()) + at;
    return {text, strnlen(text, width)};
}

}  // namespace

std::string OrderReplyErrorText(const char* replyHead, const CMasterManager& master) {
    std::string_view code = HeadText(replyHead, offsetof(_tag_Response_Data_Info, errorCode),
                                     sizeof(_tag_Response_Data_Info::errorCode));
    if (code.size() > 7) {
        code = code.substr(code.size() - 7);
    }
    std::string text = master.GetErrorMessage(code);
    if (text.empty()) {
        // The program writes the message in the channel's CP932, as every text of the areas.
        text = platform::Cp932ToUtf8Lossy(
            HeadText(replyHead, offsetof(_tag_Response_Data_Info, errorMessage), kHead));
    }
    return text;
}

OrderReplyAction DecideOrderReply(const PendingRequest& request, bool messageShow,
                                  const CMasterManager& master) {
    OrderReplyAction action;
    const char* head = request.record.replyCopy;
    const bool ok = std::string_view(head, strnlen(head, 3)) == "OK";
    const bool ng = std::string_view(head, strnlen(head, 3)) == "NG";
    const bool receipt = request.record.receiptFlag != 0;
    const uint32_t kind = request.kind();
    const auto error = [&] { action.boxes.push_back(OrderReplyErrorText(head, master)); };
    const auto window = [&](std::string screen,
                            std::vector<std::pair<std::string, std::string>> texts,
                            std::vector<std::string> pointers) {
        action.screen = std::move(screen);
        action.textLinks = std::move(texts);
        action.pointerLinks = std::move(pointers);
    };
    if (kind >= 2 && kind <= 7 && !ok && !ng) {
        action.boxes.emplace_back(kUnknownOrderResult);
        return action;
    }
    switch (kind) {
        case RSS_REQ_REGISTER:
            if (ng) {
                action.disconnect = true;
                error();
            }
            break;
        case RSS_REQ_NEW_ORDER:
        case RSS_REQ_QUICK_ORDER: {
            if (ng) {
                if (messageShow) {
                    error();
                }
                break;
            }
            if (!receipt) {
                break;
            }
            const std::string_view method =
                PayloadText(request, offsetof(tagRSS_ORDER_REQUEST, compositeType), 3);
            const std::string_view execution =
                PayloadText(request, offsetof(tagRSS_ORDER_REQUEST, orderType), 3);
            if (method == "0") {
                if (kind == RSS_REQ_QUICK_ORDER) {
                    window("2017", {}, {"LINK_REGISTORDER_INFO"});
                } else if (execution == "3") {
                    window("2016", {}, {"LINK_REGISTORDER_INFO"});
                } else {
                    window("2009",
                           {{"ORDER_REGISTER_MODIFY_CANCEL", "1"}, {"ORDER_CONFIRM_ACCEPT", "2"}},
                           {"LINK_REGISTORDER_INFO"});
                }
            } else if (method == "1" || method == "3") {
                window(method == "1" ? "2011" : "2013",
                       {{"ORDER_IFDONE_OCO", method == "1" ? "IfDone" : "OCO"},
                        {"ORDER_REGISTER_MODIFY_CANCEL", "1"},
                        {"ORDER_CONFIRM_ACCEPT", "2"}},
                       {"LINK_REGISTORDER_INFO"});
            } else if (method == "5") {
                window("2015",
                       {{"ORDER_REGISTER_MODIFY_CANCEL", "1"}, {"ORDER_CONFIRM_ACCEPT", "2"}},
                       {"LINK_REGISTORDER_INFO"});
            }
            break;
        }
        case RSS_REQ_CHANGE_ORDER:
        case RSS_REQ_CANCEL_ORDER:
        case RSS_REQ_SETTLE_ALL:
            if (ng) {
                if (messageShow) {
                    error();
                }
            } else if (receipt && kind == RSS_REQ_CHANGE_ORDER) {
                window("2019",
                       {{"ORDER_REGISTER_MODIFY_CANCEL", "2"}, {"ORDER_CONFIRM_ACCEPT", "2"}},
                       {"LINK_ORDER_INFO", "LINK_MODIFYORDER_INFO"});
            } else if (receipt && kind == RSS_REQ_CANCEL_ORDER) {
                window("2021",
                       {{"ORDER_REGISTER_MODIFY_CANCEL", "3"}, {"ORDER_CONFIRM_ACCEPT", "2"}},
                       {"LINK_CANCELORDER_INFO"});
            } else if (receipt) {
                window("2029", {{"ORDER_CONFIRM_ACCEPT", "2"}}, {"LINK_POSITIONSUM_INFO"});
            }
            break;
        case RSS_REQ_SETTLE_CANCEL:
            if (ng) {
                if (messageShow) {
                    error();
                }
            } else if (request.record.confirmFlag == 0) {
                action.settleAllAfterWait = true;
            } else {
                window("2028", {{"ORDER_CONFIRM_ACCEPT", "1"}}, {"LINK_POSITIONSUM_INFO"});
                action.settleAllWhenConfirmed = true;
            }
            break;
        case RSS_REQ_ORDER_HISTORY:
        case RSS_REQ_EXECUTIONS:
        case RSS_REQ_MARGIN_STATUS:
        case RSS_REQ_LATEST_PRICE:
        case RSS_REQ_DAILY_BARS:
        case RSS_REQ_CHART_BARS:
        case RSS_REQ_ORDER_DETAIL:
            if (ng) {
                error();
            }
            break;
        case RSS_REQ_CLOSE_DESIGNATION:
            if (ok) {
                action.boxes.emplace_back(kCloseDesignationDone);
            } else if (ng) {
                error();
            }
            break;
        default:
            break;
    }
    return action;
}

}  // namespace rss
