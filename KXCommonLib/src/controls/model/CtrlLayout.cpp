/*
 * Recomputes control rectangles after the client area changes size. Each control has one rule per
 * edge, tying that edge to the client area or to a control laid out before it. CheckLayoutRules
 * reports references that break this order, and ComputeLayout then makes a single pass, comparing
 * the registered rectangles with those already computed. ScaleDesignRect separately scales a
 * design rectangle by a ratio.
 */
#include "KXCommonLib/controls/CtrlLayout.h"

#include <cmath>

using platform::ui::Rect;

int32_t LayoutEdgeValue(const Rect& rect, int32_t edge) {
    switch (edge) {
        case kEdgeLeft:
            return rect.left;
        case kEdgeTop:
            return rect.top;
        case kEdgeRight:
            return rect.right;
        case kEdgeBottom:
            return rect.bottom;
        case kEdgeCenterX:
            // The sum is taken in 64 bits so that two large coordinates can't overflow. Halves are
            // cut toward zero: 10 and 21 give 15.
            return static_cast<int32_t>((int64_t{rect.left} + rect.right) / 2);
        case kEdgeCenterY:
            return static_cast<int32_t>((int64_t{rect.top} + rect.bottom) / 2);
        default:
            return 0;
    }
}

// Returns an empty string when the rules are usable, otherwise a message about the first bad
// reference. A rule that refers to its own control also fails, because only indexes below i are
// searched.
std::string CheckLayoutRules(const std::vector<BorderRule>& rules) {
    for (std::size_t i = 0; i < rules.size(); ++i) {
        for (const EdgeRule* edge :
             {&rules[i].left, &rules[i].top, &rules[i].right, &rules[i].bottom}) {
            // Reference 0 means the client area, so it needs no earlier rule.
            if (edge->nRefID == 0)
                continue;
            bool earlier = false;
            for (std::size_t j = 0; j < i && !earlier; ++j)
                earlier = rules[j].nCtrlID == edge->nRefID;
            if (!earlier) {
                return "layout rule " + std::to_string(i) + " (control " +
                       std::to_string(rules[i].nCtrlID) + ") refers to control " +
                       std::to_string(edge->nRefID) + ", which has no earlier rule";
            }
        }
    }
    return {};
}

namespace {

// For edges 1, 3, 5 the extent is the width; for the others the height.
bool IsHorizontal(int32_t ownEdge) {
    return ownEdge == kEdgeLeft || ownEdge == kEdgeRight;
}

int32_t ComputeEdge(const EdgeRule& rule, int32_t ownEdge, const Rect& registered,
                    const Rect& refRegistered, const Rect& refCurrent, const Rect& soFar) {
    const int32_t own = LayoutEdgeValue(registered, ownEdge);
    const int64_t regRefEdge = LayoutEdgeValue(refRegistered, rule.nRefEdge);
    const int64_t curRefEdge = LayoutEdgeValue(refCurrent, rule.nRefEdge);
    switch (rule.nMode) {
        case kModeKeepDistance:
            // Keeps the registered offset: an edge at 90 against a reference edge at 100 lands on
            // 140 when that reference moves to 150.
            return static_cast<int32_t>(curRefEdge + (own - regRefEdge));
        case kModeProportional: {
            const bool horizontal = IsHorizontal(ownEdge);
            int64_t regExtent = horizontal ? refRegistered.width() : refRegistered.height();
            const int64_t curExtent = horizontal ? refCurrent.width() : refCurrent.height();
            // Keeps the division below from dividing by zero when the registered reference is
            // empty.
            if (regExtent <= 0)
                regExtent = 1;
            // Multiplies before dividing, in 64 bits, to keep precision: an offset of 50 in an
            // extent of 100 becomes 100 when the extent grows to 200.
            return static_cast<int32_t>(curRefEdge + (own - regRefEdge) * curExtent / regExtent);
        }
        case kModeKeepWidth:
            // Reads the new left edge, so left must be computed before an edge using this mode;
            // the same goes for top in the next case.
            return soFar.left + registered.width();
        case kModeKeepHeight:
            return soFar.top + registered.height();
        default:
            return 0;
    }
}

}  // namespace

std::vector<Rect> ComputeLayout(const std::vector<LayoutEntry>& entries, const Rect& reference,
                                const Rect& client) {
    std::vector<Rect> computed;
    computed.reserve(entries.size());
    for (const LayoutEntry& entry : entries) {
        const auto refRects = [&](int32_t refId, Rect& reg, Rect& cur) {
            reg = reference;
            cur = client;
            if (refId == 0)
                return;
            // computed[j] belongs to entries[j], and only finished entries are searched. The first
            // match wins for a duplicate ID, and an ID not found falls back to the client area.
            for (std::size_t j = 0; j < computed.size(); ++j) {
                if (entries[j].rule.nCtrlID == refId) {
                    reg = entries[j].registered;
                    cur = computed[j];
                    return;
                }
            }
        };
        Rect out;
        Rect reg;
        Rect cur;
        refRects(entry.rule.left.nRefID, reg, cur);
        out.left = ComputeEdge(entry.rule.left, kEdgeLeft, entry.registered, reg, cur, out);
        refRects(entry.rule.top.nRefID, reg, cur);
        out.top = ComputeEdge(entry.rule.top, kEdgeTop, entry.registered, reg, cur, out);
        refRects(entry.rule.right.nRefID, reg, cur);
        out.right = ComputeEdge(entry.rule.right, kEdgeRight, entry.registered, reg, cur, out);
        refRects(entry.rule.bottom.nRefID, reg, cur);
        out.bottom = ComputeEdge(entry.rule.bottom, kEdgeBottom, entry.registered, reg, cur, out);
        computed.push_back(out);
    }
    return computed;
}

Rect ScaleDesignRect(const Rect& design, double ratio) {
    const auto scale = [ratio](int32_t v) {
        // Each coordinate is cut toward zero on its own, so the size can differ from the scaled
        // size: 1 and 4 at ratio 1.5 become 1 and 6, a width of 5 rather than 4.
        return static_cast<int32_t>(std::trunc(static_cast<double>(v) * ratio));
    };
    return {scale(design.left), scale(design.top), scale(design.right), scale(design.bottom)};
}
