#pragma once
// The process-wide keeper of reference data: the product master and the user's and tradable
// product lists, the business (front) dates, the server time, the code tables and error
// messages of the data files, the DDE items and the default sounds.
//
// MasterManager() creates the manager on its first call: the code tables, the default sounds
// and the error messages are read, the manager's hidden window is made and named the requester
// window of its requests, then the DDE items are read. A data file that cannot be opened is
// reported in a message box and leaves its table empty. The manager registers itself as the
// master data lookup and the order-check source of the plain helpers.
//
// Start-up requests (current front date, previous front date, product list, daily bars) are
// sent synchronously by the main program, each only after the one before succeeded; a failure
// runs the start-up retry protocol (ShowInitRetryWnd). Asynchronous replies arrive in onReply.
// Everything runs on the UI thread.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/master/CodeInfoTable.h"
#include "KXBizManager/master/ErrorMessageTable.h"
#include "KXBizManager/master/KXDateTime.h"
#include "KXBizManager/master/MasterDataFiles.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/master/ProductMaster.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "platform/core/MessageWindow.h"

#pragma GCC visibility push(default)

// The request paths of the start-up chain.
inline constexpr const char* kPathGetCurrentFrontDate = "util/GetCurrentFrontDate";
inline constexpr const char* kPathGetPreviousOrNextFrontDate = "util/GetPreviousOrNextFrontDate";
inline constexpr const char* kPathGetAllProductList = "util/GetAllProductList";
inline constexpr const char* kPathGetDailyBarDataList = "market/GetDailyBarDataList";

class CMasterManager : public CVodavoZeverWnd, public IMasterDataLookup {
public:
    using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

    static CMasterManager* m_pMasterManager;

    ~CMasterManager() override;

    // --- products ---
    MasterInfoList* GetAllCurrencyInfo() { return &m_Products.AllCurrencyInfo(); }
    MasterInfoList* GetUserCurrencyInfo() { return &m_Products.UserCurrencyInfo(); }
    MasterInfoList* GetTradeProductInfo() { return &m_Products.TradeProductInfo(); }
    tagMASTER_INFO* GetCurrencyInfo(std::string_view currencyPair) const;
    tagMASTER_INFO* GetProductInfo(std::string_view productId) const;
    // False with an empty name when the pair (product id) has no record; else its productName
    // and priceDecimals.
    bool GetCurrencyInfo(std::string_view currencyPair, std::string& name, int32_t& decimals) const;
    bool GetProductInfo(std::string_view productId, std::string& name, int32_t& decimals) const;
    tagMASTER_INFO* GetCurrencyInfoByName(std::string_view productName) const;
    // "%.<decimals>f" of the product, "%.4f" when it has no record.
    std::string GetPriceFormat(std::string_view currencyPair) const;
    std::string GetPriceFormatByProductID(std::string_view productId) const;
    void MakeProductTradeList();
    // Rebuilds the user's list from User/<login id>/UserCurrency.ini of the login manager's
    // login id (a login id that cannot be a folder name reads no file).
    void LoadUserCurrency();
    void DeleteMasterServerData();

    // --- server time and business dates ---
    void SetServerTime(const CKXDateTime& time) { m_ServerTime = time; }
    // The stored value, or the local time now while it is invalid.
    CKXDateTime GetServerTime() const;
    std::string GetServerTimeString() const;
    const std::string& GetCurrentFrontDate() const { return m_strCurrentFrontDate; }
    const std::string& GetPreviousFrontDate() const { return m_strPreviousFrontDate; }
    std::string GetBusinessDate(const CKXDateTime& unused = CKXDateTime()) const;
    CKXDateTime GetBusinessDateEx(const CKXDateTime& time) const;

    // --- start-up requests: async sends through asyncRequest (reply in onReply); otherwise
    // the request is sent and answered now. Returns the start-up result (true when sent, for
    // async). ---
    bool RequestGetCurrentFrontDate(bool async);
    bool RequestGetPreviousOrNextFrontDate(bool async);
    bool RequestGetAllProductList(bool async);
    bool RequestGetDailyBarDataList(bool async);
    bool GetInitResultGetCurrentFrontDate() const { return m_bInitCurrentFrontDate; }
    bool GetInitResultGetPreviousOrNextFrontDate() const { return m_bInitPreviousOrNextFrontDate; }
    bool GetInitResultGetAllProductList() const { return m_bInitAllProductList; }
    bool GetInitResultGetDailyBarDataList() const { return m_bInitDailyBarDataList; }

