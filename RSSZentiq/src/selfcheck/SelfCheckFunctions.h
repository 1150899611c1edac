#pragma once
// The extension's own check functions, answered by the add-in process: they let a user (and the
// tests) see that Calc reaches the process, that live values arrive and that an order-like
// function runs only after calculation and never while a document loads.
//   RSSECHO(value)             the value as the process received it
//   RSSCALLER(cell)            the calling cell as "<sheet>!$A$1" (#N/A when Calc gave none)
//   RSSLIVE(topic)             the topic's latest published value, live
//   RSSORDERPROBE(symbol, ok)  stands for an order function: when its input-complete cell is set
//                              it reports "order <symbol> formula <its cell's formula> cells <how
//                              many cells call it>" and resets the cell to 0 afterwards
//   RSSBLOCKPROBE(range, ok)   when its input-complete cell is set, reads the range's values in
//                              one block read and reports "block <row>/<row>..." (cells by "|":
//                              a number as it reads, a text after "'", "-" for empty, an error's
//                              text), then reads it again as its columns side by side in one
//                              many-read and reports them as rows the same way ("columns ..."),
//                              then resets the cell to 0
// Layer: view (registered on the Calc host of the process's UI thread).

#include <functional>
#include <string>

#include "platform/sheet/SheetHost.h"

namespace rss::selfcheck {

// report receives one line per order the probe would place.
void RegisterSelfCheckFunctions(platform::sheet::SheetHost& host,
                                std::function<void(const std::string&)> report);

}  // namespace rss::selfcheck
