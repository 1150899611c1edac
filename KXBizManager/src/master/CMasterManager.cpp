/*
 * Holds the master data shared by the application: products, code and error texts, server time and
 * front dates. A single instance is created on first use and registers itself as the source for
 * master data lookups and order checks. Start-up requests go out either synchronously, with a
 * retry prompt on failure, or asynchronously, with the answer arriving in onReply; both routes
 * feed the same reply parsers. The requests depend on each other: the current front date is needed
 * to ask for the previous one, which in turn is needed for the daily bars.
 */
#include "KXBizManager/master/CMasterManager.h"

#include "KXBizManager/checks/OrderCheckSource.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/BusinessDates.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXBizManager/startup/InitRetry.h"
#include "KXCommonLib/reply/ReplyOutcome.h"
#include "ReplyFields.h"
#include "platform/core/AppPath.h"
#include "platform/core/UiThread.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/MappedMessage.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

CMasterManager* CMasterManager::m_pMasterManager = nullptr;

namespace {

using kxbiz::detail::ForEachListRecord;
using kxbiz::detail::IsOk;

void ShowOkBox(const std::string& text) {
    platform::ui::ShowMessageBox(nullptr, text, "", platform::ui::kMessageBoxOk);
}

std::string DataFile(const char* name) {
    return platform::JoinPath(platform::GetAppPath(), "Data", name);
}

// The order input checks read error texts from the master data and the split-order setting
// from the login manager.
class ManagerOrderCheckSource final : public IOrderCheckSource {
public:
    // Reads the instance pointer directly instead of calling MasterManager(), so asking for a text
    // does not create a manager; without one the text is empty.
    std::string GetErrorMessage(std::string_view code,
                                std::initializer_list<MessageArg> args) const override {
        return CMasterManager::m_pMasterManager
                   ? CMasterManager::m_pMasterManager->GetErrorMessage(code, args)
                   : std::string();
    }
    bool IsMassOrderUse(int32_t& maxQty) const override {
        return LoginInfoManager()->IsMassOrderUse(maxQty);
    }
};

// One object for the life of the process, which lets the manager's destructor recognise its own
// registration by address.
ManagerOrderCheckSource& CheckSource() {
    static ManagerOrderCheckSource source;
    return source;
}

}  // namespace

// Loads three of the data files; a failed load shows a message box, but construction carries on.
// The DDE items are loaded later by MasterManager().
CMasterManager::CMasterManager()
    : m_Window([](platform::Message&) { return platform::MessageResult(0); }),
      m_ServerTime(0, 0, 0, 0, 0, 0) {
    LoadCodeInfo();
    LoadSoundInfo();
    LoadErrorMessage();
}

CMasterManager::~CMasterManager() {
    // Withdraws a registration only if it is still this object's, so a replacement set by someone
    // else survives.
    if (&MasterDataLookup() == this)
        SetMasterDataLookup(nullptr);
    if (&OrderCheckSource() == &CheckSource())
        SetOrderCheckSource(nullptr);
    DeleteMasterServerData();
}

// Creates the manager on first call, which must happen on the UI thread; later calls just return
// the pointer.
CMasterManager* MasterManager() {
    if (CMasterManager::m_pMasterManager == nullptr) {
        KX_CHECK_UI_THREAD();
        CMasterManager* manager = new CMasterManager();
        // Published before the remaining set-up, so anything in those steps that asks for the
        // manager gets this one instead of starting a second.
        CMasterManager::m_pMasterManager = manager;
        manager->LoadDDEItemInfo();
        manager->SetRequesterWindow(manager->m_Window.handle());
        SetMasterDataLookup(manager);
        SetOrderCheckSource(&CheckSource());
    }
    return CMasterManager::m_pMasterManager;
}

void DestroyMasterManager() {
    delete CMasterManager::m_pMasterManager;
    // Reset so that the next MasterManager() call builds a new instance rather than returning a
    // deleted one. Without an instance the delete does nothing.
    CMasterManager::m_pMasterManager = nullptr;
}

// --- products ---

tagMASTER_INFO* CMasterManager::GetCurrencyInfo(std::string_view currencyPair) const {
    return m_Products.FindCurrencyInfo(currencyPair);
}

tagMASTER_INFO* CMasterManager::GetProductInfo(std::string_view productId) const {
    return m_Products.FindProductInfo(productId);
}

namespace {
// On a null record the name is emptied but decimals keeps the caller's value, so check the return
// value before using it.
bool NameAndDecimals(const tagMASTER_INFO* info, std::string& name, int32_t& decimals) {
    if (info == nullptr) {
        name.clear();
        return false;
    }
    name = info->productName;
    decimals = info->priceDecimals;
    return true;
}
}  // namespace

