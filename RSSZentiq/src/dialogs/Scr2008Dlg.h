#pragma once
// The single-order confirmation: a new order (screen 2008, mode "1", the order block and the
// positions it settles), the change of an order (2018, mode "2", the order as listed and the
// change) and the cancel of an order of no group (2020, any other mode, the cancel display).
// Shows the order, asks with "注文"/"変更"/"取消" or "戻る"; the rows a case leaves out are
// hidden and the buttons move up under what is shown, the window shortened to match.
// UI thread only.

#include <string>

#include "dialogs/ScreenDialog.h"

namespace rss::dialogs {

class Scr2008Dlg final : public ScreenDialog {
public:
    Scr2008Dlg(int32_t screen, const ScreenLinkItems& items, const WindowContext& context);

protected:
    void onInitDialog() override;

private:
    void fillNewOrder(const tagRSS_ORDER_REQUEST& block);
    void fillChange(const _tag_OrderInfo& row, const _tag_ModifyOrderRequest& change);
    void fillCancel(const tagRSS_CANCEL_DISPLAY& cancel);
    void fillTrail(const std::string& width);
};

}  // namespace rss::dialogs
