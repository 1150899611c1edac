#pragma once
// Checks on currency pairs against the master data (MasterDataLookup.h): is a pair tradable,
// is it shown in the user's list, which pair a screen starts with; and the choice of the product
// an order screen opens with (OrderProductInitializer). User-interface thread only.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>

#include "KXBizManager/master/MasterInfo.h"

class CKXFormView;
class QComboBox;

#pragma GCC visibility push(default)

// ComboProductType of InitCodeCombo: which product list fills the box.
enum ComboProductType : int32_t {
    kComboAllProducts = 0,
    kComboTradeProducts = 1,
    kComboUserProducts = 2
};

class CurrencyPairUtil {
public:
    static const std::string HIDE_FLAG;  // "01": showFlag of a hidden product
    static const std::string SHOW_FLAG;  // "02": showFlag of a shown product
    static const std::string TRADABLE;   // "1": tradeRuleCanProductTradeType of a tradable one

    // True for an empty text and for "-".
    static bool IsNullOrEmpty(const std::string& text);
    // False for an empty text or a pair without master record; else whether the record is
    // tradable.
    static bool IsTradeProduct(const std::string& currencyPair);
    // IsTradeProduct, and the record is shown in the user's list.
    static bool IsShowTradeProduct(const std::string& currencyPair);
    // The pair of the first record of the user's list; empty when that list is empty.
    static std::string GetDefaultCurrencyPair();
    // The number of records of the list (null entries skipped) whose showFlag is the flag.
    static int GetCount(const MasterInfoList& list, const std::string& flag);
    static int ShowCount(const MasterInfoList& list) { return GetCount(list, SHOW_FLAG); }
    static int HideCount(const MasterInfoList& list) { return GetCount(list, HIDE_FLAG); }

    // --- product combo boxes (defined in the GUI library, OrderFormHelpers.h). An entry's data
    // (Qt::UserRole) is its currency pair; a first item added here has none.

    // Makes combo the view's currency combo (when view is given), empties it, adds firstItem
    // when addFirstItem, then every pair of the list the type chooses (all: 0, user's: 2, any
    // other: tradable), in list order. The flag is not used.
    static void InitCodeCombo(CKXFormView* view, QComboBox* combo, bool unused, bool addFirstItem,
                              int32_t productType, const std::string& firstItem);
    // Selects the first entry whose pair is tradable and returns it; empty (and the selection
    // unchanged) when none is or the box is null.
    static std::string SelDefaultTradableCodeCombo(QComboBox* combo);
    // The same as the free SelCodeCombo.
    static int32_t SelCodeCombo(QComboBox* combo, const std::string& currencyPair);
};

// The product an order screen opens with, chosen from up to three sources.
class OrderProductInitializer {
public:
    void SetFromLayout(const std::string& product) { fromLayout = product; }
    void SetFromOrderSetting(const std::string& product) { fromOrderSetting = product; }
    void SetFromExternalCall(const std::string& product) { fromExternalCall = product; }
    bool HasExternalCall() const { return !fromExternalCall.empty(); }

    // The first of: fromExternalCall when it is tradable; fromOrderSetting, then fromLayout,
    // when tradable and shown in the user's list; the first pair of the user's list; empty.
    std::string GetProduct() const;

    std::string fromLayout;        // the product of the screen layout
    std::string fromOrderSetting;  // the product of the user's order setting
    std::string fromExternalCall;  // a product handed over by another screen or program
};

#pragma GCC visibility pop
