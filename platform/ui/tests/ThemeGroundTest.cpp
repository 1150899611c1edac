// The dialog kit's fields and their pop-ups drawn on the theme's field ground in a dark and a
// light palette: a template dialog laid out as a settings page (a read-only date field beside
// its spin, made live or left disabled as the page decides, a price field, the kit's date
// picker, lists and combos) is shown with the event loop running, and each field's ground and
// each pop-up's ground is read from the pixels. KX_RENDER_DIR keeps the pictures.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <cstdlib>
#include <string>

#include "kxtest/TestApp.h"
#include "kxtest/ThemePalettes.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/OwnerDrawCombo.h"
#include "platform/ui/SpinButton.h"
#include "platform/ui/TemplateDialog.h"

namespace theme_ground_test {

using namespace platform::ui;

const kxtest::TestTheme kThemes[] = {kxtest::kDarkTheme, kxtest::kLightTheme};

// Ids of the page below.
enum : int32_t {
    kLiveDate = 100,  // a read-only date whose spin moves it: made live by the page
    kLiveDateSpin,
    kDeadDate,  // a date whose spin the kind turns off: stays disabled
    kDeadDateSpin,
    kPrice,
    kPicker,
    kPickerOff,
    kList,
    kChecks,
    kCombo,
    kColour,
};

DialogTemplate PageTemplate() {
    DialogTemplate t;
    t.id = 1;
    t.cx = 250;
    t.cy = 150;
    const auto add = [&t](int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx,
                          int32_t cy, uint32_t style, const char* className = "") {
        DialogItem item;
        item.id = id;
        item.kind = kind;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.style = style;
        item.className = className;
        t.items.push_back(item);
    };
    const uint32_t dateStyle = kStyleBorder | kStyleReadOnly | kStyleDisabled;
    add(kLiveDate, ControlKind::Edit, 10, 10, 80, 13, dateStyle);
    add(kLiveDateSpin, ControlKind::Custom, 90, 10, 10, 13, kStyleNone, "SpinButton");
    add(kDeadDate, ControlKind::Edit, 10, 28, 80, 13, dateStyle);
    add(kDeadDateSpin, ControlKind::Custom, 90, 28, 10, 13, kStyleNone, "SpinButton");
    add(kPrice, ControlKind::Edit, 10, 46, 80, 13, kStyleTabStop | kStyleBorder | kStyleRight);
    add(kPicker, ControlKind::Custom, 110, 10, 90, 13, kStyleTabStop, "DatePicker");
    add(kPickerOff, ControlKind::Custom, 110, 28, 90, 13, kStyleDisabled, "DatePicker");
    add(kList, ControlKind::Custom, 10, 66, 70, 60, kStyleTabStop, "ListBox");
    add(kChecks, ControlKind::Custom, 90, 66, 70, 60, kStyleTabStop, "CheckListBox");
    add(kCombo, ControlKind::Custom, 170, 66, 70, 13, kStyleTabStop, "OwnerDrawCombo");
    add(kColour, ControlKind::Custom, 170, 86, 50, 14, kStyleTabStop, "ColorButton");
    return t;
}

ControlFactory PageFactory() {
    ControlFactory factory;
    factory.setKindCreator(ControlKind::Custom, [](QWidget* parent, const DialogItem& item) {
        QWidget* made = nullptr;
        if (item.className == "SpinButton")
            made = new SpinButton(parent);
        else if (item.className == "DatePicker")
            made = new DatePicker(parent);
        else if (item.className == "ListBox")
            made = new ListBox(parent);
        else if (item.className == "CheckListBox")
            made = new CheckListBox(parent);
        else if (item.className == "OwnerDrawCombo")
            made = new OwnerDrawCombo(parent, 16);
        else
            made = new ColorButton(parent);
        return made;
    });
    return factory;
}

// The page as a settings page fills it: a date shown in the read-only field, the live date's
// field enabled because its spin is, the other date's spin turned off.
void FillPage(TemplateDialog& page) {
    for (const int32_t id : {kLiveDate, kDeadDate})
        static_cast<QLineEdit*>(page.control(id))->setText("2026/12/15");
    static_cast<QLineEdit*>(page.control(kPrice))->setText("1.201");
    page.control(kDeadDateSpin)->setEnabled(false);
    for (const auto& [date, spin] :
         {std::pair{kLiveDate, kLiveDateSpin}, {kDeadDate, kDeadDateSpin}})
        page.control(date)->setEnabled(page.control(spin)->isEnabled());
    for (const int32_t id : {kPicker, kPickerOff})
        static_cast<DatePicker*>(page.control(id))->setDateText("20261215");
    static_cast<ListBox*>(page.control(kList))->addString("USD/JPY");
    static_cast<CheckListBox*>(page.control(kChecks))->addString("始値");
    auto* combo = static_cast<OwnerDrawCombo*>(page.control(kCombo));
    for (const char* text : {"実線", "点線"})
        combo->addItem(text);
}

bool Near(const QColor& seen, const QColor& want, int tolerance) {
    return std::abs(seen.red() - want.red()) <= tolerance &&
           std::abs(seen.green() - want.green()) <= tolerance &&
           std::abs(seen.blue() - want.blue()) <= tolerance;
}

std::string Text(const QColor& color) {
    return color.name().toStdString();
}

void Keep(const QImage& image, const std::string& name) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    const QString folder = dir ? QString::fromLocal8Bit(dir) : QDir::tempPath();
    image.save(folder + "/" + QString::fromStdString(name) + ".png");
}

// The pop-up a click opened, once it shows.
QWidget* OpenedPopup() {
    kxtest::PumpUntil([] { return QApplication::activePopupWidget() != nullptr; });
    return QApplication::activePopupWidget();
}

