/*
 * Collects the application path, the login ID and the current server time for a list export.
 */
#include "KXBizManager/lists/ListExportTarget.h"

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "platform/core/AppPath.h"

GridExportTarget CurrentListExportTarget() {
    GridExportTarget target;
    target.appPath = platform::GetAppPath();
    target.loginId = LoginInfoManager()->GetLoginID();
    const CKXDateTime now = MasterManager()->GetServerTime();
    // A tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    target.time.tm_year = now.GetYear() - 1900;
    target.time.tm_mon = now.GetMonth() - 1;
    target.time.tm_mday = now.GetDay();
    target.time.tm_hour = now.GetHour();
    target.time.tm_min = now.GetMinute();
    target.time.tm_sec = now.GetSecond();
    return target;
}
