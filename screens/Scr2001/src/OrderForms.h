#pragma once
// The five order forms of the order entry screen, made by tab index (Scr2001Form::Tab).

#include <cstdint>

class COrderFormBase;
class Scr2001Form;

// Creates the form of the tab as a hidden child of the host; null when its window could not be
// made (the host then stops its initialisation).
COrderFormBase* CreateOrderForm(Scr2001Form* host, int32_t tab);
