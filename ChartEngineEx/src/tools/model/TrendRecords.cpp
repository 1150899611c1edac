// The drawing-tool records and the kind table.

#include <algorithm>
#include <array>

#include "ChartEngineEx/tools/CTrendInfo.h"

namespace trendkind {
namespace {
// Kinds of the commands 32786 to 32812, in command order (the menu lists "一目均衡1" before
// "一目均衡2", so 32809 selects kind 7 and 32810 kind 6).
constexpr std::array<int32_t, 27> kCommandKinds = {1,  2,  3,  4,  5,  8,  9,  10, 11,
                                                   12, 13, 14, 15, 23, 24, 25, 26, 17,
                                                   18, 19, 20, 21, 22, 7,  6,  16, 27};
}  // namespace

// The range check guards the unchecked array index, so the table needs one entry per command from
// first to last. Command 32791 is offset 5 and gives kind 8.
int32_t KindFromCommand(int32_t command) {
    if (command < kFirstCommand || command > kLastCommand)
        return -1;
    return kCommandKinds[static_cast<size_t>(command - kFirstCommand)];
}

// Searches the same table backwards: kind 6 sits at offset 24 and gives 32810. An unlisted kind
// gives 0, whereas the forward lookup fails with -1.
int32_t CommandFromKind(int32_t kind) {
    const auto it = std::find(kCommandKinds.begin(), kCommandKinds.end(), kind);
    if (it == kCommandKinds.end())
        return 0;
    return kFirstCommand + static_cast<int32_t>(it - kCommandKinds.begin());
}

bool IsCanvasLevelKind(int32_t kind) {
    return kind == kVertical || kind == kIchimokuTime || kind == kFiboTimeZone ||
           kind == kCrossMarker;
}

// A kind without a case falls to the default of 2, even one that is not in the command table, so a
// new tool with another count needs its own case.
int32_t PointCount(int32_t kind) {
    switch (kind) {
        case kHorizontal:
        case kVertical:
        case kText:
        case kIchimokuTime:
        case kFiboTimeZone:
        case kGannFanUp:
        case kGannFanDown:
        case kUpArrow:
        case kDownArrow:
        case kSymbol:
        case kCrossMarker:
            return 1;
        case kIchimokuSpan:
        case kPitchfork:
            return 3;
        default:
            return 2;
    }
}

// This does not follow from PointCount: kIchimokuTime and kCrossMarker have one point yet answer
// true through the default.
bool IsPoint1Grabbable(int32_t kind) {
    switch (kind) {
        case kHorizontal:
        case kVertical:
        case kText:
        case kFiboTimeZone:
        case kGannFanUp:
        case kGannFanDown:
        case kUpArrow:
        case kDownArrow:
        case kSymbol:
            return false;
        default:
            return true;
    }
}
}  // namespace trendkind

// Copying a record onto itself is skipped; otherwise the class's assignment operator decides what
// is copied.
CTrendInfo& CTrendInfo::CopyTrendInfo(const CTrendInfo& source) {
    if (this != &source)
        *this = source;
    return *this;
}

// Both an empty string and kNoDateTime count as unset; any other text passes, with no format
// check.
bool IsTrendDateTimeSet(const std::string& dateTime) {
    return !dateTime.empty() && dateTime != kNoDateTime;
}
