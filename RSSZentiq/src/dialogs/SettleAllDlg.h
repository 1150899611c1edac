#pragma once
// The settle-all confirmation (2028): the settle orders that settling every open position makes,
// a row per symbol and side from the position totals; and the acceptance notice (2009 ... 2029,
// 2099): a caption naming the order kind and "注文を受付ました。". Neither moves its controls.
// UI thread only.

#include "dialogs/ScreenDialog.h"

namespace rss::dialogs {

class Scr2028Dlg final : public ScreenDialog {
public:
    Scr2028Dlg(int32_t screen, const ScreenLinkItems& items, const WindowContext& context);

protected:
    void onInitDialog() override;
};

class Scr2099Dlg final : public ScreenDialog {
public:
    Scr2099Dlg(int32_t screen, const WindowContext& context);

protected:
    void onInitDialog() override;
};

}  // namespace rss::dialogs
