// The restart tool "VARENDA VodazarEv": no window of its own; the program ends when the tool's
// work is done. It reads no command line.

#include <QApplication>

#include "KXVodazarevApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/NumericLocale.h"
#include "platform/ui/FontCache.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::UseDotDecimalNumbers();
    platform::ui::RegisterFaceSubstitutions();

    CKXVodazarevApp app(platform::GetAppPath());
    app.InitInstance();
    return 0;
}
