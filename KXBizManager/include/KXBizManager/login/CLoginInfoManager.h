#pragma once
// Everything the client knows about the logged-in user: the login id, password and customer code
// the main program hands over after login, the account information of "account/GetAccountInfo"
// (customer id and name, FIFO setting, margin groups, mail addresses), the order preset and the
// user's settings (display, order behaviour, DDE items, quantity buttons, sounds) kept in the
// files of User/<login id> (UserSettingsFiles).
//
// LoginInfoManager() creates the manager on its first call, with its hidden window as the
// requester window of its requests. The login id becomes a folder name only once it is known to
// be one (platform::IsSafePathComponent); an unsafe id has no user folder.
// Everything runs on the UI thread.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <string>
#include <vector>

#include "KXBizManager/login/UserSettingsFiles.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXBizManager/records/CSoundInfo.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "platform/core/MessageWindow.h"

class QWidget;

#pragma GCC visibility push(default)

inline constexpr const char* kPathGetAccountInfo = "account/GetAccountInfo";
inline constexpr const char* kPresetReplyName = "InquirePresetInfoRequest";

class CLoginInfoManager : public CVodavoZeverWnd {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

    static CLoginInfoManager* m_pLoginInfoManager;

    ~CLoginInfoManager() override;

    // The main window's menu, which an account of margin group "MARGIN01" loses its item
    // "ロスカットアラート基準選択" under "設定" from. The main frame registers its menu bar (null
    // before it goes); without one nothing is removed.
    static void SetMainMenu(QWidget* menuBar);

    // --- account information ---
    // async: the reply arrives in onReply. Otherwise the request is answered now: a good reply
    // fills the account record and sets the init result, an error reply shows its text in a
    // message box, a transport error is reported by the bridge unless quiet.
    void RequestAccountInfo(bool async, bool quiet);
    // The order preset with the slippage switch and every product's slippage allowance
    // (InquirePresetInfoRequest), answered the same way as the account information. A good
    // reply fills the preset record (the switch is its fifth text) and the allowance of every
    // product the master data knows; call it after the product list has been loaded.
    void RequestPreSetInfo(bool async);
    bool GetInitResultAccountInfo() const { return m_bInitResultAccountInfo; }
    bool GetInitResultPreSetInfo() const { return m_bInitResultPreSetInfo; }

    // Copies loginId, password and KokyakuCD only, then creates the user's folders.
    void SetAccountInfo(const CAccountInfo& info);
    CAccountInfo* GetAccountInfo() { return &m_AccountInfo; }
    CPreSetInfo* GetPreSetInfo() { return &m_PreSetInfo; }
    COrderQtyButtonInfo* GetOrderQtyButtonInfo() { return &m_OrderQtyButtonInfo; }
    CSoundInfo* GetUserSoundInfo() { return &m_UserSoundInfo; }
    void SetPassword(const std::string& password) { m_AccountInfo.password = password; }
    std::string GetPassword() const { return m_AccountInfo.password; }
    std::string GetLoginID() const { return m_AccountInfo.loginId; }
    std::string GetKokyakuCD() const { return m_AccountInfo.KokyakuCD; }
    std::string GetUserNameA() const { return m_AccountInfo.comCustNameKanji; }
    // True only when isFifo is exactly "1".
    bool IsOrderAutoNetting() const { return m_AccountInfo.isFifo == "1"; }

    void SetProductDesignation(const std::string& product) { m_strProductDesignation = product; }
    const std::string& GetProductDesignation() const { return m_strProductDesignation; }

    // --- settings kept in memory (the settings library saves them with SaveMainEnvInfo) ---
    void SetOrderConfirmNotUse(bool value) { m_bOrderConfirmNotUse = value; }
    bool IsOrderConfirmNotUse() const { return m_bOrderConfirmNotUse; }
    void SetOrderAcceptNotUse(bool value) { m_bOrderAcceptNotUse = value; }
    bool IsOrderAcceptNotUse() const { return m_bOrderAcceptNotUse; }
    void SetOrderLeaveNotUse(bool value) { m_bOrderLeaveNotUse = value; }
    bool IsOrderLeaveNotUse() const { return m_bOrderLeaveNotUse; }
    void SetMassOrderUse(bool use, int32_t maxQty) {
        m_bMassOrderUse = use;
        m_nMassOrderMaxQty = maxQty;
    }
    bool IsMassOrderUse(int32_t& maxQty) const {
        maxQty = m_nMassOrderMaxQty;
        return m_bMassOrderUse;
    }
    void SetCurrencyDblClickOrderScreen(bool use, int32_t screen) {
        m_bCurrencyDblClickOrderScreen = use;
        m_nCurrencyDblClickOrderScreen = screen;
    }
    bool IsCurrencyDblClickOrderScreen() const { return m_bCurrencyDblClickOrderScreen; }
    int32_t GetCurrencyDblClickOrderScreen() const { return m_nCurrencyDblClickOrderScreen; }
    void SetRateDblClickOrderScreen(bool use, int32_t screen) {
        m_bRateDblClickOrderScreen = use;
        m_nRateDblClickOrderScreen = screen;
    }
    bool IsRateDblClickOrderScreen() const { return m_bRateDblClickOrderScreen; }
    int32_t GetRateDblClickOrderScreen() const { return m_nRateDblClickOrderScreen; }
    void DDERunSet(bool running) { m_bDDERunning = running; }
    bool IsDDERunnig() const { return m_bDDERunning; }
    int32_t GetThemeIdx() const { return m_nThemeIdx; }
    void SetThemeIdx(int32_t value) { m_nThemeIdx = value; }
    int32_t GetFontIdx() const { return m_nFontIdx; }
    void SetFontIdx(int32_t value) { m_nFontIdx = value; }
    int32_t GetMenuBarIdx() const { return m_nMenuBarIdx; }
    void SetMenuBarIdx(int32_t value) { m_nMenuBarIdx = value; }
    int32_t GetBackImageUse() const { return m_nBackImageUse; }
    void SetBackImageUse(int32_t value) { m_nBackImageUse = value; }
    int32_t GetBackImageDispIdx() const { return m_nBackImageDispIdx; }
    void SetBackImageDispIdx(int32_t value) { m_nBackImageDispIdx = value; }
    const std::string& GetBackImageFile() const { return m_strBackImageFile; }
    void SetBackImageFile(const std::string& file) { m_strBackImageFile = file; }
    uint32_t GetBackColor() const { return m_dwBackColor; }
    void SetBackColor(uint32_t color) { m_dwBackColor = color; }
    // Saves the switch at once (the quick-order page of the main settings).
    void SetQuickOrderUse(bool use);
    bool GetQuickOrderUse() const { return m_bQuickOrderUse; }

