/*
 * Keeps the logged-in user's account data, order presets and settings in one shared object that is
 * made on first use. Requests are sent by path, and both the blocking and the asynchronous way end
 * in TakeReply, which fills the matching record and then raises its flag. Settings pass between
 * the members here and a UserSettingsFiles built anew for each call from the current login id, so
 * SetAccountInfo has to run before a user's files are loaded or saved. DDE items stay in the
 * master data; here they are only pointed to.
 */
#include "KXBizManager/login/CLoginInfoManager.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <cstdlib>

#include "../master/ReplyFields.h"
#include "KXBizManager/master/BusinessDates.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "platform/core/AppPath.h"
#include "platform/core/UiThread.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/MappedMessage.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

CLoginInfoManager* CLoginInfoManager::m_pLoginInfoManager = nullptr;

namespace {

using kxbiz::detail::IsOk;

// The QPointer turns null when Qt destroys the widget, so a reply that arrives after the menu bar
// is gone finds no menu instead of a dangling pointer.
QPointer<QWidget>& MainMenu() {
    static QPointer<QWidget> menu;
    return menu;
}

}  // namespace

// The window's handler answers each message with 0. The window is needed for its handle, which
// LoginInfoManager() registers as the requester window.
CLoginInfoManager::CLoginInfoManager()
    : m_Window([](platform::Message&) { return platform::MessageResult(0); }) {}

CLoginInfoManager::~CLoginInfoManager() = default;

// The thread check runs only on the call that creates the object. The static pointer is set before
// SetRequesterWindow, so a call to this function from within that step would get the same object
// and not build a second one.
CLoginInfoManager* LoginInfoManager() {
    if (CLoginInfoManager::m_pLoginInfoManager == nullptr) {
        KX_CHECK_UI_THREAD();
        auto* manager = new CLoginInfoManager();
        CLoginInfoManager::m_pLoginInfoManager = manager;
        manager->SetRequesterWindow(manager->m_Window.handle());
    }
    return CLoginInfoManager::m_pLoginInfoManager;
}

// Can be called when there is no manager, since deleting null does nothing. Pointers fetched
// earlier are invalid afterwards, and the next LoginInfoManager() call builds a new manager
// without the old one's account data and settings.
void DestroyLoginInfoManager() {
    delete CLoginInfoManager::m_pLoginInfoManager;
    CLoginInfoManager::m_pLoginInfoManager = nullptr;
}

void CLoginInfoManager::SetMainMenu(QWidget* menuBar) {
    MainMenu() = menuBar;
}

// --- account information ---

void CLoginInfoManager::RequestAccountInfo(bool async, bool quiet) {
    RequestByPath(kPathGetAccountInfo, async, quiet);
}

void CLoginInfoManager::RequestPreSetInfo(bool async) {
    RequestByPath(kPresetReplyName, async, false);
}

// Sends a request that has no fields of its own, only the path as message type. The asynchronous
// way returns at once and its outcome arrives in onReply or onError; the blocking way deals with
// the reply right here. The quiet flag holds back only the error of a blocking request that got no
// reply: a refusal from the server is still shown.
void CLoginInfoManager::RequestByPath(const char* path, bool async, bool quiet) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(path);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    const MessagePtr outgoing(message.get());
    if (async) {
        asyncRequest(outgoing, this, nullptr, false);
        return;
    }
    kxl::ErrorInfo error;
    const MessagePtr reply = request(outgoing, &error, false, false);
    if (reply) {
        std::string status, errorCode, errorText;
        GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, errorCode, errorText, "");
        if (IsOk(status)) {
            TakeReply(path, reply);
        } else if (!status.empty()) {
            // An empty status is a re-login error, which the main frame reports.
            ShowReplyError(errorCode, errorText);
        }
    } else if (error.hasError() && !quiet) {
        // The qualified name calls the base handler directly, without virtual dispatch.
        CVodavoZeverWnd::onError(outgoing, error, nullptr);
    }
}

void CLoginInfoManager::ShowReplyError(const std::string& errorCode, const std::string& errorText) {
    // The reply kit's one text for a refusal: the error table's text of the code, else the
    // reply's own message.
    platform::ui::ShowMessageBox(nullptr, ::ReplyErrorText(errorCode, errorText), "",
                                 platform::ui::kMessageBoxOk);
}

