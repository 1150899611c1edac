/*
 * Turns a MenuModel into Qt menus and reports which command was chosen. AddItems() builds the
 * actions and marks them with properties, from which CommandIdOf() and the hooked menus find their
 * way back to the model. For owner-drawn items HookedMenu notes the item Qt described last, and
 * HookStyle passes its measuring and drawing on to the hook. TrackPopupMenu() goes through the
 * current runner, which ScopedPopupMenuRunner can replace, for example with one that records menus
 * and gives prepared answers.
 */
#include "platform/ui/Menu.h"

#include <QActionGroup>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/QtColor.h"

namespace platform::ui {

namespace {

// An action without a property returns an invalid QVariant; a separator, for instance, has a
// position but no command id.
constexpr const char* kCommandProperty = "kxCommandId";
constexpr const char* kPositionProperty = "kxMenuPosition";

// Gives an empty icon both for an item without a picture and for an index its image list does not
// have.
QIcon IconOf(const MenuPicture& picture) {
    if (picture.isNone())
        return {};
    const Bitmap* image = picture.images->image(picture.index);
    return image ? QIcon(QPixmap::fromImage(image->image())) : QIcon();
}

// The text Qt shows: the label, a tab and the shortcut, which Qt right-aligns.
QString ActionText(const MenuItem& item) {
    return QString::fromStdString(item.text);
}

// Makes the menu of a pop-up item; hooked menus make hooked sub-menus.
using SubMenuMaker = std::function<QMenu*(MenuModel& sub, const QString& title, QWidget* parent)>;

// Calls itself for sub-menus unless makeSubMenu is given, which must then return them already
// filled. The actions, groups and menus created here are children of target, and a pop-up item
// must have a submenu.
void AddItems(QWidget& target, const MenuModel& model, const MenuCommandHandler& onCommand,
              const SubMenuMaker& makeSubMenu = nullptr) {
    QActionGroup* radioGroup = nullptr;
    for (std::size_t i = 0; i < model.count(); ++i) {
        const MenuItem& item = model.item(i);
        const QString text = ActionText(item);
        // Radio items A and B, a separator, then radio item C give two groups, A with B and C
        // alone, because any other item ends the run.
        if (!(item.kind == MenuItem::Kind::Command && item.radio))
            radioGroup = nullptr;  // a run of radio commands is one group
        switch (item.kind) {
            case MenuItem::Kind::Separator: {
                auto* separator = new QAction(&target);
                separator->setSeparator(true);
                // Separators take a number as well, so a stored position is always the item's
                // index in the model.
                separator->setProperty(kPositionProperty, static_cast<qulonglong>(i));
                target.addAction(separator);
                break;
            }
            case MenuItem::Kind::Popup: {
                QMenu* popup = makeSubMenu ? makeSubMenu(*item.submenu, text, &target)
                                           : new QMenu(text, &target);
                if (!makeSubMenu)
                    AddItems(*popup, *item.submenu, onCommand);
                popup->setIcon(IconOf(item.picture));
                // The parent menu lists a sub-menu through its menuAction(), so the position goes
                // on that action.
                popup->menuAction()->setProperty(kPositionProperty, static_cast<qulonglong>(i));
                target.addAction(popup->menuAction());
                break;
            }
            case MenuItem::Kind::Command: {
                auto* action = new QAction(text, &target);
                action->setProperty(kCommandProperty, item.id);
                action->setProperty(kPositionProperty, static_cast<qulonglong>(i));
                action->setIcon(IconOf(item.picture));
                action->setIconVisibleInMenu(!item.picture.isNone());
                if (item.radio) {
                    if (!radioGroup)
                        radioGroup = new QActionGroup(&target);
                    // Joined before setChecked() below, so the group's rule of one checked action
                    // applies from the start.
                    action->setActionGroup(radioGroup);
                    action->setCheckable(true);
                } else {
                    // An unchecked command is not checkable. Choosing a checked one toggles only
                    // the Qt action; the model keeps its value.
                    action->setCheckable(item.checked);
                }
                action->setChecked(item.checked);
                action->setEnabled(item.enabled);
                // Without a handler nothing is connected; the runners rely on this and read the id
                // from the action that exec() returns.
                if (onCommand) {
                    // The id is copied because item refers into the model, which may have changed
                    // by the time of the click.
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
    // The loop runs over a copy of the list, since removing actions changes the widget's own.
    const QList<QAction*> actions = target.actions();
    for (QAction* action : actions) {
        target.removeAction(action);
        // Commands and separators are children of target and are deleted directly. A sub-menu's
        // action belongs to its QMenu, so deleting the menu removes both. What belongs to another
        // owner is only detached.
        if (action->parent() == &target)
            delete action;
        else if (QMenu* menu = action->menu(); menu && menu->parent() == &target)
            delete menu;
    }
}

// The right-pointing arrow of an item that opens a sub-menu, at the item's right end.
void DrawSubMenuArrow(DrawingContext& dc, const Rect& item, bool enabled) {
    const ColorRef colour =
        GetSystemColor(enabled ? SystemColor::WindowText : SystemColor::GrayText);
    const int32_t x = item.right - 10;
    const int32_t y = (item.top + item.bottom) / 2;
    // Four columns one pixel wide, 7, 5, 3 and 1 pixels high, form the triangle: the first spans y
    // - 3 to y + 3, the last only y.
    for (int32_t i = 0; i < 4; ++i)
        dc.fillRect({x + i, y - 3 + i, x + i + 1, y + 4 - i}, colour);
}

// A menu whose owner-drawn items its hook measures and draws. Qt asks the style for each item's
// size and drawing right after the menu described that item in initStyleOption, so the menu notes
// which item it described last and the style asks the menu for it.
class HookedMenu final : public QMenu {
public:
    HookedMenu(MenuModel& model, MenuPaintHook& hook, QWidget* parent);
    MenuModel& model() const { return model_; }
    MenuPaintHook& hook() const { return hook_; }
    // The item Qt described last, when it is owner-drawn; its position in position.
    const MenuItem* describedOwnerDrawn(std::size_t& position) const;

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    // Held by reference, so the model and the hook must outlive the menu.
    MenuModel& model_;
    MenuPaintHook& hook_;
    // Mutable because Qt's initStyleOption() is const. It is not owned and is replaced each time
    // an item is described.
    mutable const QAction* described_ = nullptr;
};

// The style of hooked menus: owner-drawn items come from the hook, the rest from the base style;
// the panel is a one-pixel frame with no margins, so items start right inside it.
class HookStyle final : public QProxyStyle {
public:
    static HookStyle& instance() {
        static HookStyle* style = new HookStyle;  // lives as long as the application's menus
        return *style;
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_MenuPanelWidth:
                return kPanel;
            case PM_MenuHMargin:
            case PM_MenuVMargin:
            case PM_MenuDesktopFrameWidth:
                return 0;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem) {
            // For another kind of widget, or none, the cast gives null and the base style answers.
            if (const auto* menu = dynamic_cast<const HookedMenu*>(widget)) {
                std::size_t position = 0;
                if (const MenuItem* item = menu->describedOwnerDrawn(position)) {
                    // The hook's size is taken as it is; the size Qt worked out from text and icon
                    // is ignored.
                    const Size measured = menu->hook().measureItem(*item);
                    return {measured.cx, measured.cy};
                }
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem) {
            if (const auto* menu = dynamic_cast<const HookedMenu*>(widget)) {
                std::size_t position = 0;
                if (menu->describedOwnerDrawn(position)) {
                    const QRect r = option->rect;
                    // The hook sees coordinates that start inside the frame: an item Qt places at
                    // (1, 21) is given as (0, 20). The painter is moved by the same pixel, so the
                    // drawing lands where Qt expects it.
                    const Rect item = Rect::fromPointSize({r.x(), r.y()}, {r.width(), r.height()})
                                          .offsetBy(-kPanel, -kPanel);
                    // Qt goes on painting with this painter, so the shift and whatever the hook
                    // changes must be undone.
                    painter->save();
                    painter->translate(kPanel, kPanel);
                    {
                        PainterContext dc(*painter, item);
                        // This flag is set for each item; the selected flag is added only for the
                        // highlighted one.
                        uint32_t state = kMenuItemNoAccel;
                        if (option->state & State_Selected)
                            state |= kMenuItemSelected;
                        menu->hook().drawItem(dc, menu->model(), position, item, state);
                        // As the system does for owner-drawn items, the arrow of a sub-menu is
                        // drawn over the hook's drawing.
                        if (menu->model().item(position).kind == MenuItem::Kind::Popup)
                            DrawSubMenuArrow(dc, item, menu->model().item(position).enabled);
                    }
                    painter->restore();
                    return;
                }
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameMenu && dynamic_cast<const HookedMenu*>(widget)) {
            painter->setPen(QColorOf(GetSystemColor(SystemColor::ButtonShadow)));
            painter->setBrush(Qt::NoBrush);
            // A one-pixel outline reaches one pixel beyond the width and height of its rectangle,
            // so both are reduced by one to keep the right and bottom edges visible.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    // Serves as the frame width reported to Qt and as the shift in drawControl(); the two must
    // agree or items would be drawn off their places.
    static constexpr int kPanel = 1;
};

HookedMenu::HookedMenu(MenuModel& model, MenuPaintHook& hook, QWidget* parent)
    : QMenu(parent), model_(model), hook_(hook) {
    // One style object can serve all hooked menus because it holds no state of its own and finds
    // the menu through the widget it is given.
    setStyle(&HookStyle::instance());
    connect(this, &QMenu::aboutToShow, this, [this] { hook_.initMenu(model_); });
}

// Returns null when nothing was described yet, the action has no position, the position is past
// the model's end, or the item is not owner-drawn. The flag is read from the model on each call,
// so a change made in initMenu() counts. Use position only when the result is not null.
const MenuItem* HookedMenu::describedOwnerDrawn(std::size_t& position) const {
    if (!described_)
        return nullptr;
    const QVariant value = described_->property(kPositionProperty);
    if (!value.isValid())
        return nullptr;
    position = static_cast<std::size_t>(value.toULongLong());
    if (position >= model_.count())
        return nullptr;
    const MenuItem& item = model_.item(position);
    return item.ownerDrawn ? &item : nullptr;
}

void HookedMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    described_ = action;
}

// Owner-drawn items draw their own shortcut: the action carries the label only, so Qt leaves
// no shortcut column beside the hook's width.
void StripShortcutsOfOwnerDrawn(HookedMenu& menu) {
    for (QAction* action : menu.actions()) {
        const QVariant value = action->property(kPositionProperty);
        if (!value.isValid())
            continue;
        const auto position = static_cast<std::size_t>(value.toULongLong());
        if (position < menu.model().count() && menu.model().item(position).ownerDrawn)
            action->setText(QString::fromStdString(
                std::string(MenuItemLabel(menu.model().item(position).text))));
    }
}

// The maker calls this function again for each pop-up item, so the whole tree of hooked menus
// exists before it returns. The hook is captured by reference and the command handler by value.
HookedMenu* NewHookedMenu(MenuModel& model, MenuPaintHook& hook, QWidget* parent,
                          const MenuCommandHandler& onCommand) {
    auto* menu = new HookedMenu(model, hook, parent);
    AddItems(*menu, model, onCommand,
             [&hook, onCommand](MenuModel& sub, const QString& title, QWidget* subParent) {
                 QMenu* subMenu = NewHookedMenu(sub, hook, subParent, onCommand);
                 subMenu->setTitle(title);
                 return subMenu;
             });
    // Qt runs slots in the order they were connected. The constructor connected initMenu() first,
    // so the labels are stripped after the hook has adjusted the model.
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [menu] { StripShortcutsOfOwnerDrawn(*menu); });
    return menu;
}

class QtPopupMenuRunner final : public PopupMenuRunner {
public:
    int32_t track(const MenuModel& model, Point screenPoint, QWidget* owner) override {
        QMenu menu(owner);
        FillMenu(menu, model, nullptr);
        // exec() waits until the menu closes and returns null when nothing was chosen, which
        // CommandIdOf() turns into 0.
        const QAction* chosen = menu.exec(QPoint(screenPoint.x, screenPoint.y));
        // The chosen action belongs to the menu, so its id is read before the menu is destroyed on
        // return.
        return CommandIdOf(chosen);
    }
    int32_t trackHooked(MenuModel& model, Point screenPoint, QWidget* owner,
                        MenuPaintHook& hook) override {
        std::unique_ptr<QMenu> menu = MakeHookedMenu(model, hook, owner, nullptr);
        const QAction* chosen = menu->exec(QPoint(screenPoint.x, screenPoint.y));
        return CommandIdOf(chosen);
    }
};

// Returns the pointer by reference so that ScopedPopupMenuRunner can swap it. Until then it points
// to the Qt runner.
PopupMenuRunner*& CurrentPopupMenuRunnerSlot() {
    static QtPopupMenuRunner qtRunner;
    static PopupMenuRunner* current = &qtRunner;
    return current;
}

// Writes one line per item, with sub-menu items two spaces deeper. A checked command Grid becomes
// "[x] Grid", a checked radio item "(o) Grid" and a separator "-". The enabled state is not shown.
void Describe(const MenuModel& model, const std::string& indent, std::vector<std::string>& out) {
    for (std::size_t i = 0; i < model.count(); ++i) {
        const MenuItem& item = model.item(i);
        if (item.kind == MenuItem::Kind::Separator) {
            out.push_back(indent + "-");
        } else {
            const char* mark = !item.checked ? "" : (item.radio ? "(o) " : "[x] ");
            out.push_back(indent + mark + item.text);
            if (item.submenu)
                Describe(*item.submenu, indent + "  ", out);
        }
    }
}

}  // namespace

// The old actions are removed first, so the bar can be filled again whenever the model changes.
void FillMenuBar(QMenuBar& bar, const MenuModel& model, const MenuCommandHandler& onCommand) {
    ClearActions(bar);
    AddItems(bar, model, onCommand);
}

void FillMenu(QMenu& menu, const MenuModel& model, const MenuCommandHandler& onCommand) {
    ClearActions(menu);
    AddItems(menu, model, onCommand);
}

// Gives 0 for null and for an action without a command id, so a command whose own id is 0 cannot
// be told from no choice.
int32_t CommandIdOf(const QAction* action) {
    if (!action)
        return 0;
    const QVariant value = action->property(kCommandProperty);
    return value.isValid() ? value.toInt() : 0;
}

PopupMenuRunner& CurrentPopupMenuRunner() {
    return *CurrentPopupMenuRunnerSlot();
}

// The former runner is saved before the body replaces it. The new one is not owned and must
// outlive this object, and nested scopes must end in reverse order.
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

int32_t TrackPopupMenu(MenuModel& menu, Point screenPoint, QWidget* owner, MenuPaintHook& hook) {
    return CurrentPopupMenuRunner().trackHooked(menu, screenPoint, owner, hook);
}

// The fallback for runners that do not override it: the hook may still prepare the model, but the
// menu is then shown through track(), without the hook's measuring and drawing.
int32_t PopupMenuRunner::trackHooked(MenuModel& menu, Point screenPoint, QWidget* owner,
                                     MenuPaintHook& hook) {
    hook.initMenu(menu);
    return track(menu, screenPoint, owner);
}

std::unique_ptr<QMenu> MakeHookedMenu(MenuModel& model, MenuPaintHook& hook, QWidget* parent,
                                      const MenuCommandHandler& onCommand) {
    // With a parent, the menu is also that parent's child, so the returned pointer must be
    // released before the parent is destroyed.
    return std::unique_ptr<QMenu>(NewHookedMenu(model, hook, parent, onCommand));
}

// Shows nothing: it records the place and the items, then returns the next prepared answer. Each
// call uses up one answer, and with none left it returns 0, as if the menu had been dismissed.
int32_t ScriptedPopupMenuRunner::track(const MenuModel& menu, Point screenPoint, QWidget*) {
    Shown shown;
    shown.at = screenPoint;
    // The items are recorded as text at this moment, so later changes to the model do not alter
    // the record.
    Describe(menu, "", shown.items);
    shown_.push_back(std::move(shown));
    if (answers_.empty())
        return 0;
    const int32_t id = answers_.front();
    answers_.pop_front();
    return id;
}

}  // namespace platform::ui
