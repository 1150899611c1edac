#pragma once
// How the mass-cancel list groups its orders: which order heads a group (and so stands for it
// in the group-head map and carries the counterpart button) and over how many grid rows the
// head's button and result cells are joined. Plain logic over the list's order, any thread.

#include <cstdint>
#include <string>
#include <vector>

class COrderInfo;

namespace masscancel {

struct GroupRow {
    bool head = false;     // the order heads its group (or stands alone)
    int32_t joinRows = 0;  // rows the head's cells 8 and 9 join: 4 (two orders), 6 (three), 0
};

// One entry per order, in list order (orders at rows 2i and 2i+1):
// "0" alone; "2" alone when its first order is not listed, else a member; "1" and "3" head two
// orders; "5" heads three; "6" heads two when its first order is not listed, else a member;
// any other code a member of the group before it.
std::vector<GroupRow> GroupRows(const std::vector<const COrderInfo*>& orders);

}  // namespace masscancel
