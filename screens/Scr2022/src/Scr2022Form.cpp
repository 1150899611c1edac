/*
 * Gives the shared cancel confirmation this screen's size, control ids, rectangles and two-leg
 * table, and leaves the behaviour to the base class.
 */
#include "Scr2022Form.h"

Scr2022Form::Scr2022Form() : OrderCancelConfirmForm(Layout()) {}

OrderCancelConfirmLayout Scr2022Form::Layout() {
    OrderCancelConfirmLayout layout;
    layout.width = 645;
    layout.height = 551;
    layout.mainGridId = 8022;
    layout.settleGridId = 8023;
    layout.relayGridId = 8024;
    layout.title = {3, 2, 642, 26};
    // 248 - 27 = 221 holds eleven rows of 20 plus 1, enough for an If-Done order with its trigger
    // row.
    layout.mainGrid = {3, 27, 642, 248};
    layout.settleCaption = {3, 253, 185, 277};
    layout.settleGrid = {3, 279, 341, 362};
    layout.relayCaption = {3, 367, 185, 391};
    layout.relayNote = {120, 367, 572, 391};
    layout.relayGrid = {3, 393, 642, 515};
    layout.okButton = {6, 521, 86, 545};
    layout.backButton = {91, 521, 171, 545};
    layout.table = TwoLegCancelTable;
    layout.joinThreeLegHeadings = false;
    return layout;
}
