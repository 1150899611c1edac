/*
 * Serves the prices of the user's currency pairs over DDE, as texts named by pair and item. The
 * first accepted connect builds the item table, and the first confirmed conversation requests the
 * latest prices; the reply fills the table and subscribes the pairs. From then on each price tick
 * stores the texts that changed and advises them to the clients. Replies, ticks and client
 * requests all meet in m_values, while m_pairItems holds pointers into it for the tick path, so
 * the two are built and dropped together. When the last conversation ends the subscriptions go,
 * but the table stays.
 */
#include "dde/CKXDDEServer.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/bridge/LatestPriceCover.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "platform/core/Text.h"
#include "platform/dde/DdeProtocol.h"
#include "tradeagent-api/ListData.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace {

// The server that Start registered; not owned, and null while none is registered.
CKXDDEServer* g_instance = nullptr;

// Joins the names with a dot: pair "USD/JPY" and item "X" give "USD/JPY.X". BuildItems and onReply
// must form the key the same way, or a reply would find no entry.
std::string ItemName(std::string_view pair, std::string_view item) {
    std::string name;
    name.reserve(pair.size() + 1 + item.size());
    name.append(pair).push_back('.');
    name.append(item);
    return name;
}

// The text cut to the value limit without splitting a character.
// The text cut at the value limit on a character boundary.
std::string_view LimitedValue(std::string_view text) {
    if (text.size() <= CKXDDEServer::kMaxValueLength) {
        return text;
    }
    std::size_t end = CKXDDEServer::kMaxValueLength;
    // text[end] is the first byte to be dropped. If it is a UTF-8 continuation byte (10xxxxxx),
    // its character began earlier, so the cut moves back to the lead byte. A three-byte character
    // starting one byte before the limit is thus dropped whole.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

std::string LimitValue(std::string_view text) {
    return std::string(LimitedValue(text));
}

}  // namespace

// Applied alike to the table, the subscriptions and the reply, so an excluded pair appears in none
// of them.
bool IsDdeExcludedPair(std::string_view pair) {
    return pair == "CNY/JPY" || pair == "KRW/JPY" || pair == "INR/JPY";
}

// The feed subscription covers all pairs and lasts as long as the object. A tick that comes before
// the table is built finds no entry in m_pairItems and changes nothing.
CKXDDEServer::CKXDDEServer()
    : m_priceTicks(PriceFeed().Subscribe(std::string(CPriceFeed::kAllPairs), PriceTopics::Both,
                                         [this](const PriceTick& tick) { OnPriceTick(tick); })) {}

// Stop itself neither unsubscribes nor cancels a pending price request, so both are done here; the
// request names this object as its reply handler.
CKXDDEServer::~CKXDDEServer() {
    Stop();
    UnsubscribeAll();
    cancelAsyncRequestsByHandler(this);
}

CKXDDEServer* CKXDDEServer::Instance() {
    return g_instance;
}

// Calling it again once registered succeeds without effect. A failure leaves its text in
// m_strLastError and the object unregistered, so the call can be repeated.
bool CKXDDEServer::Start() {
    if (m_bRegistered) {
        return true;
    }
    if (g_instance != nullptr && g_instance != this) {
        m_strLastError = "another rate server runs in this process";
        return false;
    }
    platform::IpcError error;
    if (!m_server.start(kService, this, &error)) {
        m_strLastError = error.text;
        return false;
    }
    g_instance = this;
    m_bRegistered = true;
    // Called last, so the hook already sees Instance() and the registered flag set.
    OnRegistered();
    return true;
}

