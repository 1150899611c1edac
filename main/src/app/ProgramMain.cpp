#include "app/ProgramMain.h"

#include <QApplication>
#include <optional>
#include <string>
#include <vector>

#include "KXBizManager/addin/CCommManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "app/AddinProcessStart.h"
#include "app/KXMainApp.h"
#include "frame/MainFrame.h"
#include "login/CLoginDlg.h"
#include "platform/core/NumericLocale.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FontCache.h"
#include "startup/CInitProgressDialog.h"
#include "startup/StartupLoad.h"
#include "varenda-tradeagent/CKXMsgDlg.h"

int RunQuorvexZentiq(int argc, char** argv) {
    // The start-up guard looks at the command line as it was given, before Qt takes its options.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    QApplication application(argc, argv);
    // The application took the locale of the environment: prices are read and written with a dot.
    platform::UseDotDecimalNumbers();
    platform::ui::RegisterFaceSubstitutions();
    platform::QtMessagePump pump;
    CVodavoZeverWnd::SetErrorAlertFactory(kxl::makeMsgDlgAlertFactory());

    InitProgress progress;
    CKXMainApp app(arguments);
    app.runLogin = [](CMainFrame& frame) -> std::optional<LoginOutcome> {
        CLoginDlg login(&frame);
        if (login.DoModal() != platform::ui::kIdOkButton)
            return std::nullopt;
        return LoginOutcome{login.GetLoginId(), login.GetPassword(), login.GetResponseDateTime()};
    };
    app.prepareStartupLoad = [&progress](CMainFrame& frame) {
        frame.runInitProgress = [&progress, &frame] { progress.Run(&frame); };
        frame.closeInitProgress = [&progress] { progress.Close(); };
        frame.isStartupProgress = [&progress](const QDialog* dialog) {
            return dialog == progress.Current();
        };
        frame.startupLoad = [&frame] {
            StartupFrame steps;
            steps.window = frame.handle();
            steps.hideAtPlacement = [&frame] { frame.HideAtNormalPlacement(); };
            steps.postStartupSetup = [&frame] { frame.OnPostStartupSetup(); };
            steps.startBusinessDateTimer = [&frame] { frame.StartBusinessDateTimer(); };
            // The user's last arrangement places and shows the frame (maximised without one).
            steps.restoreLayout = [] { ScreenManager()->CreateScreenLayout({}, false); };
            // The spreadsheet add-in's request broker serves from here on, and the add-in's
            // process is started when none of the user's runs, once the layout's screens are
            // open.
            steps.createAddinBroker = [&frame] {
                CommManager();
                RunWhenLayoutOpen(
                    &frame, [] { return ScreenManager()->IsRestoringLayout(); },
                    [] { StartAddinProcessUnlessRunning(); });
            };
            RunStartupLoad(steps);
        };
    };

    int exitCode = 0;
    if (app.InitInstance())
        exitCode = application.exec();
    const int released = app.ExitInstance();
    return exitCode != 0 ? exitCode : released;
}