bool CMasterManager::GetCurrencyInfo(std::string_view currencyPair, std::string& name,
                                     int32_t& decimals) const {
    return NameAndDecimals(GetCurrencyInfo(currencyPair), name, decimals);
}

bool CMasterManager::GetProductInfo(std::string_view productId, std::string& name,
                                    int32_t& decimals) const {
    return NameAndDecimals(GetProductInfo(productId), name, decimals);
}

tagMASTER_INFO* CMasterManager::GetCurrencyInfoByName(std::string_view productName) const {
    return m_Products.FindByName(productName);
}

std::string CMasterManager::GetPriceFormat(std::string_view currencyPair) const {
    return PriceFormatOf(GetCurrencyInfo(currencyPair));
}

std::string CMasterManager::GetPriceFormatByProductID(std::string_view productId) const {
    return PriceFormatOf(GetProductInfo(productId));
}

void CMasterManager::MakeProductTradeList() {
    m_Products.MakeProductTradeList();
}

void CMasterManager::LoadUserCurrency() {
    const std::string loginId = LoginInfoManager()->GetLoginID();
    // The login id becomes a folder name only once it is known to be one.
    const std::string path = platform::IsSafePathComponent(loginId)
                                 ? platform::JoinPath(platform::GetAppPath(), platform::kUserFolder,
                                                      loginId, "UserCurrency.ini")
                                 : std::string();
    // Called even when the login id was rejected, then with an empty path, so no file path is ever
    // built from an unsuitable id.
    m_Products.LoadUserCurrency(path);
}

void CMasterManager::DeleteMasterServerData() {
    m_Products.Clear();
}

// --- server time and business dates ---

CKXDateTime CMasterManager::GetServerTime() const {
    // Falls back to the local clock while no valid server time is held.
    return m_ServerTime.IsValid() ? m_ServerTime : CKXDateTime::Now();
}

std::string CMasterManager::GetServerTimeString() const {
    return FormatServerTime(m_ServerTime);
}

// The time argument is ignored; the date comes from the stored current front date.
std::string CMasterManager::GetBusinessDate(const CKXDateTime&) const {
    return FormatFrontDate(m_strCurrentFrontDate);
}

CKXDateTime CMasterManager::GetBusinessDateEx(const CKXDateTime& time) const {
    return FrontDateAt0000(m_strCurrentFrontDate, time);
}

// --- start-up requests ---

bool* CMasterManager::InitFlagOf(const std::string& path) {
    if (path == kPathGetCurrentFrontDate)
        return &m_bInitCurrentFrontDate;
    if (path == kPathGetPreviousOrNextFrontDate)
        return &m_bInitPreviousOrNextFrontDate;
    if (path == kPathGetAllProductList)
        return &m_bInitAllProductList;
    if (path == kPathGetDailyBarDataList)
        return &m_bInitDailyBarDataList;
    return nullptr;
}

bool CMasterManager::RequestGetCurrentFrontDate(bool async) {
    return SendStartupRequest(kPathGetCurrentFrontDate, async, &m_bInitCurrentFrontDate);
}

bool CMasterManager::RequestGetPreviousOrNextFrontDate(bool async) {
    return SendStartupRequest(kPathGetPreviousOrNextFrontDate, async,
                              &m_bInitPreviousOrNextFrontDate);
}

bool CMasterManager::RequestGetAllProductList(bool async) {
    return SendStartupRequest(kPathGetAllProductList, async, &m_bInitAllProductList);
}

bool CMasterManager::RequestGetDailyBarDataList(bool async) {
    return SendStartupRequest(kPathGetDailyBarDataList, async, &m_bInitDailyBarDataList);
}

