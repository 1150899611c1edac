#pragma once
// The settings dialog benchmark's reference in plain Qt Widgets: a dialog or page made from the
// same template table (ids, kinds, rectangles, texts) with Qt's own widgets only, none of the
// project's dialog kit or controls. Each item becomes the plain widget of its kind: QLabel,
// QPushButton, QRadioButton, QCheckBox, QLineEdit, QComboBox, QGroupBox; of the program's own
// window classes the page list a QTreeWidget, list boxes a QListWidget, the check list a
// QListWidget of checkable items and the grid a QTableWidget. Items marked hidden are made hidden,
// disabled ones disabled. The rectangles are the template's, in pixels.

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>
#include <map>

#include "platform/ui/DialogTemplate.h"

namespace kxbench {

class PlainTemplateWidgets {
public:
    // Makes the template's items as children of `parent`, sized and placed as the template says.
    PlainTemplateWidgets(const platform::ui::DialogTemplate& table, QWidget& parent) {
        using platform::ui::ControlKind;
        const platform::ui::DialogBaseUnits units = table.baseUnits();
        parent.setFont(QFont(QString::fromStdString(table.fontFace), table.fontPoints));
        for (const platform::ui::DialogItem& item : table.items) {
            const QString text = QString::fromStdString(item.text);
            QWidget* widget = nullptr;
            switch (item.kind) {
                case ControlKind::Static:
                    widget = new QLabel(text, &parent);
                    break;
                case ControlKind::PushButton:
                    widget = new QPushButton(text, &parent);
                    break;
                case ControlKind::RadioButton:
                    widget = new QRadioButton(text, &parent);
                    break;
                case ControlKind::CheckBox:
                    widget = new QCheckBox(text, &parent);
                    break;
                case ControlKind::Edit:
                    widget = new QLineEdit(text, &parent);
                    break;
                case ControlKind::ComboBox:
                    widget = new QComboBox(&parent);
                    break;
                case ControlKind::GroupBox:
                    widget = new QGroupBox(text, &parent);
                    break;
                case ControlKind::Custom:
                    if (item.className == "SysTreeView32") {
                        auto* tree = new QTreeWidget(&parent);
                        tree->setHeaderHidden(true);
                        widget = tree;
                    } else if (item.className == "ListBox" || item.className == "CheckListBox") {
                        widget = new QListWidget(&parent);
                    } else if (item.className == "GXWND") {
                        widget = new QTableWidget(&parent);
                    } else {
                        widget = new QWidget(&parent);
                    }
                    break;
            }
            const platform::ui::Rect rect = table.itemRect(item, units);
            int height = rect.height();
            if (item.kind == ControlKind::ComboBox)
                height = widget->sizeHint().height();  // the rectangle holds the dropped list
            widget->setGeometry(rect.left, rect.top, rect.width(), height);
            widget->setEnabled((item.style & platform::ui::kStyleDisabled) == 0);
            if ((item.style & platform::ui::kStyleHidden) != 0)
                widget->hide();
            widgets_[item.id] = widget;
        }
    }

    // The widget made for the id; null when the template has none.
    QWidget* widget(int id) const {
        const auto found = widgets_.find(id);
        return found == widgets_.end() ? nullptr : found->second;
    }

private:
    std::map<int, QWidget*> widgets_;
};

}  // namespace kxbench