void CKXDDEServer::Stop() {
    // The server stops before the table it answers from is cleared. The destructor calls Stop too,
    // so it must bear being run twice.
    m_server.stop();
    m_conversations.clear();
    DropItems();
    m_bRegistered = false;
    // A server that never got registered must not clear the entry of the one that is running.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

// --- the item table ---

std::vector<CKXDDEServer::ItemDef> CKXDDEServer::ItemDefinitions() const {
    std::vector<ItemDef> defs;
    for (const auto& info : *MasterManager()->GetDDEItemInfo()) {
        if (!info) {
            continue;
        }
        ItemDef def;
        def.itemName = info->ddeItemName;
        // The key "0" marks an item without a field in the price reply. It still gets its place in
        // the table, but only ticks can fill it.
        def.replyField = info->priceKey == "0" ? std::string() : info->priceKey;
        defs.push_back(std::move(def));
    }
    return defs;
}

void CKXDDEServer::DropItems() {
    m_pairItems.clear();
    m_pairs.clear();
    m_values.clear();
    m_defs.clear();
    m_bItemsBuilt = false;
}

// Makes one entry for each served pair and item definition: two pairs and three definitions give
// six. The texts start empty, so the callers that need prices must load them afterwards.
void CKXDDEServer::BuildItems() {
    DropItems();
    std::vector<const tagMASTER_INFO*> served;
    for (const tagMASTER_INFO* product : MasterDataLookup().UserCurrencyList()) {
        if (product != nullptr && !IsDdeExcludedPair(product->currencyPair)) {
            served.push_back(product);
        }
    }
    // The table stays marked as not built, so the next connect tries again.
    if (served.empty()) {
        return;
    }
    m_defs = ItemDefinitions();
    for (const tagMASTER_INFO* product : served) {
        const std::string& pair = product->currencyPair;
        auto [it, fresh] = m_pairItems.try_emplace(pair);
        if (!fresh) {
            continue;  // a pair listed twice has one set of items
        }
        m_pairs.push_back(pair);
        for (const ItemDef& def : m_defs) {
            // PairItem keeps the addresses of the name and the text, so the entries of m_values
            // must stay in place until DropItems.
            auto& [name, value] = *m_values.try_emplace(ItemName(pair, def.itemName)).first;
            // Added in the order of m_defs: ForEachChange relies on position i here belonging to
            // definition i.
            it->second.push_back({&name, &value});
        }
    }
    m_bItemsBuilt = true;
}

void CKXDDEServer::OnCurrencyListChange() {
    // Before the first connect there is nothing to renew; that connect reads the list as it then
    // stands.
    if (!m_bItemsBuilt) {
        return;
    }
    BuildItems();
    PriceLoad();
}

bool CKXDDEServer::HasItem(std::string_view item) const {
    return m_values.find(item) != m_values.end();
}

// An unknown item and a known one without a price both give an empty text; HasItem tells them
// apart.
std::string CKXDDEServer::GetValue(std::string_view item) const {
    const auto it = m_values.find(item);
    return it == m_values.end() ? std::string() : it->second;
}

// --- prices ---

void CKXDDEServer::UnsubscribeAll() {
    for (const std::string& pair : m_subscribedPairs) {
        unsubscribe("*", pair);
    }
    m_subscribedPairs.clear();
}

// Renews the list of wanted pairs and asks for their latest prices. The pairs are only noted in
// m_subscribedPairs here; onReply subscribes them after it has stored the values.
void CKXDDEServer::PriceLoad() {
    ++m_nPriceLoads;
    UnsubscribeAll();
    for (const tagMASTER_INFO* product : MasterDataLookup().UserCurrencyList()) {
        if (product != nullptr && !IsDdeExcludedPair(product->currencyPair)) {
            m_subscribedPairs.push_back(product->currencyPair);
        }
    }
    if (m_bPriceRequestInFlight) {
        return;  // its reply loads the values and subscribes the list just made
    }
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage> message = MakeGetLatestPriceRequest("");
    // Set first: an outcome may arrive before asyncRequest returns.
    m_bPriceRequestInFlight = true;
    // A request that was not sent brings no outcome to clear the flag, and with the flag left set
    // no later load would send one.
    if (!asyncRequest(message, this, nullptr, false)) {
        m_bPriceRequestInFlight = false;
    }
}

namespace {

bool IsLatestPriceRequest(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request) {
    return request && request->header().getMessageTypeId() == kLatestPricePath;
}

}  // namespace

// Timeout, cancel and error each clear the in-flight flag before the base class handles the
// outcome; otherwise PriceLoad would go on waiting for a reply that never comes. Other requests
// leave the flag alone.
void CKXDDEServer::onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                             void* user) {
    if (IsLatestPriceRequest(request)) {
        m_bPriceRequestInFlight = false;
    }
    CVodavoZeverWnd::onTimeout(request, user);
}

void CKXDDEServer::onCanceled(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                              void* user) {
    if (IsLatestPriceRequest(request)) {
        m_bPriceRequestInFlight = false;
    }
    CVodavoZeverWnd::onCanceled(request, user);
}