// Takes the replies of asynchronous requests. The reply is matched to its record by the message
// type of the request, so an accepted reply without a request fills nothing. The base handler runs
// in each case, after a refusal too.
void CLoginInfoManager::onReply(const MessagePtr& reply, const MessagePtr& request, void* user) {
    std::string status, errorCode, errorText;
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, errorCode, errorText, "");
    if (!IsOk(status)) {
        if (!status.empty())
            ShowReplyError(errorCode, errorText);
    } else if (request) {
        TakeReply(request->header().getMessageTypeId(), reply);
    }
    CVodavoZeverWnd::onReply(reply, request, user);
}

// The flag is raised after the record is filled, so whoever sees it set finds the data in place. A
// path other than these two is ignored.
void CLoginInfoManager::TakeReply(const std::string& path, const MessagePtr& reply) {
    if (path == kPathGetAccountInfo) {
        onReplyAccountInfo(reply);
        m_bInitResultAccountInfo = true;
    } else if (path == kPresetReplyName) {
        onReplyPreSetInfo(reply);
        m_bInitResultPreSetInfo = true;
    }
}

// Overwrites the fields the server supplies, without the field-by-field check that the presets
// get. The login id, password and KokyakuCD are left alone, since they come from SetAccountInfo.
void CLoginInfoManager::onReplyAccountInfo(const MessagePtr& reply) {
    m_AccountInfo.customerId = GetStringValue(reply, "customerId");
    m_AccountInfo.comCustNameKanji = GetStringValue(reply, "comCustNameKanji");
    m_AccountInfo.isFifo = GetStringValue(reply, "isFifo");
    m_AccountInfo.marginGroupId = GetStringValue(reply, "marginGroupId");
    m_AccountInfo.marginCutBaseId = GetStringValue(reply, "marginCutBaseId");
    m_AccountInfo.marginCallBaseId = GetStringValue(reply, "marginCallBaseId");
    m_AccountInfo.version = GetStringValue(reply, "version");
    // This may run again with a later reply; the item is then no longer found and nothing happens.
    if (m_AccountInfo.marginGroupId == "MARGIN01")
        RemoveLossCutAlertMenuItem();
    // Emptied first, because the loop only appends: a second reply would otherwise list each
    // address twice. With a null reply the list stays empty.
    m_AccountInfo.mailAddressList.clear();
    if (reply)
        kxbiz::detail::ForEachListRecord(*reply, "mailAddressList", [&](const kxl::RecordData& m) {
            m_AccountInfo.mailAddressList.push_back({GetStringValue(m, "mailAddressId"),
                                                     GetStringValue(m, "mailAddress"),
                                                     GetStringValue(m, "mailAddressType")});
        });
}

// Finds the entry by its displayed text, first the menu in the bar, then the item in its submenu.
// The two texts must equal the menu's labels exactly, so relabelling a menu means changing them
// here too. A missing menu bar, menu or item ends the search quietly.
void CLoginInfoManager::RemoveLossCutAlertMenuItem() {
    QWidget* bar = MainMenu();
    if (bar == nullptr)
        return;
    const int32_t settings = FindMenuItem(bar, "設定");
    if (settings < 0)
        return;
    QMenu* submenu = bar->actions().at(settings)->menu();
    if (submenu == nullptr)
        return;
    const int32_t item = FindMenuItem(submenu, "ロスカットアラート基準選択");
    if (item >= 0)
        submenu->removeAction(submenu->actions().at(item));
}

void CLoginInfoManager::onReplyPreSetInfo(const MessagePtr& reply) {
    if (!reply)
        return;
    // A field the reply lacks leaves its preset as it was.
    auto take = [&](const char* name, std::string& out) {
        if (reply->hasField(name))
            out = GetStringValue(reply, name);
    };
    take("ShohinCD", m_PreSetInfo.ShohinCD);
    take("PresetKakakuKIN", m_PreSetInfo.PresetKakakuKIN);
    take("PresetNUM", m_PreSetInfo.PresetNUM);
    take("PresetYukoKigenKBN", m_PreSetInfo.PresetYukoKigenKBN);
    take("SlippageSetteiKBN", m_PreSetInfo.presetText5);
    // Caps the preset quantity at five digits: "120000" becomes "99999", while "5000" stays as it
    // is. An empty text reads as 0 and stays empty. The check also covers a value kept from before
    // because the reply lacked the field.
    if (std::atoi(m_PreSetInfo.PresetNUM.c_str()) > 99999)
        m_PreSetInfo.PresetNUM = "99999";
    // Each product's allowance goes into its master record, which the streaming order form
    // reads; pairs the master data does not know are skipped.
    CMasterManager* master = MasterManager();
    kxbiz::detail::ForEachListRecord(*reply, "slippageInfoList", [&](const kxl::RecordData& row) {
        if (tagMASTER_INFO* info = master->GetCurrencyInfo(GetStringValue(row, "ShohinCD")))
            info->slippageAllowance = GetStringValue(row, "KyoyochiKIN");
    });
}