// Sends one start-up request. With async set, true means only that it was handed over; otherwise
// the call waits, parses the reply and returns the completion flag.
bool CMasterManager::SendStartupRequest(const std::string& path, bool async, bool* initFlag) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(path);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    // Both dated requests copy their dates from members at this moment, so the reply that supplies
    // the date must have been parsed before.
    if (path == kPathGetPreviousOrNextFrontDate) {
        message->setFieldValue("frontDate", m_strCurrentFrontDate);
        message->setFieldValue("days", std::string("-1"));
    } else if (path == kPathGetDailyBarDataList) {
        message->setFieldValue("pageSize", std::string("1000"));
        message->setFieldValue("pageNo", std::string("0"));
        // The same date at both ends limits the request to one day.
        message->setFieldValue("fromYmdDate", m_strPreviousFrontDate);
        message->setFieldValue("toYmdDate", m_strPreviousFrontDate);
    }
    const MessagePtr outgoing(message.get());
    if (async) {
        asyncRequest(outgoing, this, nullptr, false);
        return true;
    }
    kxl::ErrorInfo error;
    const MessagePtr reply = request(outgoing, &error, false, false);
    if (reply) {
        std::string status, errorCode, errorText;
        GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, errorCode, errorText, "");
        if (IsOk(status)) {
            if (path == kPathGetCurrentFrontDate) {
                onReplyGetCurrentFrontDate(reply);
            } else if (path == kPathGetPreviousOrNextFrontDate) {
                onReplyGetPreviousOrNextFrontDate(reply);
            } else if (path == kPathGetAllProductList) {
                onReplyGetAllProductList(reply);
            } else {
                // Reached for the daily bars, the one path left among the four callers.
                onReplyGetDailyBarDataList(reply);
            }
            *initFlag = true;
            // Both steps work on the product table, so they have to wait until the reply has
            // filled it.
            if (path == kPathGetAllProductList) {
                MakeProductTradeList();
                LoadUserCurrency();
            }
        } else if (!status.empty()) {
            // An empty status is a re-login error: the main frame tells the user and ends the
            // session, so there is nothing to retry here.
            std::string text = ::ReplyErrorText(errorCode, errorText);
            if (path == kPathGetPreviousOrNextFrontDate)
                text = GetErrorMessage("99993");
            ShowInitRetryWnd(path, text, kxl::ErrorInfo());
        }
    } else if (error.hasError()) {
        ShowInitRetryWnd(path, error.getErrorMessage(), error);
    }
    // Reads the flag rather than a local result because a retry started from ShowInitRetryWnd sets
    // the same flag: a first attempt that fails and a second that succeeds return true here.
    return *initFlag;
}

// Asks the user whether to repeat a failed request. A yes calls SendStartupRequest again, which
// comes back here on another failure, so the two nest until the request succeeds or the user
// declines.
void CMasterManager::ShowInitRetryWnd(const std::string& path, const std::string& message,
                                      const kxl::ErrorInfo& error) {
    // A redirect error is not retried: the two front dates and the product list are marked as
    // done, and the base class handles the error.
    if (IsInitRedirectError(error)) {
        m_bInitCurrentFrontDate = m_bInitPreviousOrNextFrontDate = m_bInitAllProductList = true;
        CVodavoZeverWnd::onError(MessagePtr(), error, nullptr);
        return;
    }
    bool* flag = InitFlagOf(path);
    // Nothing to repeat for an unknown path or a step already completed.
    if (flag == nullptr || *flag)
        return;
    if (AskInitRetry(message))
        SendStartupRequest(path, false, flag);
}

// --- reply parsers ---

void CMasterManager::onReplyGetCurrentFrontDate(const MessagePtr& reply) {
    // Kept exactly as received, since it is sent back unchanged as the frontDate field of the next
    // request.
    m_strCurrentFrontDate = GetStringValue(reply, "currentFrontDate", true);
}

void CMasterManager::onReplyGetPreviousOrNextFrontDate(const MessagePtr& reply) {
    m_strPreviousFrontDate = GetStringValue(reply, "previousOrNextFrontDate", true);
}

void CMasterManager::onReplyGetAllProductList(const MessagePtr& reply) {
    if (!reply)
        return;
    std::vector<ProductListEntry> entries;
    ForEachListRecord(*reply, "allProductList", [&](const kxl::RecordData& element) {
        // The values are positional, so their order must match that of ProductListEntry.
        entries.push_back(
            {GetStringValue(element, "productId"), GetStringValue(element, "currencyPair"),
             GetStringValue(element, "productName"), GetStringValue(element, "tradeRuleTradeUnit"),
             GetStringValue(element, "tickPrice"),
             GetStringValue(element, "tradeRuleOrderMaxQuantity"),
             GetStringValue(element, "tradeRulePriceLimit"),
             GetStringValue(element, "tradeRuleCanProductTradeType")});
    });
    // Entries are gathered first and handed over in one call.
    m_Products.AddProductList(entries);
}

void CMasterManager::onReplyGetDailyBarDataList(const MessagePtr& reply) {
    if (!reply)
        return;
    ForEachListRecord(*reply, "dailyBarDataList", [&](const kxl::RecordData& element) {
        m_Products.SetSwapPoint(GetStringValue(element, "currencyPair"),
                                GetStringValue(element, "swapPoint"));
    });
}