void CKXDDEServer::onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                           const kxl::ErrorInfo& error, void* user) {
    if (IsLatestPriceRequest(request)) {
        m_bPriceRequestInFlight = false;
    }
    CVodavoZeverWnd::onError(request, error, user);
}

// Stores the reply's prices first, then subscribes the pairs, then advises. Elements that are not
// records, unknown products and excluded pairs are skipped without ending the loop.
void CKXDDEServer::onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                           const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void*) {
    if (!IsLatestPriceRequest(request)) {
        return;
    }
    m_bPriceRequestInFlight = false;
    std::string status, code, text;
    GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, text, "");
    if (status == kxl::VarendaVuzadiFxConstants::RESPONSE_STATUS_OK && reply) {
        const kxl::RefCountedPtr<kxl::FieldValue> list = reply->getFieldValue("priceList");
        if (list && list->getFieldType() == kxl::FIELD_LIST) {
            const kxl::ListData& elements = list->asList();
            for (int32_t i = 0; i < elements.getCount(); ++i) {
                const kxl::RefCountedPtr<kxl::FieldValue> element = elements.getElement(i);
                if (!element || element->getFieldType() != kxl::FIELD_RECORD) {
                    continue;
                }
                const kxl::RecordData& record = element->asRecord();
                const tagMASTER_INFO* product =
                    MasterDataLookup().FindProductInfo(GetStringValue(record, "productId"));
                if (product == nullptr || IsDdeExcludedPair(product->currencyPair)) {
                    continue;
                }
                for (const ItemDef& def : m_defs) {
                    if (def.replyField.empty()) {
                        continue;
                    }
                    const auto it = m_values.find(ItemName(product->currencyPair, def.itemName));
                    // The reply may name a product whose pair is not in the user's table.
                    if (it == m_values.end()) {
                        continue;
                    }
                    // The swap point comes from the master's product data and not from the reply;
                    // a missing one is shown as "-".
                    if (def.replyField == kSwapPointField) {
                        it->second = product->swapPoint.empty() ? std::string("-")
                                                                : LimitValue(product->swapPoint);
                    } else {
                        it->second = LimitValue(GetStringValue(record, def.replyField, true));
                    }
                }
            }
        }
        // If the last client left while the request was under way, UnsubscribeAll has emptied this
        // list and nothing is subscribed.
        for (const std::string& pair : m_subscribedPairs) {
            subscribe("*", pair);
        }
    }
    // Every advising client gets the values, even after an error reply.
    m_server.postAdvise(kTopic, std::string_view());
}

// Calls visit for each item of the tick's pair whose text differs from the stored one, and stores
// nothing itself. Though the method is const, visit gets the stored text as changeable, because
// PairItem only points to it.
template <class Visit>
void CKXDDEServer::ForEachChange(const PriceTick& tick, Visit&& visit) const {
    // A trade without a price or a volume is not one.
    if (tick.topic == PriceTopic::Trade && (!tick.last.IsNonZero() || tick.volume.value == 0)) {
        return;
    }
    const auto items = m_pairItems.find(tick.pair);
    if (items == m_pairItems.end()) {
        return;
    }
    for (std::size_t i = 0; i < m_defs.size() && i < items->second.size(); ++i) {
        // The items show the notice's texts as they come.
        const TickField* field = tick.Field(m_defs[i].itemName);
        if (field == nullptr || !field->present) {
            continue;
        }
        const std::string_view value = TrimBlanks(field->raw);
        // A blank field leaves the last known text standing.
        if (value.empty()) {
            continue;
        }
        const PairItem& item = items->second[i];
        const std::string_view limited = LimitedValue(value);
        // Compared after the cut, since the stored text is cut too; an overlong value would
        // otherwise count as changed on every tick.
        if (limited != *item.value) {
            visit(*item.name, limited, *item.value);
        }
    }
}

void CKXDDEServer::OnPriceTick(const PriceTick& tick) {
    // The list keeps its texts' memory from notice to notice.
    std::size_t count = 0;
    // onValue answers from m_values, so the new texts are stored before the advise is posted.
    // m_changed never shrinks and count marks its valid part: after a tick with five changes, one
    // with two overwrites the first two names and the span leaves out the other three.
    ForEachChange(tick, [&](const std::string& name, std::string_view value, std::string& stored) {
        stored.assign(value);
        if (count == m_changed.size()) {
            m_changed.emplace_back();
        }
        m_changed[count++].assign(name);
    });
    if (count != 0) {
        m_server.postAdvise(kTopic, std::span<const std::string>(m_changed.data(), count));
    }
}

