/*
 * Gives a dialog button the shared images, borderless style and hot text color.
 */
#include "KXCommonLib/kit/DialogButtonLook.h"

void ApplyDialogButtonLook(CKXButton& button) {
    button.SetImageFile(kDialogButtonImage, kDialogButtonHotImage, -1, -1);
    button.SetFlatStyle(CKXButton::kNoBorder);
    button.SetTextHotColorIndex(kDialogButtonHotTextColor, -1);
}
