#pragma once
// The cancel confirmation of an If-Done or OCO order (screens 2022 and 2024): the shared cancel
// confirmation (KXBizManager/forms/OrderCancelConfirm.h) with this screen's table and places.

#include "KXBizManager/forms/OrderCancelConfirm.h"

class Scr2022Form : public OrderCancelConfirmForm {
public:
    Scr2022Form();
    static OrderCancelConfirmLayout Layout();
};
