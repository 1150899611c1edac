#pragma once
// The bodies of the order and position inquiry functions (FXORDERINFO, FXRELAYORDERINFO,
// FXPOSITIONINFO, FXORDERINFODETAIL) and the call frame the table functions share, as the
// process runs it once Calc has shown the call text.
//
// Call frame
// 1. The cell shows the call text ("FXORDERINFO()") whatever happens below.
// 2. Nothing more while the add-in is not connected or the program's request area is not open.
// 3. The calling cell comes with the call; the active document and its active sheet are asked of
//    the host. The call proceeds only when DisplayArea is a reference and the caller is on the
//    active sheet of the active document; a call from any other sheet or document writes nothing.
// 4. The arguments are coded (core InquiryCalls), and the call is served through the caller-cell
//    tasks: the kept lists (orders, relay orders, positions) by the cell queue, the order detail
//    by its request (kind 31).
//
// Per function
// - The three kept-list functions also wait while their list is being refreshed after the
//   program's notice (the refresh rewrites their tables itself); a DisplayArea that is not a
//   reference does nothing. A call from a cell that the Refresh command re-entered asks the
//   program for a fresh list first, once per cell and Refresh.
// - FXORDERINFODETAIL: a DisplayArea that is not a reference removes the cell's task (on any
//   sheet) and asks nothing; a refused order number or display type is shown in a message box
//   (whatever the message switch says) and nothing is asked.
// - A task that a full list cannot take is dropped and logged.
//
// UI thread only.

#include "app/CVOSRSSApp.h"
#include "platform/sheet/SheetHost.h"

namespace rss {

class ProgramChannel;

// Gives the application object the four bodies (before its open step registers them). App, host
// and program must outlive the host's calls.
void SetInquiryBodies(CVOSRSSApp& app, platform::sheet::SheetHost& host, ProgramChannel& program);

}  // namespace rss
