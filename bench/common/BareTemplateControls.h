#pragma once
// The controls of a bare template dialog, for the references of the settings benchmarks: each
// item made as its kind and window class name it, with no data, theme or page behaviour (the
// kit's tree, list boxes, check list and grid for the window classes, the themed button for push
// buttons, hidden placeholders and every other kind plain).

#include <QWidget>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/FlatTree.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TemplateDialog.h"

namespace kxbench {

inline platform::ui::ControlFactory BareTemplateControls() {
    using namespace platform::ui;
    ControlFactory factory;
    factory.setKindCreator(ControlKind::Custom, [](QWidget* parent, const DialogItem& item) {
        if ((item.style & kStyleHidden) == 0) {
            if (item.className == "SysTreeView32")
                return static_cast<QWidget*>(new FlatTree(parent));
            if (item.className == "ListBox")
                return static_cast<QWidget*>(new ListBox(parent));
            if (item.className == "CheckListBox")
                return static_cast<QWidget*>(new CheckListBox(parent));
            if (item.className == "GXWND")
                return static_cast<QWidget*>(new CKXGrid(parent));
        }
        return CreatePlainControl(parent, item);
    });
    factory.setKindCreator(ControlKind::PushButton, [](QWidget* parent, const DialogItem& item) {
        auto* button = new CKXButton(parent);
        button->SetWindowText(item.text);
        return static_cast<QWidget*>(button);
    });
    return factory;
}

}  // namespace kxbench
