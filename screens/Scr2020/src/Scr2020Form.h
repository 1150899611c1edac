#pragma once
// The cancel confirmation of a single order (screen 2020): the shared cancel confirmation
// (KXBizManager/forms/OrderCancelConfirm.h) with this screen's table and places.

#include "KXBizManager/forms/OrderCancelConfirm.h"

class Scr2020Form : public OrderCancelConfirmForm {
public:
    Scr2020Form();
    static OrderCancelConfirmLayout Layout();
};
