#include "RSSZentiq/core/MarketFormHeads.h"

#include <cstdio>

namespace rss {

using platform::sheet::CallArgument;
using platform::sheet::FunctionCall;

namespace {

bool Blank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

bool IsAuto(ValueForm form) {
    return form == ValueForm::HistoricalRateDataAuto || form == ValueForm::MarketInfo2Auto;
}

}  // namespace

const char* FormFunction(ValueForm form) {
    switch (form) {
        case ValueForm::ProductInfo:
            return "FXPRODUCTINFO";
        case ValueForm::MarketInfo:
            return "FXMARKETINFO";
        case ValueForm::HistoricalRateData:
            return "FXHISTORICALRATEDATA";
        case ValueForm::HistoricalRateDataAuto:
            return "FXHISTORICALRATEDATAAUTO";
        case ValueForm::MarketInfo2:
            return "FXMARKETINFO2";
        case ValueForm::MarketInfo2Auto:
            return "FXMARKETINFO2AUTO";
        case ValueForm::MarginInfo:
            return "FXMARGININFO";
    }
    return "";
}

bool HasDisplayStart(ValueForm form) {
    switch (form) {
        case ValueForm::HistoricalRateData:
        case ValueForm::HistoricalRateDataAuto:
        case ValueForm::MarketInfo2:
        case ValueForm::MarketInfo2Auto:
            return true;
        case ValueForm::ProductInfo:
        case ValueForm::MarketInfo:
        case ValueForm::MarginInfo:
            break;
    }
    return false;
}

std::vector<std::string> HeadCaptions(ValueForm form) {
    switch (form) {
        case ValueForm::ProductInfo:
        case ValueForm::MarketInfo:
            return {"商品"};
        case ValueForm::HistoricalRateData:
            return {"商品", "サマリ種別", "レート種別"};
        case ValueForm::HistoricalRateDataAuto:
            return {"商品", "サマリ種別", "レート種別", "更新間隔"};
        case ValueForm::MarketInfo2:
            return {"商品", "対象日付(FROM)", "対象日付(TO)"};
        case ValueForm::MarketInfo2Auto:
            return {"商品", "対象日付(FROM)", "対象日付(TO)", "更新間隔"};
        case ValueForm::MarginInfo:
            break;
    }
    return {};
}

std::string FormDateText(int32_t year, int32_t month, int32_t day) {
    char text[40];
    std::snprintf(text, sizeof text, "%d/%02d/%02d", year, month, day);
    return text;
}

platform::Result<FunctionCall> BuildFormHead(ValueForm form, const std::vector<FormValue>& values,
                                             std::string_view displayStart) {
    const std::vector<std::string> captions = HeadCaptions(form);
    if (values.size() != captions.size()) {
        return platform::Error{std::string(FormFunction(form)) + " takes " +
                               std::to_string(captions.size()) + " values before its item, not " +
                               std::to_string(values.size())};
    }
    if (IsAuto(form)) {
        // The interval is judged first: with both empty its message is the one shown.
        if (values.back().text.empty()) {
            return platform::Error{kIntervalMessage};
        }
        if (Blank(displayStart)) {
            return platform::Error{kDisplayStartMessage};
        }
    }
    FunctionCall head{FormFunction(form), {}};
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i].fromCell) {
            head.arguments.push_back(CallArgument::Literal(values[i].text));
            continue;
        }
        auto reference = platform::sheet::ParseReferenceText(values[i].text);
        if (!reference) {
            return platform::Error{captions[i] +
                                   "のセル参照を読めません。セルを選び直してください。"};
        }
        head.arguments.push_back(*reference);
    }
    return head;
}

}  // namespace rss