    // Reply parsers (the reply is a good one).
    void onReplyGetCurrentFrontDate(const MessagePtr& reply);
    void onReplyGetPreviousOrNextFrontDate(const MessagePtr& reply);
    void onReplyGetAllProductList(const MessagePtr& reply);
    void onReplyGetDailyBarDataList(const MessagePtr& reply);
    // The margin product master of the spreadsheet add-in broker: only a reply with
    // "marginGroupList" is read.
    void onReplyGetFxEMarginProductMasterList(const MessagePtr& reply);

    // Failure of a start-up request: a redirect goes to re-login; otherwise the retry dialog
    // (for the four start-up paths whose result is not yet set), then the request again or the
    // end of the program.
    void ShowInitRetryWnd(const std::string& path, const std::string& message,
                          const kxl::ErrorInfo& error);

    // --- data files ---
    bool LoadErrorMessage();
    bool LoadCodeInfo();
    bool LoadDDEItemInfo();
    bool LoadSoundInfo();
    // The message text of the code with "%s" filled from the arguments (never used as a printf
    // format); empty when the code is unknown.
    std::string GetErrorMessage(std::string_view code,
                                std::initializer_list<MessageArg> args = {}) const {
        return m_ErrorMessages.Format(code, args);
    }
    template <class First, class... Rest>
    std::string GetErrorMessage(std::string_view code, const First& first,
                                const Rest&... rest) const {
        return m_ErrorMessages.Format(code, {MessageArg(first), MessageArg(rest)...});
    }
    // The text of the code in the group, "-" when either is absent.
    const std::string& GetCodeToStr(std::string_view group, std::string_view code) const {
        return m_CodeInfo.GetCodeToStr(group, code);
    }
    void GetCodeList(std::string_view group, std::vector<std::string>& list) const {
        m_CodeInfo.GetCodeList(group, list);
    }
    DDEItemList* GetDDEItemInfo() { return &m_arrDDEItemInfo; }
    CSoundInfo* GetSoundInfo() { return &m_SoundInfo; }

    // --- agent callbacks ---
    void onReply(const MessagePtr& reply, const MessagePtr& request, void* user) override;
    void onTimeout(const MessagePtr& request, void* user) override;
    void onError(const MessagePtr& request, const kxl::ErrorInfo& error, void* user) override;
    void onError(kxl::VodavoZever* agent, const kxl::ErrorInfo& error) override;
    platform::WindowHandle GetOwnWindowHandle() const override { return m_Window.handle(); }

    // --- IMasterDataLookup ---
    const tagMASTER_INFO* FindCurrencyInfo(const std::string& currencyPair) const override;
    const tagMASTER_INFO* FindProductInfo(const std::string& productId) const override;
    std::string CodeToStr(const std::string& group, const std::string& code) const override;
    const MasterInfoList& UserCurrencyList() const override;
    std::string ErrorMessageText(std::string_view code) const override {
        return GetErrorMessage(code);
    }
    const DDEItemList& DDEItems() const override { return m_arrDDEItemInfo; }
    const CSoundInfo& DefaultSoundInfo() const override { return m_SoundInfo; }
    std::string PreviousFrontDate() const override { return m_strPreviousFrontDate; }

private:
    friend CMasterManager* MasterManager();
    CMasterManager();

    bool SendStartupRequest(const std::string& path, bool async, bool* initFlag);
    bool* InitFlagOf(const std::string& path);

    platform::MessageWindow m_Window;
    ProductMaster m_Products;
    CKXDateTime m_ServerTime;
    std::string m_strCurrentFrontDate;
    std::string m_strPreviousFrontDate;
    bool m_bInitCurrentFrontDate = false;
    bool m_bInitPreviousOrNextFrontDate = false;
    bool m_bInitAllProductList = false;
    bool m_bInitDailyBarDataList = false;
    CodeInfoTable m_CodeInfo;
    ErrorMessageTable m_ErrorMessages;
    DDEItemList m_arrDDEItemInfo;
    CSoundInfo m_SoundInfo;
};

// The process-wide master data manager, created on the first call.
CMasterManager* MasterManager();
// Destroys it (at the end of the process, and between tests); the next MasterManager() makes a
// new one.
void DestroyMasterManager();

#pragma GCC visibility pop
