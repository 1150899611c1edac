#pragma once
// An order above the product's maximum order quantity, sent as several orders, and the book of
// their answers. The parts are cut by SplitOrderParts.h.
//
// Each part's request carries its key (the part's index and the book's epoch) in its continuation,
// so an answer is matched to exactly the part it belongs to (two parts of the same quantity can
// never take each other's answer) and a late answer of an earlier split order never lands on the
// current one. A part is answered by a reply (accepted or refused), a time-out or a transport
// error; once every part is answered the split order is complete. A part without a reply is marked
// unknown
// ("不明"), never failed: the gateway may well have taken it, and a part shown as failed invites
// the user to send it again and double the position.
//
// Nothing here touches a window; the rate panel and its position panel own one book between
// them (the panel's). UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/records/CCloseCondition.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXBizManager/submit/SplitOrderParts.h"

// What became of a part: the gateway's reply accepted or refused it, or no reply came (a time-out
// or a transport error) and whether the gateway took it is unknown.
enum class SplitPartResult { Accepted, Refused, Unknown };

// One part of one split order: the book's epoch when the part was sent and the part's index. A
// default key names no part.
struct SplitPartKey {
    uint32_t epoch = 0;
    std::size_t index = 0;
};

// Copies the order block and gives the copy the part's quantity and, for a closing order, the
// part's conditions (owned by the copy).
void BuildPartOrder(const CLinkRegisterOrderInfo& order, int32_t quantity,
                    const std::vector<CCloseCondition>* conditions, CLinkRegisterOrderInfo& part);

class QuickSplitBook {
public:
    QuickSplitBook() = default;
    ~QuickSplitBook() { Reset(); }
    QuickSplitBook(const QuickSplitBook&) = delete;
    QuickSplitBook& operator=(const QuickSplitBook&) = delete;

    // Frees every part and starts a new epoch: answers of earlier parts are no longer matched.
    void Reset();
    // Adds a part made from the part's order block (FromOrderRegisterToOrderInfo, quantity and
    // close conditions); returns its index.
    std::size_t AddPart(const CLinkRegisterOrderInfo& partOrder);

    // The key of a part of this epoch.
    SplitPartKey KeyOf(std::size_t index) const { return {m_nEpoch, index}; }
    // The part a key names in this epoch and not answered yet; null otherwise.
    CLinkOrderInfo* OpenPartOf(const SplitPartKey& key) const;
    // Records the part's answer: its order number and the result in both result texts.
    static void Answer(CLinkOrderInfo& part, const std::string& orderId, SplitPartResult result);
    static bool IsAnswered(const CLinkOrderInfo& part) { return !part.spareText3.empty(); }

    bool Empty() const { return m_parts.empty(); }
    bool AllAnswered() const;
    // The parts in order; the mass-order receipt screen reads this list (LINK_MASS_ORDER_INFO)
    // while it is open. The book owns the records.
    std::vector<CLinkOrderInfo*>* PartList() { return &m_parts; }
    const std::vector<CLinkOrderInfo*>& Parts() const { return m_parts; }
    uint32_t Epoch() const { return m_nEpoch; }

private:
    std::vector<CLinkOrderInfo*> m_parts;  // owned
    uint32_t m_nEpoch = 1;                 // never 0, the epoch of the default key
};
