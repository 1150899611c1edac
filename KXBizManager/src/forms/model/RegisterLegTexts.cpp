/*
 * Turns one leg of a registered order into display texts. The leg number picks a set of pointers
 * to that leg's fields, and one shared block then translates codes through the master data and
 * formats prices and expiry, so the three legs cannot drift apart in how they are shown.
 */
#include "KXBizManager/forms/RegisterLegTexts.h"

#include "KXBizManager/checks/OrderDisplayFormat.h"
#include "KXBizManager/master/MasterDataLookup.h"

RegisterLegTexts RegisterLegTextsOf(const CLinkRegisterOrderInfo& block, int leg,
                                    const std::string& priceFormat) {
    struct Fields {
        const std::string *condition, *side, *trigger, *price, *quantity, *expiryType, *expiryDate,
            *expiryTime, *newSettle;
    };
    // The pointers refer into block and are used only during this call; their order in each case
    // must match the member order of Fields.
    Fields f{};
    switch (leg) {
        case 0:
            // The first leg takes its new-or-settle code from isCloseOrder, the other two from
            // their legOption fields.
            f = {&block.orderType,     &block.buySellType,  &block.triggerPrice,
                 &block.orderPrice,    &block.orderQty,     &block.expirationType,
                 &block.expirationYmd, &block.expirationHm, &block.isCloseOrder};
            break;
        case 1:
            f = {&block.orderType2,     &block.buySellType2,  &block.triggerPrice2,
                 &block.orderPrice2,    &block.orderQty2,     &block.expirationType2,
                 &block.expirationYmd2, &block.expirationHm2, &block.legOption2};
            break;
        case 2:
            f = {&block.orderType3,     &block.buySellType3,  &block.triggerPrice3,
                 &block.orderPrice3,    &block.orderQty3,     &block.expirationType3,
                 &block.expirationYmd3, &block.expirationHm3, &block.legOption3};
            break;
        default:
            // A leg other than 0, 1 or 2 gives empty-handed default texts, before any pointer is
            // read.
            return {};
    }
    const IMasterDataLookup& master = MasterDataLookup();
    RegisterLegTexts texts;
    texts.side = master.CodeToStr("売買", *f.side);
    // The colour follows the translated text, not the code; a side that is neither buy nor sell
    // gets -1.
    texts.sideColor = texts.side == "買" ? kBuySideColor : texts.side == "売" ? kSellSideColor : -1;
    texts.newSettle = master.CodeToStr("新規決済", *f.newSettle);
    texts.condition = master.CodeToStr("執行条件", *f.condition);
    texts.trigger = toViewPrice(priceFormat, *f.trigger, false);
    texts.price = toViewPrice(priceFormat, *f.price, false);
    texts.quantity = *f.quantity + "枚";
    texts.expiry = toViewYuukokigen(*f.expiryType, *f.expiryDate, *f.expiryTime);
    return texts;
}
