/*
 * Maps between expiry codes and button positions; a preset code goes through its master text, so
 * only an exact caption match selects a button.
 */
#include "OrderPresets.h"

#include "KXBizManager/master/CMasterManager.h"

int32_t PresetExpiryButtonIndex(const std::string& presetCode) {
    if (presetCode.empty())
        return -1;
    const std::string& text = MasterManager()->GetCodeToStr("有効期限", presetCode);
    for (int32_t i = 0; i < 4; ++i) {
        if (text == kExpiryCaptions[i])
            return i;
    }
    return -1;
}

std::string ExpiryCodeOfIndex(int32_t index) {
    return index >= 0 && index < 4 ? std::to_string(index) : std::string();
}