    std::string GetNewSoundFile() const { return m_UserSoundInfo.newOrderSoundFile; }
    std::string GetModifySoundFile() const { return m_UserSoundInfo.changeSoundFile; }
    std::string GetCancelSoundFile() const { return m_UserSoundInfo.cancelSoundFile; }
    std::string GetFillSoundFile() const { return m_UserSoundInfo.fillSoundFile; }
    std::string GetRejectedSoundFile() const { return m_UserSoundInfo.rejectedSoundFile; }
    std::string GetFillCancelSoundFile() const { return m_UserSoundInfo.fillCancelSoundFile; }

    // The master's DDE items whose enabled flag is set (pointers into the master's list).
    std::vector<CDDELinkInfo*>& GetUserDDEItemInfo();

    // --- the user's settings files ---
    void LoadAllUserInfo();
    void LoadMainEnvInfo();
    platform::Result<void> SaveMainEnvInfo(int32_t page);
    int32_t LoadUserDDEItemInfo();
    platform::Result<void> SaveUserDDEItemInfo();
    void LoadOrderQtyButtonInfo();
    void LoadOrderQtyButtonInfo_Imp(const std::string& fileName);
    platform::Result<void> SaveOrderQtyButtonInfo();
    void LoadSoundInfo();
    platform::Result<void> SaveSoundInfo();
    // Creates User, User/<login id> and User/<login id>/Log (not for an unsafe login id).
    void CreateUserDirectory();

    // The position of the first item of the menu whose text is the given one, -1 when none.
    static int32_t FindMenuItem(const QWidget* menu, const char* text);
    // The start date of news requests (BusinessDates.h NewsFromDate).
    std::string GetFromDateForNews() const;
    std::string m_strNewsFromDate;  // yyyymmdd, written by the main program after login

    void ShowInitRetryWnd(const std::string&, const std::string&) {}

    // --- agent callbacks and reply parsers ---
    void onReply(const MessagePtr& reply, const MessagePtr& request, void* user) override;
    void onReplyAccountInfo(const MessagePtr& reply);
    void onReplyPreSetInfo(const MessagePtr& reply);
    // The reply parser of the request path (account information or preset).
    void TakeReply(const std::string& path, const MessagePtr& reply);
    void onTimeout(const MessagePtr& request, void* user) override;
    void onError(const MessagePtr& request, const kxl::ErrorInfo& error, void* user) override;
    void onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;
    platform::WindowHandle GetOwnWindowHandle() const override { return m_Window.handle(); }

private:
    friend CLoginInfoManager* LoginInfoManager();
    CLoginInfoManager();
    UserSettingsFiles Files() const;
    MainEnvSettings CurrentMainEnv() const;
    void ShowReplyError(const std::string& errorCode, const std::string& errorText);
    void RemoveLossCutAlertMenuItem();
    // Sends the request of the path; sync replies go to the reply parser of their path.
    void RequestByPath(const char* path, bool async, bool quiet);

    platform::MessageWindow m_Window;
    CAccountInfo m_AccountInfo;
    std::string m_strProductDesignation;
    CPreSetInfo m_PreSetInfo;
    bool m_bOrderConfirmNotUse = false;
    bool m_bOrderAcceptNotUse = false;
    bool m_bOrderLeaveNotUse = true;
    bool m_bMassOrderUse = false;
    int32_t m_nMassOrderMaxQty = 0;
    bool m_bCurrencyDblClickOrderScreen = true;
    int32_t m_nCurrencyDblClickOrderScreen = 0;
    bool m_bRateDblClickOrderScreen = true;
    int32_t m_nRateDblClickOrderScreen = 0;
    bool m_bQuickOrderUse = false;
    std::vector<CDDELinkInfo*> m_arrUserDDEItemInfo;
    bool m_bDDERunning = false;
    COrderQtyButtonInfo m_OrderQtyButtonInfo;
    int32_t m_nThemeIdx = 0;
    int32_t m_nFontIdx = 2;
    int32_t m_nMenuBarIdx = 0;
    int32_t m_nBackImageUse = 0;
    std::string m_strBackImageFile;
    uint32_t m_dwBackColor = 0;
    int32_t m_nBackImageDispIdx = 0;
    CSoundInfo m_UserSoundInfo;
    bool m_bInitResultAccountInfo = false;
    bool m_bInitResultPreSetInfo = false;
};

// The process-wide login manager, created on the first call.
CLoginInfoManager* LoginInfoManager();
// Destroys it (library unload, and between tests).
void DestroyLoginInfoManager();

#pragma GCC visibility pop