// Sets margin amounts on products by currency pair. A reply that is null or has no marginGroupList
// is ignored.
void CMasterManager::onReplyGetFxEMarginProductMasterList(const MessagePtr& reply) {
    if (!reply || !reply->hasField("marginGroupList"))
        return;
    // The field name carries the account's margin group: for a group "A" it is
    // "requiredMarginAmount(A)". The account information must therefore be available before this
    // reply is parsed.
    const std::string requiredField =
        "requiredMarginAmount(" + LoginInfoManager()->GetAccountInfo()->marginGroupId + ")";
    ForEachListRecord(*reply, "marginProductMasterList", [&](const kxl::RecordData& element) {
        m_Products.SetMarginAmounts(GetStringValue(element, "currencyPair"),
                                    GetStringValue(element, requiredField),
                                    GetStringValue(element, "exRequiredMarginAmount"));
    });
}

// --- agent callbacks ---

void CMasterManager::onReply(const MessagePtr& reply, const MessagePtr& request, void* user) {
    std::string status, errorCode, errorText;
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, errorCode, errorText, "");
    if (!IsOk(status)) {
        if (!status.empty())
            ShowOkBox(::ReplyErrorText(errorCode, errorText));
    } else if (request) {
        const std::string& path = request->header().getMessageTypeId();
        if (path == kPathGetCurrentFrontDate) {
            onReplyGetCurrentFrontDate(reply);
            m_bInitCurrentFrontDate = true;
        } else if (path == kPathGetPreviousOrNextFrontDate) {
            onReplyGetPreviousOrNextFrontDate(reply);
            m_bInitPreviousOrNextFrontDate = true;
        } else if (path == kPathGetAllProductList) {
            onReplyGetAllProductList(reply);
            m_bInitAllProductList = true;
        } else if (path == kPathGetDailyBarDataList) {
            onReplyGetDailyBarDataList(reply);
        }
    }
    // The base class receives the reply on success and on failure alike.
    CVodavoZeverWnd::onReply(reply, request, user);
}

// Timeouts end here and are not passed to the base class.
void CMasterManager::onTimeout(const MessagePtr&, void*) {}

void CMasterManager::onError(const MessagePtr& request, const kxl::ErrorInfo& error, void* user) {
    CVodavoZeverWnd::onError(request, error, user);
}

void CMasterManager::onError(kxl::VodavoZever*, const kxl::ErrorInfo& error) {
    showError(error);
}

// --- data files ---

bool CMasterManager::LoadErrorMessage() {
    if (m_ErrorMessages.Load(DataFile("ErrorMessage.dat")))
        return true;
    // The text is written out here because the table that holds error messages is the one that
    // failed to load.
    ShowOkBox("ErrorMessage.dat ファイルオープンエラー");
    return false;
}

bool CMasterManager::LoadCodeInfo() {
    if (m_CodeInfo.Load(DataFile("CodeInfo.dat")))
        return true;
    ShowOkBox("CodeInfo.dat ファイルオープンエラー");
    return false;
}

bool CMasterManager::LoadDDEItemInfo() {
    // Emptied first, so a repeated load starts from nothing and a failed one does not keep the old
    // items.
    m_arrDDEItemInfo.clear();
    // The leading :: selects the free function; without it the name would resolve to this member.
    if (::LoadDDEItemInfo(DataFile("DDEItemInfo.dat"), m_arrDDEItemInfo))
        return true;
    ShowOkBox("DDEItemInfo.dat ファイルオープンエラー");
    return false;
}

// Reports success in every case, as the defaults are built from the application path and no
// failure is signalled.
bool CMasterManager::LoadSoundInfo() {
    m_SoundInfo = LoadDefaultSoundInfo(platform::GetAppPath());
    return true;
}

// --- IMasterDataLookup ---

const tagMASTER_INFO* CMasterManager::FindCurrencyInfo(const std::string& currencyPair) const {
    // Serves the lookup interface from the same product table as GetCurrencyInfo, but hands the
    // record out as const.
    return GetCurrencyInfo(currencyPair);
}

const tagMASTER_INFO* CMasterManager::FindProductInfo(const std::string& productId) const {
    return GetProductInfo(productId);
}

std::string CMasterManager::CodeToStr(const std::string& group, const std::string& code) const {
    return GetCodeToStr(group, code);
}

const MasterInfoList& CMasterManager::UserCurrencyList() const {
    // Returns a reference to the product table's own list, so a caller that needs a stable
    // snapshot must copy it.
    return m_Products.UserCurrencyInfo();
}
