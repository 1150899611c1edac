/*
 * Gives the shared cancel confirmation this screen's size, control ids, rectangles and
 * single-order table, and leaves the behaviour to the base class.
 */
#include "Scr2020Form.h"

Scr2020Form::Scr2020Form() : OrderCancelConfirmForm(Layout()) {}

OrderCancelConfirmLayout Scr2020Form::Layout() {
    OrderCancelConfirmLayout layout;
    layout.width = 645;
    layout.height = 491;
    layout.mainGridId = 8021;
    layout.settleGridId = 8022;
    layout.relayGridId = 8023;
    layout.title = {3, 2, 642, 26};
    // Rectangles are left, top, right, bottom; 190 - 29 = 161 holds eight rows of 20 plus 1.
    layout.mainGrid = {3, 29, 642, 190};
    layout.settleCaption = {3, 195, 185, 219};
    layout.settleGrid = {3, 221, 341, 304};
    layout.relayCaption = {3, 306, 185, 330};
    layout.relayNote = {120, 306, 572, 330};
    layout.relayGrid = {3, 332, 642, 454};
    layout.okButton = {6, 461, 86, 485};
    layout.backButton = {91, 461, 171, 485};
    layout.table = SingleCancelTable;
    layout.joinThreeLegHeadings = false;
    return layout;
}
