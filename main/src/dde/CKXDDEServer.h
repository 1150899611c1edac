#pragma once
// The rate server of the program: other programs of the user (a spreadsheet's link formulas,
// the command-line client kxdde) read live rates from it by service "VarendaDDESvr", topic
// "Rate" and items "<pair>.<item>" (for example "USD/JPY.bidPrice").
//
// Items: one per product of the user's list (but "CNY/JPY", "KRW/JPY" and "INR/JPY") and per
// DDE item definition (Data/DDEItemInfo.dat), built on the first connection or when the rate
// sheet asks. Values are texts as the gateway sends them, at most 255 bytes; an item has the
// empty text until its first value arrives.
//
// - The first conversation (conversations going from none to one) loads every latest price
//   with one "price/GetLatestPrice" and subscribes the prices of the user's pairs; the last
//   conversation's end unsubscribes them. One such request is in flight at a time: a load while
//   one is outstanding (clients that connect, read and leave one after another) renews the pair
//   list and lets the outstanding reply serve it, so polling clients queue no requests on the
//   paced price path ahead of the screens' own.
// - "price" and "tradeprice" notices, as the price feed decodes them (KXBizManager/kit/
//   PriceFeed.h: the server takes the ticks of every pair from the feed, not from the agent),
//   update the values (a trade price only when its last price and volume are non-zero) and
//   advise the clients of each changed item; an unchanged value advises nobody.
// - Requests and advises of unknown items, of another topic or (advise) another format than
//   text are refused; execute is never processed; poke stores nothing and re-advises the item.
//
// One instance per process; UI thread only (socket events, replies and notices all arrive
// there).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KXBizManager/kit/PriceFeed.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "platform/core/TextMap.h"
#include "platform/dde/DdeServer.h"

class CKXDDEServer : public CVodavoZeverWnd, public platform::dde::DdeServerHandler {
public:
    static constexpr const char* kService = "VarendaDDESvr";
    static constexpr const char* kTopic = "Rate";
    // The reply field whose item carries the product master's previous-day swap point.
    static constexpr const char* kSwapPointField = "ZenjitsuSwapPointKIN";
    // The longest value text kept.
    static constexpr std::size_t kMaxValueLength = 255;

    CKXDDEServer();
    // Stops the server; subscriptions still held are released.
    ~CKXDDEServer() override;

    // Registers the service. False (and nothing listens) when another server of the process
    // runs or the socket cannot be made; the failure is kept in GetLastError().
    bool Start();
    void Stop();
    bool IsRegistered() const { return m_bRegistered; }
    const std::string& GetLastError() const { return m_strLastError; }
    // The running instance of the process, or null.
    static CKXDDEServer* Instance();

    // --- the item table ---
    void BuildItems();
    bool IsItemsBuilt() const { return m_bItemsBuilt; }
    // The user's product list changed: when the table is built it is built again and the
    // prices are loaded again.
    void OnCurrencyListChange();
    bool HasItem(std::string_view item) const;
    // The item's value; empty for an unknown item.
    std::string GetValue(std::string_view item) const;
    std::size_t GetItemCount() const { return m_values.size(); }

    // --- prices ---
    // Unsubscribes what the server subscribed, subscribes the user's pairs and requests every
    // latest price, unless that request is already in flight: its reply then loads the values
    // and subscribes the pairs.
    void PriceLoad();
    // A latest-price request has been sent and has had no outcome yet.
    bool IsPriceRequestInFlight() const { return m_bPriceRequestInFlight; }
    // Unsubscribes every subscribed pair and empties the list (the last disconnect, shutdown).
    void UnsubscribeAll();
    const std::vector<std::string>& GetSubscribedPairs() const { return m_subscribedPairs; }
    // How many price loads ran since the server was made.
    int GetPriceLoadCount() const { return m_nPriceLoads; }

    // The advise frames a price or trade-price notice would send (one per item whose value it
    // changes), without storing anything: what fan-out writes to each advising client.
    std::string AdviseBytesForNotice(const kxl::VodavoZeverMessage& notice) const;

    std::size_t GetConversationCount() const { return m_conversations.size(); }
    platform::dde::DdeServer& Server() { return m_server; }

    // --- client agent ---
    void onReply(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply,
                 const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onTimeout(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request, void* user) override;
    void onCanceled(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                    void* user) override;
    void onError(const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& request,
                 const kxl::ErrorInfo& error, void* user) override;

    // --- hooks ---
    // Called once after the service was registered.
    virtual bool OnRegistered() { return true; }
    // Data poked into an item; true acknowledges it (nothing is stored).
    virtual bool OnPoke(uint16_t format, std::string_view topic, std::string_view item,
                        std::string_view data);
    // Diagnostic lines ("Connect to %s", "Request %s|%s", ...), made only while TraceEnabled()
    // (never by default, so the advise path builds no text).
    virtual bool TraceEnabled() const { return false; }
    virtual void Trace(const std::string& text);

    // --- server handler ---
    bool onConnect(std::string_view topic, std::string_view service) override;
    void onConnectConfirm(platform::dde::ConversationId id, std::string_view topic) override;
    void onDisconnect(platform::dde::ConversationId id) override;
    bool onAdviseStart(platform::dde::ConversationId id, uint16_t format, std::string_view topic,
                       std::string_view item) override;
    std::optional<std::string> onValue(ValueFor why, platform::dde::ConversationId id,
                                       uint16_t format, std::string_view topic,
                                       std::string_view item) override;
    platform::dde::DdeStatus onPoke(platform::dde::ConversationId id, uint16_t format,
                                    std::string_view topic, std::string_view item,
                                    std::string_view data) override;
    platform::dde::DdeStatus onExecute(platform::dde::ConversationId id, std::string_view topic,
                                       std::string_view command) override;

private:
    // One DDE item definition as the server uses it.
    struct ItemDef {
        std::string itemName;    // the item suffix, also the notice field of the value
        std::string replyField;  // the latest-price reply field; empty for none
    };
    void DropItems();
    std::vector<ItemDef> ItemDefinitions() const;
    // Calls visit(item name, new value, stored value) for each item of the notice whose value
    // would change.
    template <class Visit>
    void ForEachChange(const PriceTick& tick, Visit&& visit) const;
    void OnPriceTick(const PriceTick& tick);

    platform::dde::DdeServer m_server;
    bool m_bRegistered = false;
    std::string m_strLastError;
    bool m_bItemsBuilt = false;
    // An item of a pair: its name and value as m_values keeps them (its nodes stay where they
    // are until the items are dropped), so a notice's items are found without hashing names.
    struct PairItem {
        const std::string* name;
        std::string* value;
    };
    // Pair -> its items, in definition order (the item table).
    platform::TextMap<std::vector<PairItem>> m_pairItems;
    std::vector<std::string> m_pairs;  // the table's pairs in list order
    std::vector<ItemDef> m_defs;       // the definitions the table was built from
    platform::TextMap<std::string> m_values;
    std::vector<std::string> m_changed;  // OnPriceTick's: the items a notice changed
    std::vector<platform::dde::ConversationId> m_conversations;
    std::vector<std::string> m_subscribedPairs;
    int m_nPriceLoads = 0;
    bool m_bPriceRequestInFlight = false;
    PriceSubscription m_priceTicks;
};

// True for the pairs the rate server and the rate sheet leave out.
bool IsDdeExcludedPair(std::string_view pair);
