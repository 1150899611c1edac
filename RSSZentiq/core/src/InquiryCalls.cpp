/*
 * Turns the arguments of a sheet inquiry into a question and gets that question served for the
 * calling cell. The Ask functions trim the texts, replace words by their codes from the master
 * and, for the order detail, build a binary request and a possible refusal. ServeInquiry then
 * registers the cell and either joins a pending task, queues a task for the cell queue or hands it
 * to SendTableTask. The outcome tells the caller which of these paths was taken.
 */
#include "RSSZentiq/core/InquiryCalls.h"

#include <algorithm>
#include <cstring>

#include "KXCommonLib/text/KXCommonUtil.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/ListQueries.h"

namespace rss {

// Blank text stays empty without a lookup, so an argument left out is not mistaken for an unknown
// word.
std::string CodeArgument(const CMasterManager& master, std::string_view category,
                         std::string_view text) {
    const std::string plain = NormalizeItem(text);
    return plain.empty() ? std::string() : master.GetCodeToStr(category, plain, true);
}

InquiryQuestion AskOrderInfo(const CMasterManager& master, std::string_view symbol,
                             std::string_view orderNumber, std::string_view newClose,
                             std::string_view side) {
    // The arguments are positional: symbol, order number, new or close code, side code. The
    // payload and the refusal stay empty, since this kind is asked without either.
    return {RSS_REQ_WORKING_ORDERS,
            {std::string(TrimBlanks(symbol)), std::string(TrimBlanks(orderNumber)),
             CodeArgument(master, "新規決済", newClose), CodeArgument(master, "売買", side)},
            {},
            {}};
}

InquiryQuestion AskRelayOrderInfo(const CMasterManager& master, std::string_view symbol,
                                  std::string_view relayOrderNumber, std::string_view side) {
    return {RSS_REQ_RELAY_ORDERS,
            {std::string(TrimBlanks(symbol)), std::string(TrimBlanks(relayOrderNumber)),
             CodeArgument(master, "売買", side)},
            {},
            {}};
}

InquiryQuestion AskPositionInfo(const CMasterManager& master, std::string_view symbol,
                                std::string_view side) {
    return {RSS_REQ_POSITIONS,
            {std::string(TrimBlanks(symbol)), CodeArgument(master, "売買", side)},
            {},
            {}};
}

// With checks set, refusal holds the message of the first check that fails. The payload is built
// in either case, and ServeInquiry does not look at refusal, so the caller has to test it first.
InquiryQuestion AskOrderInfoDetail(const CMasterManager& master,
                                   std::span<const _tag_OrderInfo> orders,
                                   std::string_view orderNumber, std::string_view dispType,
                                   bool checks) {
    InquiryQuestion question;
    question.kind = RSS_REQ_ORDER_DETAIL;
    const std::string trimmedType(TrimBlanks(dispType));
    const std::string code = trimmedType.empty()
                                 ? std::string()
                                 : master.GetCodeToStr("詳細表示区分", trimmedType, true);
    const std::string trimmedNumber(TrimBlanks(orderNumber));
    question.arguments = {trimmedNumber, code};
    if (checks) {
        if (trimmedNumber.empty()) {
            // The order of the tests matters: the length is tested before the search among the
            // working orders, so a number of 9 characters is reported as invalid, not as an order
            // that isn't working.
            question.refusal = kOrderNumberMissing;
        } else if (trimmedNumber.size() < 10) {
            question.refusal = master.GetErrorMessage("9998", {"注文受付番号"}) + "\n";
        } else if (FindOrderById(orders, orderNumber) == nullptr) {
            question.refusal = kOrderNotWorking;
        } else if (dispType.empty()) {
            question.refusal = master.GetErrorMessage("7001", {"表示区分"}) + "\n";
        } else if (code.empty()) {
            question.refusal = master.GetErrorMessage("9998", {"表示区分"}) + "\n";
        }
    }
    // Starting from zeros and copying at most one byte less than the field keeps orderId
    // terminated, whatever the length of the number.
    RssOrderDetailRequest block{};
    std::memcpy(block.orderId, orderNumber.data(),
                std::min(orderNumber.size(), sizeof block.orderId - 1));
    // The field takes a single character, and an empty code leaves it zero.
    std::memcpy(block.dispType, code.data(), std::min<std::size_t>(code.size(), 1));
    question.payload.assign(reinterpret_cast<const unsigned char*>(&block),
                            reinterpret_cast<const unsigned char*>(&block) + sizeof block);
    return question;
}

// The order of steps matters: the cell is noted before the task may join a pending one, and a join
// ends the call, so no second request goes out for the same question.
InquiryOutcome ServeInquiry(TaskLists& tasks, CCommWnd& window, const TableCall& call,
                            const InquiryQuestion& question, bool refreshing) {
    // Works on a copy, because the question's kind and arguments replace those of the call while
    // its other fields are kept.
    TableCall asked = call;
    asked.kind = question.kind;
    asked.arguments = question.arguments;
    auto task = std::make_unique<CApiRequestTask>(asked);
    // Without a reference there is nowhere to put the answer, so a task left over from an earlier
    // call of the same cell is removed too.
    if (!task->displayIsReference) {
        tasks.RemoveCellTask(tasks.FindTaskByCell(*task));
        return InquiryOutcome::CellRemoved;
    }
    task->payload = question.payload;
    if (tasks.NoteCell(*task, nullptr) == nullptr) {
        return InquiryOutcome::Dropped;
    }
    if (tasks.JoinPendingTask(task) != nullptr) {
        return InquiryOutcome::Joined;
    }
    // Kinds outside the reply tables are written by the cell queue. Process counts reply table
    // kinds as waiting and never writes them, so they must take the path below.
    if (!IsReplyTableKind(question.kind)) {
        // The result of this send is ignored: the task is queued whether or not the refresh went
        // out.
        if (refreshing) {
            CCommWnd::Request fresh;
            fresh.kind = question.kind;
            (void)window.SendRequest(fresh);
        }
        if (!tasks.AddCachedTask(std::move(task))) {
            return InquiryOutcome::Dropped;
        }
        // Posted after the task has been added, so that the pass finds it in the list.
        window.PostCellQueue();
        return InquiryOutcome::Queued;
    }
    return SendTableTask(tasks, window, std::move(task));
}

// Takes ownership of the task and sends its request if the task lists admit it now. A Waiting
// outcome means that nothing was sent here and the task stays with the lists.
InquiryOutcome SendTableTask(TaskLists& tasks, CCommWnd& window,
                             std::unique_ptr<CApiRequestTask> task) {
    // The task is moved away in the call below, so this pointer is the way to reach it afterwards.
    // It is used in the Send case alone.
    CApiRequestTask* added = nullptr;
    switch (tasks.AddRequestTask(std::move(task), &added)) {
        case TaskLists::Admission::Dropped:
            return InquiryOutcome::Dropped;
        case TaskLists::Admission::Waiting:
            return InquiryOutcome::Waiting;
        case TaskLists::Admission::Send:
            break;
    }
    CCommWnd::Request request;
    request.kind = added->kind;
    request.part1 = added->payload;
    request.synchronous = true;
    const platform::Result<uint32_t> sent = window.SendRequest(request);
    if (!sent) {
        // The lists have already admitted the task, so they must be told of a failure as well as
        // of a success. The success path hands them the number returned by the send.
        tasks.SendFailed(*added);
        return InquiryOutcome::NotSent;
    }
    tasks.Sent(*added, *sent);
    return InquiryOutcome::Sent;
}

}  // namespace rss
