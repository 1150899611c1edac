// The proxy tool "ConnSetting": its one window, run modally; the program ends with it. It reads
// no command line.

#include <QApplication>
#include <QIcon>

#include "CConnSettingDlg.h"
#include "platform/core/NumericLocale.h"
#include "platform/ui/FontCache.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::UseDotDecimalNumbers();
    platform::ui::RegisterFaceSubstitutions();
    application.setWindowIcon(QIcon(QStringLiteral(":/connsetting/icon128.bmp")));

    CConnSettingDlg dialog;
    dialog.runModal();
    return 0;
}
