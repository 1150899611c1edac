#include "app/LiveFunctions.h"

#include <optional>
#include <string>

#include "RSSZentiq/core/LiveCalls.h"
#include "app/ProgramChannel.h"

namespace rss {

using platform::sheet::Argument;
using platform::sheet::CallContext;
using platform::sheet::CellValue;

namespace {

std::string TextArgument(const CallContext& context, std::size_t index) {
    if (index >= context.arguments.size()) {
        return {};
    }
    const Argument& argument = context.arguments[index];
    switch (argument.kind) {
        case Argument::Kind::Text:
            return argument.text;
        case Argument::Kind::Value:
        case Argument::Kind::Reference:
            return argument.value.asText();
        case Argument::Kind::Number:
        case Argument::Kind::Date:
            return CellValue::Number(argument.number).asText();
        default:
            return {};
    }
}

}  // namespace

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
            if (program.replies() == nullptr) {
                return notAvailable;
            }
            LiveCallContext live{program.window(), program.master(),   app.dictionary(),
                                 app.topics(),     *program.replies(), app.connected(),
                                 app.refreshing()};
            const bool margin = function == LiveFunction::Margin;
            const std::optional<std::string> topic =
                CallLiveFunction(live, function, margin ? std::string() : TextArgument(context, 0),
                                 TextArgument(context, margin ? 0 : 1));
            return topic ? host.listenTopic(*topic) : notAvailable;
        });
    }
}

}  // namespace rss
