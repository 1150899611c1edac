/*
 * Runs the start-up requests one after another and gives up at the first tested step whose manager
 * reports no success. RunStartupLoad turns that outcome into either a close message and an exit
 * command for the frame, or a close message followed by the frame's own hooks. The loaded data and
 * each step's result stay in the managers; only a bool comes back from the steps.
 */
#include "startup/StartupLoad.h"

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/startup/InitRetry.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/FontManager.h"
#include "frame/ShellMessages.h"
#include "platform/core/MessageWindow.h"

namespace {

// Lets the frame leave a hook unset; calling an empty std::function would throw
// std::bad_function_call.
void Call(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

bool LoadSteps(const StartupFrame& frame) {
    LoginInfoManager()->RequestAccountInfo(false, false);
    Call(frame.hideAtPlacement);

    CMasterManager* master = MasterManager();
    master->RequestGetCurrentFrontDate(false);
    if (!master->GetInitResultGetCurrentFrontDate()) {
        return false;
    }
    master->RequestGetPreviousOrNextFrontDate(false);
    if (!master->GetInitResultGetPreviousOrNextFrontDate()) {
        return false;
    }
    master->RequestGetAllProductList(false);
    if (!master->GetInitResultGetAllProductList()) {
        return false;
    }
    master->RequestGetDailyBarDataList(false);
    // The preset carries each product's slippage allowance, so it follows the product list.
    LoginInfoManager()->RequestPreSetInfo(false);

    COrderInfoManager* orders = OrderInfoManager();
    orders->RequestOrderInfo(false, "0");
    if (!orders->GetInitResultOrderInfo()) {
        return false;
    }
    orders->RequestRelayOrderInfo(false, "0");
    if (!orders->GetInitResultRelayOrderInfo()) {
        return false;
    }

    // These three are requested before any of their results is tested, so a failure of the first
    // does not keep the other two from being requested. One failure among them still fails the
    // load.
    CPositionManager* positions = PositionManager();
    positions->RequestPositionInfo(false, "0");
    positions->RequestExecutionHistoryData(false, "0");
    positions->RequestMarginInfoData(false);
    return positions->GetInitResultPositionInfo() && positions->GetInitResultExecutionHistory() &&
           positions->GetInitResultMarginInfoData();
}

}  // namespace

StartupLoadResult RunStartupLoad(const StartupFrame& frame) {
    if (!LoadSteps(frame)) {
        // Both messages are posted, not handled on the spot, so this function can return first.
        // The close goes in ahead of the exit command so that the progress dialog is told to end
        // before the program is.
        platform::PostWindowMessage(frame.window, WM_KX_CLOSE_INIT_PROGRESS, 0, 0);
        platform::PostWindowMessage(frame.window, kCommandMessage, ID_APP_EXIT, 0);
        return StartupLoadResult::Failed;
    }
    platform::PostWindowMessage(frame.window, WM_KX_CLOSE_INIT_PROGRESS, 0, 0);
    Call(frame.postStartupSetup);
    Call(frame.startBusinessDateTimer);
    FontManager()->ChangeFont(LoginInfoManager()->GetFontIdx());
    Call(frame.restoreLayout);
    Call(frame.createAddinBroker);
    return StartupLoadResult::Loaded;
}
