/*
 * Makes the process's price feed on first use and never deletes it.
 */
#include "KXBizManager/kit/PriceFeed.h"
#include "KXCommonLib/CVodavoZeverWnd.h"

CPriceFeed& PriceFeed() {
    static CPriceFeed* const feed =
        new CPriceFeed([] { return CVodavoZeverWnd::GetMainFrame().priceTable; });
    return *feed;
}