// A timeout shows nothing and leaves the records and their flags as they were.
void CLoginInfoManager::onTimeout(const MessagePtr&, void*) {}

void CLoginInfoManager::onError(const MessagePtr& request, const kxl::ErrorInfo& error,
                                void* user) {
    CVodavoZeverWnd::onError(request, error, user);
}

// This overload gets errors that come without a request, so there is no message to hand to the
// base handler.
void CLoginInfoManager::onError(kxl::VodavoZever*, const kxl::ErrorInfo& error) {
    showError(error);
}

// Copies just the three login fields, leaving what the account reply filled in. The folder comes
// last because its name is the login id set above.
void CLoginInfoManager::SetAccountInfo(const CAccountInfo& info) {
    m_AccountInfo.loginId = info.loginId;
    m_AccountInfo.password = info.password;
    m_AccountInfo.KokyakuCD = info.KokyakuCD;
    CreateUserDirectory();
}

// Rebuilds the list of enabled items on each call. The reference is to the same member every time,
// so a later call changes the list an earlier caller still holds. The pointers belong to the
// master data and must not be deleted.
std::vector<CDDELinkInfo*>& CLoginInfoManager::GetUserDDEItemInfo() {
    m_arrUserDDEItemInfo.clear();
    for (const auto& item : MasterDataLookup().DDEItems())
        if (item && item->enabled)
            m_arrUserDDEItemInfo.push_back(item.get());
    return m_arrUserDDEItemInfo;
}

// Gives an index into menu->actions(), the list the callers then index, or -1 for null arguments
// or no match. Every action counts, separators included, and the first match wins. The text is
// compared as UTF-8 and in full, so a mnemonic "&" in a label would have to be in the search text
// as well.
int32_t CLoginInfoManager::FindMenuItem(const QWidget* menu, const char* text) {
    if (menu == nullptr || text == nullptr)
        return -1;
    const QList<QAction*> actions = menu->actions();
    for (int32_t i = 0; i < actions.size(); ++i)
        if (actions[i]->text().toStdString() == text)
            return i;
    return -1;
}

std::string CLoginInfoManager::GetFromDateForNews() const {
    return NewsFromDate(m_strNewsFromDate, MasterDataLookup().PreviousFrontDate());
}

// --- the user's settings files ---

UserSettingsFiles CLoginInfoManager::Files() const {
    return UserSettingsFiles(platform::GetAppPath(), m_AccountInfo.loginId);
}

// A login id that cannot name a folder ends this without a message; saving settings later returns
// an error that says so.
void CLoginInfoManager::CreateUserDirectory() {
    if (!platform::IsSafePathComponent(m_AccountInfo.loginId))
        return;
    // A folder that cannot be made shows when a file in it is saved, with its cause.
    (void)Files().CreateUserDirectory();
}

// The DDE item flags are not part of this. They live in the master data's items and need their own
// call of LoadUserDDEItemInfo.
void CLoginInfoManager::LoadAllUserInfo() {
    LoadMainEnvInfo();
    LoadOrderQtyButtonInfo();
    LoadSoundInfo();
}

// The counterpart of CurrentMainEnv. A new setting has to be added to both, and to the load and
// save in UserSettingsFiles; if CurrentMainEnv missed it, a save would write the default of
// MainEnvSettings over the user's choice.
void CLoginInfoManager::LoadMainEnvInfo() {
    const MainEnvSettings s = Files().LoadMainEnvInfo();
    m_nMenuBarIdx = s.m_nMenuBarIdx;
    m_nThemeIdx = s.m_nThemeIdx;
    m_nFontIdx = s.m_nFontIdx;
    m_nBackImageUse = s.m_nBackImageUse;
    m_strBackImageFile = s.m_strBackImageFile;
    m_dwBackColor = s.m_dwBackColor;
    m_nBackImageDispIdx = s.m_nBackImageDispIdx;
    m_strProductDesignation = s.m_strProductDesignation;
    m_bOrderConfirmNotUse = s.m_bOrderConfirmNotUse;
    m_bOrderAcceptNotUse = s.m_bOrderAcceptNotUse;
    m_bOrderLeaveNotUse = s.m_bOrderLeaveNotUse;
    m_bMassOrderUse = s.m_bMassOrderUse;
    m_nMassOrderMaxQty = s.m_nMassOrderMaxQty;
    m_bCurrencyDblClickOrderScreen = s.m_bCurrencyDblClickOrderScreen;
    m_nCurrencyDblClickOrderScreen = s.m_nCurrencyDblClickOrderScreen;
    m_bRateDblClickOrderScreen = s.m_bRateDblClickOrderScreen;
    m_nRateDblClickOrderScreen = s.m_nRateDblClickOrderScreen;
    m_bQuickOrderUse = s.m_bQuickOrderUse;
}

