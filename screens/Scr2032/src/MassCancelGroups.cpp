/*
 * Classifies the orders in two passes, first collecting the listed ids and then judging each order
 * by its type and its parent's presence, so a parent counts wherever it stands in the list.
 */
#include "MassCancelGroups.h"

#include <unordered_set>

#include "KXBizManager/records/COrderInfo.h"

namespace masscancel {

std::vector<GroupRow> GroupRows(const std::vector<const COrderInfo*>& orders) {
    std::unordered_set<std::string> listed;
    for (const COrderInfo* order : orders) {
        if (order != nullptr)
            listed.insert(order->cOrderId);
    }
    // One entry per input index; a null order keeps its slot with the defaults, no head and no
    // join.
    std::vector<GroupRow> rows(orders.size());
    for (size_t i = 0; i < orders.size(); ++i) {
        const COrderInfo* order = orders[i];
        if (order == nullptr)
            continue;
        const std::string& type = order->compositeType;
        const bool parentListed = listed.count(order->parentOrderId) > 0;
        GroupRow& row = rows[i];
        if (type == "0" || (type == "2" && !parentListed)) {
            row.head = true;
        } else if (type == "1" || type == "3" || (type == "6" && !parentListed)) {
            row.head = true;
            // Two grid rows per order: a head at index 3 joins rows 6 to 9.
            row.joinRows = 4;
        } else if (type == "5") {
            row.head = true;
            row.joinRows = 6;
        }
    }
    return rows;
}

}  // namespace masscancel
