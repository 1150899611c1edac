/*
 * Runs the rate sheet export from start to finish: it gathers the user's currency pairs and DDE
 * items from the managers, passes them with two lookup callbacks to WriteRateSheet, then opens the
 * file through the workbook opener. The DDE server's items are built first, because the value
 * callback reads from that server while the cells are filled. An unusable login id or a failed
 * write ends the run with a message and an empty path.
 */
#include "ratesheet/CRateSheet.h"

#include <cstdio>
#include <filesystem>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXCommonLib/workbook/WorkbookOpener.h"
#include "dde/CKXDDEServer.h"
#include "platform/core/AppPath.h"
#include "platform/ui/MessageBox.h"
#include "ratesheet/RateSheet.h"

namespace {

std::string SheetDateText(const CKXDateTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", time.GetYear(), time.GetMonth(),
                  time.GetDay());
    return text;
}

// Digits and an underscore only, so the text fits in a file name and sorts by time: 7 May 2024,
// 09:03:05 gives "20240507_090305".
std::string StampText(const CKXDateTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", time.GetYear(), time.GetMonth(),
                  time.GetDay(), time.GetHour(), time.GetMinute(), time.GetSecond());
    return text;
}

}  // namespace

std::string RateSheetSavedText(const std::string& path) {
    return "レート一覧を保存しました：" + path + "\nこのファイルを開くプログラムが見つかりません。";
}

void CRateSheet::SetOpener(Opener opener) {
    SetWorkbookOpener(std::move(opener));
}

std::string CRateSheet::Create(QWidget* owner, CKXDDEServer* server) {
    using namespace platform::ui;
    if (server != nullptr && !server->IsItemsBuilt()) {
        server->BuildItems();
    }
    RateSheetInput input;
    for (const tagMASTER_INFO* product : MasterDataLookup().UserCurrencyList()) {
        if (product != nullptr) {
            input.pairs.push_back(product->currencyPair);
        }
    }
    for (const CDDELinkInfo* info : LoginInfoManager()->GetUserDDEItemInfo()) {
        if (info != nullptr) {
            input.items.push_back({info->displayName, info->ddeItemName, info->itemNumber,
                                   info->initialFlag, info->itemText});
        }
    }
    // The date shown in the sheet is the server's, while the file name's stamp comes from Now(),
    // so the two can name different days.
    const CKXDateTime serverTime = MasterManager()->GetServerTime();
    const CKXDateTime now = CKXDateTime::Now();
    input.date = SheetDateText(serverTime);
    if (server != nullptr) {
        // The bare pointer is enough because input does not outlive this call. Without a server
        // valueOf stays empty and the cells get empty values.
        input.valueOf = [server](const std::string& item) { return server->GetValue(item); };
    }
    input.decimalsOf = [](const std::string& pair) {
        const tagMASTER_INFO* product = MasterManager()->GetCurrencyInfo(pair);
        // With -1 RateSheetNumberFormat treats the decimals as unknown and gives a price cell no
        // number format.
        return product != nullptr ? product->priceDecimals : -1;
    };

    const std::string loginId = LoginInfoManager()->GetLoginID();
    // The login id becomes a folder name, so it has to be a single path component before any path
    // is built from it.
    if (!platform::IsSafePathComponent(loginId)) {
        ShowMessageBox(owner, "レート一覧を作成できません：ユーザフォルダがありません。", {},
                       kMessageBoxOk | kMessageBoxIconStop);
        return {};
    }
    const std::string folder = platform::JoinPath(platform::GetAppPath(), "User", loginId);
    // An existing folder is no error, and a folder that could not be made shows up as the write's
    // error below.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string path = platform::JoinPath(folder, "RateSheet_" + StampText(now) + ".xlsx");
    if (const platform::Result<void> written = WriteRateSheet(path, input); !written) {
        ShowMessageBox(owner, "レート一覧を作成できません：" + written.error().message, {},
                       kMessageBoxOk | kMessageBoxIconStop);
        return {};
    }
    if (!OpenWorkbook(path)) {
        // The sheet is written and only the opening failed: the user is told where it is, so
        // it can be opened by hand, rather than that the export failed.
        ShowMessageBox(owner, RateSheetSavedText(path), {},
                       kMessageBoxOk | kMessageBoxIconInformation);
    }
    return path;
}