// Gives the advise frames for the changes OnPriceTick would make, without storing them, so a
// repeated call gives the same bytes. Once the tick has been stored, its values no longer differ
// and the result is empty.
std::string CKXDDEServer::AdviseBytesForNotice(const kxl::VodavoZeverMessage& notice) const {
    std::string bytes;
    const std::optional<PriceTick> tick = DecodePriceNotice(notice);
    if (!tick) {
        return bytes;
    }
    ForEachChange(*tick, [&](const std::string& name, std::string_view value, const std::string&) {
        platform::dde::AppendDdeAdviseFrame(bytes, kTopic, name, value);
    });
    return bytes;
}

// --- hooks ---

bool CKXDDEServer::OnPoke(uint16_t, std::string_view, std::string_view, std::string_view) {
    // By default a poke is accepted and its data ignored.
    return true;
}

void CKXDDEServer::Trace(const std::string&) {}

// --- server handler ---

bool CKXDDEServer::onConnect(std::string_view topic, std::string_view service) {
    if (topic != kTopic || service != kService) {
        return false;
    }
    // Tested before the call so that the trace text is not put together for nothing.
    if (TraceEnabled()) {
        Trace("Connect to " + std::string(topic));
    }
    // Built here so that the items exist before the client asks for one.
    if (!m_bItemsBuilt) {
        BuildItems();
    }
    return true;
}

void CKXDDEServer::onConnectConfirm(platform::dde::ConversationId id, std::string_view topic) {
    if (topic != kTopic ||
        std::find(m_conversations.begin(), m_conversations.end(), id) != m_conversations.end()) {
        return;
    }
    m_conversations.push_back(id);
    // Only the first conversation loads prices; later ones share the values the ticks keep
    // current.
    if (m_conversations.size() == 1) {
        PriceLoad();
    }
}

void CKXDDEServer::onDisconnect(platform::dde::ConversationId id) {
    if (TraceEnabled()) {
        Trace("Disconnect");
    }
    m_conversations.erase(std::remove(m_conversations.begin(), m_conversations.end(), id),
                          m_conversations.end());
    if (m_conversations.empty()) {
        UnsubscribeAll();
    }
}

bool CKXDDEServer::onAdviseStart(platform::dde::ConversationId, uint16_t format,
                                 std::string_view topic, std::string_view item) {
    return format == platform::dde::kFormatText && topic == kTopic && HasItem(item);
}

std::optional<std::string> CKXDDEServer::onValue(ValueFor why, platform::dde::ConversationId,
                                                 uint16_t format, std::string_view topic,
                                                 std::string_view item) {
    // An advise is answered in text format only, while a plain request is answered whatever format
    // it names.
    if (topic != kTopic || (why == ValueFor::Advise && format != platform::dde::kFormatText)) {
        return std::nullopt;
    }
    if (TraceEnabled()) {
        Trace((why == ValueFor::Advise ? "ADVREQ " : "Request ") + std::string(topic) + "|" +
              std::string(item));
    }
    const auto it = m_values.find(item);
    // No value means the item is unknown; a known item still without a price is answered with an
    // empty text.
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

// The poked data goes to the hook alone. After an accepted poke the clients are advised of the
// item's stored value, which this method does not change.
platform::dde::DdeStatus CKXDDEServer::onPoke(platform::dde::ConversationId, uint16_t format,
                                              std::string_view topic, std::string_view item,
                                              std::string_view data) {
    if (!OnPoke(format, topic, item, data)) {
        if (TraceEnabled()) {
            Trace("Poke " + std::string(topic) + "|" + std::string(item) + " failed");
        }
        return platform::dde::DdeStatus::NotProcessed;
    }
    if (HasItem(item)) {
        m_server.postAdvise(topic, item);
    }
    return platform::dde::DdeStatus::Ack;
}

platform::dde::DdeStatus CKXDDEServer::onExecute(platform::dde::ConversationId, std::string_view,
                                                 std::string_view) {
    if (TraceEnabled()) {
        Trace("Exec");
    }
    return platform::dde::DdeStatus::NotProcessed;
}
