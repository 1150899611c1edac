#pragma once
// The two-leg confirmation: a new If-Done (2010) or OCO (2012) order, or the cancel of an If-Done
// (2022) or OCO (2024) group; a column per leg. A new OCO order that settles positions lists
// them. UI thread only.

#include "dialogs/ScreenDialog.h"

namespace rss::dialogs {

class Scr2010Dlg final : public ScreenDialog {
public:
    Scr2010Dlg(int32_t screen, const ScreenLinkItems& items, const WindowContext& context);

protected:
    void onInitDialog() override;

private:
    void fillNewOrder(const tagRSS_ORDER_REQUEST& block, bool ifDone);
    void fillCancel(const tagRSS_CANCEL_DISPLAY& cancel, bool ifDone);
};

// The three-leg confirmation: a new If-Done-OCO order (2014) or the cancel of such a group
// (2026); columns If, OCO1 and OCO2. UI thread only.
class Scr2014Dlg final : public ScreenDialog {
public:
    Scr2014Dlg(int32_t screen, const ScreenLinkItems& items, const WindowContext& context);

protected:
    void onInitDialog() override;

private:
    void fillNewOrder(const tagRSS_ORDER_REQUEST& block);
    void fillCancel(const tagRSS_CANCEL_DISPLAY& cancel);
};

}  // namespace rss::dialogs
