// The program's entry point: the Qt application, the message pump and the start-up.

#include <QApplication>
#include <string>
#include <vector>

#include "KXCommonLib/CVodavoZeverWnd.h"
#include "app/KXMainApp.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/FontCache.h"
#include "varenda-tradeagent/CKXMsgDlg.h"

int main(int argc, char** argv) {
    // The start-up guard looks at the command line as it was given, before Qt takes its options.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    QApplication application(argc, argv);
    platform::ui::RegisterFaceSubstitutions();
    platform::QtMessagePump pump;
    CVodavoZeverWnd::SetErrorAlertFactory(kxl::makeMsgDlgAlertFactory());

    CKXMainApp app(arguments);
    int exitCode = 0;
    if (app.InitInstance())
        exitCode = application.exec();
    const int released = app.ExitInstance();
    return exitCode != 0 ? exitCode : released;
}
