/*
 * Binds the three live functions to bodies that turn a call into a topic and make the calling cell
 * listen to it. A body gathers the program's current state into a LiveCallContext, lets
 * CallLiveFunction name the topic, and returns what the host holds for it. Without reply handling
 * or a topic the cell shows #N/A and does not listen.
 */
#include "app/LiveFunctions.h"

#include <optional>
#include <string>

#include "RSSZentiq/core/LiveCalls.h"
#include "app/ProgramChannel.h"

namespace rss {

using platform::sheet::Argument;
using platform::sheet::ArgumentText;
using platform::sheet::CallContext;
using platform::sheet::CellValue;

namespace {}  // namespace

void SetLiveBodies(CVOSRSSApp& app, platform::sheet::SheetHost& host, ProgramChannel& program) {
    const std::pair<LiveFunction, const char*> bodies[] = {
        {LiveFunction::Market, "FXMARKETINFO"},
        {LiveFunction::Product, "FXPRODUCTINFO"},
        {LiveFunction::Margin, "FXMARGININFO"},
    };
    for (const auto& [function, name] : bodies) {
        app.setFunctionBody(name, [function, &app, &host, &program](const CallContext& context) {
            const CellValue notAvailable =
                CellValue::Error(platform::sheet::SheetError::NotAvailable);
            // Must come first, because the context below dereferences this pointer.
            if (program.replies() == nullptr) {
                return notAvailable;
            }
            LiveCallContext live{program.window(), program.master(),   app.dictionary(),
                                 app.topics(),     *program.replies(), app.connected(),
                                 app.refreshing()};
            const bool margin = function == LiveFunction::Margin;
            // The margin function has no key text, so its item is argument 0; the other two take
            // the key text from argument 0 and the item from argument 1.
            const std::optional<std::string> topic = CallLiveFunction(
                live, function, margin ? std::string() : ArgumentText(context.arguments, 0),
                ArgumentText(context.arguments, margin ? 0 : 1));
            if (!topic) {
                return notAvailable;
            }
            // Not connected, the cell listens on (the next connection's answers reach it) and
            // shows #N/A, whatever its topic last held.
            const CellValue value = host.listenTopic(*topic);
            return app.connected() ? value : notAvailable;
        });
    }
}

}  // namespace rss
