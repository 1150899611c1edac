/*
 * Shows a modeless notice, laid out by a template built in code, that the connection is being
 * restored.
 */
#include "KXCommonLib/bridge/CCommErrorDlg.h"

#include "KXCommonLib/msgbox/CKXMsgDlg.h"

using platform::ui::ControlKind;
using platform::ui::DialogTemplate;

const DialogTemplate& CommErrorDlgTemplate() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const DialogTemplate dialogTemplate = [] {
        DialogTemplate t;
        t.id = kCommErrorDlgTemplateId;
        t.caption = std::string(kKXMsgDlgDefaultCaption);
        t.cx = 220;
        t.cy = 40;
        t.items = {{kCommErrorDlgTextId, ControlKind::Static, 10, 15, 200, 10,
                    platform::ui::kStyleCenter, "ただ今通信回復中です。しばらくお待ちください。",
                    ""}};
        return t;
    }();
    return dialogTemplate;
}

CCommErrorDlg::CCommErrorDlg(QWidget* parent) : TemplateDialog(CommErrorDlgTemplate(), parent) {}

bool CCommErrorDlg::Create(int32_t templateId, QWidget* parent) {
    if (templateId != kCommErrorDlgTemplateId)
        return false;
    // The flags are passed along because setParent without them clears the window type and would
    // embed the dialog in its parent.
    if (parent != nullptr && parent != parentWidget())
        setParent(parent, windowFlags());
    setModal(false);
    show();
    return true;
}
