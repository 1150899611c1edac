#include "platform/ui/Menu.h"

namespace platform::ui {

namespace {

constexpr const char* kCommandProperty = "kxCommandId";

void AddItems(QWidget& target, const MenuModel& model, const MenuCommandHandler& onCommand) {
    for (std::size_t i = 0; i < model.count(); ++i) {
        const MenuItem& item = model.item(i);
        const QString text = QString::fromStdString(item.text);
        switch (item.kind) {
            case MenuItem::Kind::Separator: {
                auto* separator = new QAction(&target);
                separator->setSeparator(true);
                target.addAction(separator);
                break;
            }
            case MenuItem::Kind::Popup: {
                auto* popup = new QMenu(text, &target);
                AddItems(*popup, *item.submenu, onCommand);
                target.addAction(popup->menuAction());
                break;
            }
            case MenuItem::Kind::Command: {
                auto* action = new QAction(text, &target);
                action->setProperty(kCommandProperty, item.id);
                action->setCheckable(item.checked);
                action->setChecked(item.checked);
                action->setEnabled(item.enabled);
                if (onCommand) {
                    const int32_t id = item.id;
                    QObject::connect(action, &QAction::triggered, &target,
                                     [onCommand, id] { onCommand(id); });
                }
                target.addAction(action);
                break;
            }
        }
    }
}

void ClearActions(QWidget& target) {
    const QList<QAction*> actions = target.actions();
    for (QAction* action : actions) {
        target.removeAction(action);
        if (action->parent() == &target)
            delete action;
        else if (QMenu* menu = action->menu(); menu && menu->parent() == &target)
            delete menu;
    }
}

class QtPopupMenuRunner final : public PopupMenuRunner {
public:
    int32_t track(const MenuModel& model, Point screenPoint, QWidget* owner) override {
        QMenu menu(owner);
        FillMenu(menu, model, nullptr);
        const QAction* chosen = menu.exec(QPoint(screenPoint.x, screenPoint.y));
        return CommandIdOf(chosen);
    }
};

PopupMenuRunner*& CurrentPopupMenuRunnerSlot() {
    static QtPopupMenuRunner qtRunner;
    static PopupMenuRunner* current = &qtRunner;
    return current;
}

void Describe(const MenuModel& model, const std::string& indent, std::vector<std::string>& out) {
    for (std::size_t i = 0; i < model.count(); ++i) {
        const MenuItem& item = model.item(i);
        if (item.kind == MenuItem::Kind::Separator) {
            out.push_back(indent + "-");
        } else {
            out.push_back(indent + (item.checked ? "[x] " : "") + item.text);
            if (item.submenu)
                Describe(*item.submenu, indent + "  ", out);
        }
    }
}

}  // namespace

void FillMenuBar(QMenuBar& bar, const MenuModel& model, const MenuCommandHandler& onCommand) {
    ClearActions(bar);
    AddItems(bar, model, onCommand);
}

void FillMenu(QMenu& menu, const MenuModel& model, const MenuCommandHandler& onCommand) {
    ClearActions(menu);
    AddItems(menu, model, onCommand);
}

int32_t CommandIdOf(const QAction* action) {
    if (!action)
        return 0;
    const QVariant value = action->property(kCommandProperty);
    return value.isValid() ? value.toInt() : 0;
}

PopupMenuRunner& CurrentPopupMenuRunner() {
    return *CurrentPopupMenuRunnerSlot();
}

ScopedPopupMenuRunner::ScopedPopupMenuRunner(PopupMenuRunner& runner)
    : previous_(CurrentPopupMenuRunnerSlot()) {
    CurrentPopupMenuRunnerSlot() = &runner;
}

ScopedPopupMenuRunner::~ScopedPopupMenuRunner() {
    CurrentPopupMenuRunnerSlot() = previous_;
}

int32_t TrackPopupMenu(const MenuModel& menu, Point screenPoint, QWidget* owner) {
    return CurrentPopupMenuRunner().track(menu, screenPoint, owner);
}

int32_t ScriptedPopupMenuRunner::track(const MenuModel& menu, Point screenPoint, QWidget*) {
    Shown shown;
    shown.at = screenPoint;
    Describe(menu, "", shown.items);
    shown_.push_back(std::move(shown));
    if (answers_.empty())
        return 0;
    const int32_t id = answers_.front();
    answers_.pop_front();
    return id;
}

}  // namespace platform::ui
