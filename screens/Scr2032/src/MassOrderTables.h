#pragma once
// The two lists of screen 2032 written into its grid: the orders of a mass cancel (business
// type 2, groups joined) and the orders of a batch with their legs (business type 3). The grid
// has been set up with the type and enough records. UI thread only.

#include <map>
#include <string>
#include <vector>

class CKXGrid;
class COrderInfo;
class CLinkOrderInfo;

namespace masscancel {

// Writes order i into rows 2i and 2i+1 with the group joins (MassCancelGroups.h): the cells 8
// and 9 of a head's rows are released from their two-row joins and joined over the group. The
// heads go into `heads` by order number (records not owned). A settling head shows the
// counterpart button (column 10 reads its new/settle text); any other order a plain cell.
void FillAllOrderTable(CKXGrid& grid, const std::vector<const COrderInfo*>& orders,
                       std::map<std::string, const COrderInfo*>& heads);
// Writes batch order i into rows 2i and 2i+1, with the prices in the given price format.
void FillBatchTable(CKXGrid& grid, const std::vector<const CLinkOrderInfo*>& orders,
                    const std::string& priceFormat);

}  // namespace masscancel
