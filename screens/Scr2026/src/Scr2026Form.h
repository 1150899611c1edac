#pragma once
// The cancel confirmation of an If-Done-OCO order (screen 2026): the shared cancel confirmation
// (KXBizManager/forms/OrderCancelConfirm.h) with this screen's table and places.

#include "KXBizManager/forms/OrderCancelConfirm.h"

class Scr2026Form : public OrderCancelConfirmForm {
public:
    Scr2026Form();
    static OrderCancelConfirmLayout Layout();
};
