/*
 * Builds the request for a dialog screen: both texts are cut to their byte limits in code page
 * 932, and the reference widget and point are kept only for the two modes that place by them.
 */
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "platform/core/Text.h"

KXOpenDialogInfo KXOpenDialogInfo::Make(platform::WindowHandle opener, std::string_view screenNo,
                                        std::string_view parameter, int32_t mode,
                                        QWidget* reference, int32_t x, int32_t y) {
    KXOpenDialogInfo info;
    info.opener = opener;
    info.screenNo = std::string(platform::TruncateToCp932Bytes(screenNo, kMaxScreenNoBytes));
    info.mode = mode;
    if (mode == kDialogNextToReference || mode == kDialogPopup) {
        info.reference = reference;
        info.x = x;
        info.y = y;
    }
    info.parameter = std::string(platform::TruncateToCp932Bytes(parameter, kMaxParameterBytes));
    return info;
}
