#include "KXMainSetup/setup/OpenMainSetup.h"

#include "platform/ui/Window.h"
#include "setup/CMainSetupDlg.h"

extern "C" int OpenMainSetup(int menuId) {
    // The dialog belongs to the program's main window when there is one.
    QWidget* owner = platform::ui::WidgetOfHandle(CVodavoZeverWnd::GetMainFrame().window);
    CMainSetupDlg dialog(menuId, owner);
    dialog.runModal();
    return 1;
}
