// The main frame's screen tab control, kept apart from the child frame's declarations.
#include "frames/CKXMDIFrameWndTabs.h"

#include "KXCommonLib/controls/CKXTabCtrl.h"

namespace kxframes {

void AddScreenTab(CKXTabCtrl* tabs, QWidget* frame, const std::string& title, bool select) {
    if (!tabs)
        return;
    tabs->AddTab(frame, title);
    if (select)
        tabs->SetActiveTab(tabs->GetTabsNum() - 1);
}

}  // namespace kxframes
