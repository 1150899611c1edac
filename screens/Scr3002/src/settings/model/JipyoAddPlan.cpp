// The table of how each indicator kind is added to the chart window.

#include "Scr3002/settings/JipyoAddPlan.h"

#include <algorithm>
#include <initializer_list>

namespace scr3002 {

namespace {

bool OneOf(int32_t kind, std::initializer_list<int32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

// The kind lists do not overlap, so the order of the tests does not matter; a kind entered in two
// lists would take the plan of the first. Kind 14, for instance, is added with AddJipyo and 1 to
// the main pane.
JipyoAddPlan AddPlanOf(int32_t kind) {
    if (OneOf(kind, {8, 74}))
        return {JipyoCall::AddJipyo, 4, JipyoSource::Price, JipyoPane::Main};
    if (OneOf(kind,
              {10, 11, 12, 15, 18, 24, 25, 26, 27, 28, 30, 32, 33, 34, 35, 36, 39, 47, 50, 52, 72}))
        return {JipyoCall::AddJipyo, 0, JipyoSource::Price, JipyoPane::New};
    if (OneOf(kind, {14, 17, 29, 31, 75}))
        return {JipyoCall::AddJipyo, 1, JipyoSource::Price, JipyoPane::Main};
    if (kind == 16)
        return {JipyoCall::AddJipyo, 0, JipyoSource::Volume, JipyoPane::New};
    if (OneOf(kind, {19, 20, 38, 40, 41, 56, 57, 60}))
        return {JipyoCall::AddJipyoEx, 0, JipyoSource::Price, JipyoPane::New};
    if (kind == 21)
        return {JipyoCall::AddJipyoEx, 1, JipyoSource::Price, JipyoPane::Main};
    // Kinds in no list, such as 13, 37 and 70, get the default plan.
    return {};
}

// Data code 200 is the TICK period, which is refused whatever tradePrice says.
bool VolumeAveragesAllowed(int32_t data, bool tradePrice) {
    return data != 200 && tradePrice;
}

}  // namespace scr3002