// Each field of the page lies on the theme's field ground, live or disabled, and the spin's face
// is the theme's button colour.
TEST(ThemeGround, FieldsOfAPageLieOnTheThemesFieldGround) {
    kxtest::TestApp();
    for (const kxtest::TestTheme& theme : kThemes) {
        SCOPED_TRACE(theme.name);
        TemplateDialog page(PageTemplate(), nullptr, PageFactory());
        page.setPalette(kxtest::ThemePalette(theme));
        FillPage(page);
        page.show();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return page.isVisible(); }));
        const QImage image = page.grab().toImage();
        Keep(image, std::string("dialog-kit-fields-") + theme.name);
        struct Case {
            int32_t id;
            QPoint at;  // in the control, off its text
            QColor ground;
        };
        const auto right = [&page](int32_t id, int32_t inset) {
            QWidget* control = page.control(id);
            return QPoint(control->width() - inset, control->height() / 2);
        };
        const Case cases[] = {
            {kLiveDate, right(kLiveDate, 5), theme.base},
            {kDeadDate, right(kDeadDate, 5), theme.base},
            {kPrice, QPoint(6, page.control(kPrice)->height() / 2), theme.base},
            {kPicker, right(kPicker, 40), theme.base},
            {kPickerOff, right(kPickerOff, 40), theme.base},
            {kList, QPoint(8, page.control(kList)->height() - 8), theme.base},
            {kChecks, QPoint(8, page.control(kChecks)->height() - 8), theme.base},
            {kLiveDateSpin, QPoint(3, 3), theme.button},
        };
        for (const Case& c : cases) {
            QWidget* control = page.control(c.id);
            const QColor seen = image.pixelColor(control->mapTo(&page, c.at));
            EXPECT_TRUE(Near(seen, c.ground, 2))
                << "control " << c.id << (control->isEnabled() ? " enabled" : " disabled")
                << ": ground " << Text(seen) << ", the theme's " << Text(c.ground);
        }
    }
}

// The pop-ups a person opens from the page's controls draw on the page's theme too: the combo's
// dropped list, the date picker's calendar and the colour button's drop-down (a menu, a window of
// its own, which does not take its owner's palette by itself: it drew on the desktop's light ground
// in the dark theme).
TEST(ThemeGround, PopupsOfThePageTakeItsTheme) {
    kxtest::TestApp();
    for (const kxtest::TestTheme& theme : kThemes) {
        SCOPED_TRACE(theme.name);
        TemplateDialog page(PageTemplate(), nullptr, PageFactory());
        page.setPalette(kxtest::ThemePalette(theme));
        FillPage(page);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return page.isVisible(); }));

        auto* combo = static_cast<QComboBox*>(page.control(kCombo));
        kxtest::MouseClick(combo, combo->rect().center());
        QWidget* list = OpenedPopup();
        ASSERT_NE(list, nullptr);
        const QImage listImage = list->grab().toImage();
        Keep(listImage, std::string("dialog-kit-combo-list-") + theme.name);
        // The row that is not current, off its line.
        const QRect row = combo->view()->visualRect(combo->model()->index(1, 0));
        const QPoint rowGround =
            combo->view()->viewport()->mapTo(list, QPoint(row.right() - 4, row.top() + 2));
        const QColor listGround = listImage.pixelColor(rowGround);
        EXPECT_TRUE(Near(listGround, theme.base, 2))
            << "combo list ground " << Text(listGround) << ", the theme's " << Text(theme.base);
        list->close();
        kxtest::PumpUntil([] { return QApplication::activePopupWidget() == nullptr; });

        auto* picker = static_cast<DatePicker*>(page.control(kPicker));
        kxtest::MouseClick(picker, QPoint(picker->width() - 6, picker->height() / 2));
        QWidget* calendar = OpenedPopup();
        ASSERT_NE(calendar, nullptr);
        const QImage calendarImage = calendar->grab().toImage();
        Keep(calendarImage, std::string("dialog-kit-calendar-") + theme.name);
        // A day cell of the month's body, off its number.
        auto* days = calendar->findChild<QTableView*>();
        ASSERT_NE(days, nullptr);
        const QRect day = days->visualRect(days->model()->index(3, 3));
        const QColor dayGround = calendarImage.pixelColor(
            days->viewport()->mapTo(calendar, day.topLeft() + QPoint(2, 2)));
        EXPECT_TRUE(Near(dayGround, theme.base, 2))
            << "calendar ground " << Text(dayGround) << ", the theme's " << Text(theme.base);
        calendar->close();
        kxtest::PumpUntil([] { return QApplication::activePopupWidget() == nullptr; });

        auto* colour = page.control(kColour);
        kxtest::MouseClick(colour, colour->rect().center());
        auto* menu = qobject_cast<QMenu*>(OpenedPopup());
        ASSERT_NE(menu, nullptr);
        const QImage menuImage = menu->grab().toImage();
        Keep(menuImage, std::string("dialog-kit-colour-menu-") + theme.name);
        // The last entry ("Other...") right of its text.
        const QRect other = menu->actionGeometry(menu->actions().back());
        const QColor menuGround =
            menuImage.pixelColor(QPoint(other.right() - 6, other.center().y()));
        // The menu's ground is its style's shade of the field ground.
        EXPECT_TRUE(Near(menuGround, theme.base, 12))
            << "colour menu ground " << Text(menuGround) << ", the theme's " << Text(theme.base);
        menu->close();
        kxtest::PumpUntil([] { return QApplication::activePopupWidget() == nullptr; });
    }
}

}  // namespace theme_ground_test
