/*
 * Gives the shared cancel confirmation this screen's size, control ids, rectangles and three-leg
 * table, and leaves the behaviour to the base class.
 */
#include "Scr2026Form.h"

Scr2026Form::Scr2026Form() : OrderCancelConfirmForm(Layout()) {}

OrderCancelConfirmLayout Scr2026Form::Layout() {
    OrderCancelConfirmLayout layout;
    layout.width = 645;
    layout.height = 570;
    layout.mainGridId = 8022;
    // The settlement list has the higher id here, the reverse of the two-leg screen.
    layout.settleGridId = 8024;
    layout.relayGridId = 8023;
    layout.title = {3, 2, 642, 26};
    // 268 - 27 = 241 holds twelve rows of 20 plus 1.
    layout.mainGrid = {3, 27, 642, 268};
    layout.settleCaption = {3, 271, 185, 295};
    layout.settleGrid = {3, 297, 341, 380};
    layout.relayCaption = {3, 385, 185, 409};
    layout.relayNote = {120, 385, 572, 409};
    layout.relayGrid = {3, 411, 642, 533};
    layout.okButton = {6, 540, 86, 564};
    layout.backButton = {91, 540, 171, 564};
    layout.table = ThreeLegCancelTable;
    layout.joinThreeLegHeadings = true;
    return layout;
}
