// The launcher's entry point: the start-up window, run modally; the program ends with it. The
// launcher reads no command line.

#include <QApplication>

#include "KXDodivIdDlg.h"
#include "platform/core/AppPath.h"
#include "platform/core/NumericLocale.h"
#include "platform/ui/FontCache.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::UseDotDecimalNumbers();
    platform::ui::RegisterFaceSubstitutions();

    CKXDodivIdDlg dialog(platform::GetAppPath());
    dialog.exec();
    return 0;
}