MainEnvSettings CLoginInfoManager::CurrentMainEnv() const {
    MainEnvSettings s;
    s.m_nMenuBarIdx = m_nMenuBarIdx;
    s.m_nThemeIdx = m_nThemeIdx;
    s.m_nFontIdx = m_nFontIdx;
    s.m_nBackImageUse = m_nBackImageUse;
    s.m_strBackImageFile = m_strBackImageFile;
    s.m_dwBackColor = m_dwBackColor;
    s.m_nBackImageDispIdx = m_nBackImageDispIdx;
    s.m_strProductDesignation = m_strProductDesignation;
    s.m_bOrderConfirmNotUse = m_bOrderConfirmNotUse;
    s.m_bOrderAcceptNotUse = m_bOrderAcceptNotUse;
    s.m_bOrderLeaveNotUse = m_bOrderLeaveNotUse;
    s.m_bMassOrderUse = m_bMassOrderUse;
    s.m_nMassOrderMaxQty = m_nMassOrderMaxQty;
    s.m_bCurrencyDblClickOrderScreen = m_bCurrencyDblClickOrderScreen;
    s.m_nCurrencyDblClickOrderScreen = m_nCurrencyDblClickOrderScreen;
    s.m_bRateDblClickOrderScreen = m_bRateDblClickOrderScreen;
    s.m_nRateDblClickOrderScreen = m_nRateDblClickOrderScreen;
    s.m_bQuickOrderUse = m_bQuickOrderUse;
    return s;
}

// Hands over the complete set of settings; page decides which groups of them reach the file.
platform::Result<void> CLoginInfoManager::SaveMainEnvInfo(int32_t page) {
    return Files().SaveMainEnvInfo(CurrentMainEnv(), page);
}

void CLoginInfoManager::SetQuickOrderUse(bool use) {
    // Must come before the save, which collects its values from the members.
    m_bQuickOrderUse = use;
    // The choice holds for this session even when it cannot be kept for the next one.
    (void)SaveMainEnvInfo(kMainEnvPageQuickOrder);
}

// Sets the enabled flag of the master data's own items, so everyone who reads those items sees the
// change. The result is 1 whatever the files hold.
int32_t CLoginInfoManager::LoadUserDDEItemInfo() {
    Files().LoadUserDDEItemInfo(MasterDataLookup().DDEItems());
    return 1;
}

platform::Result<void> CLoginInfoManager::SaveUserDDEItemInfo() {
    return Files().SaveUserDDEItemInfo(MasterDataLookup().DDEItems());
}

void CLoginInfoManager::LoadOrderQtyButtonInfo() {
    m_OrderQtyButtonInfo = Files().LoadOrderQtyButtonInfo();
}

// Replaces the button settings in memory with those of the given file, independent of the login
// id. The user's own file changes only with SaveOrderQtyButtonInfo.
void CLoginInfoManager::LoadOrderQtyButtonInfo_Imp(const std::string& fileName) {
    m_OrderQtyButtonInfo = UserSettingsFiles::LoadOrderQtyButtonInfo_Imp(fileName);
}

platform::Result<void> CLoginInfoManager::SaveOrderQtyButtonInfo() {
    return Files().SaveOrderQtyButtonInfo(m_OrderQtyButtonInfo);
}

// The user's sound settings are filled in place from the user's file or, without one, from the
// master data's defaults.
void CLoginInfoManager::LoadSoundInfo() {
    Files().LoadSoundInfo(MasterDataLookup().DefaultSoundInfo(), m_UserSoundInfo);
}

platform::Result<void> CLoginInfoManager::SaveSoundInfo() {
    return Files().SaveSoundInfo(m_UserSoundInfo);
}
