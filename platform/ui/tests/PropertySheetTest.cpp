/*
 * Drives a property sheet as a user would, with clicks and typed keys, and checks when pages get
 * windows, when values move and which buttons reach which pages. Each page holds an integer that
 * its exchange moves to and from an edit, and counts the calls it receives, so tests read counters
 * instead of looking inside the sheet. Leaving a tab, OK and Apply exchange the current page
 * first; a refused entry stops the action there. Message boxes, and the modal loop where one is
 * needed, are answered by scripts, which have to be in place before the sheet asks.
 */
#include "platform/ui/PropertySheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/WindowOps.h"

namespace property_sheet_test {

using namespace platform::ui;

constexpr int32_t kIdPeriod = 1001;

DialogTemplate PeriodPageTemplate() {
    DialogTemplate t;
    t.cx = 160;
    t.cy = 60;
    t.items = {
        {1000, ControlKind::Static, 5, 5, 40, 10, kStyleNone, "期間", ""},
        {kIdPeriod, ControlKind::Edit, 50, 5, 60, 12, kStyleNone, "", ""},
    };
    return t;
}

// A page whose window is a template dialog made a child page, with one integer member.
class PeriodPage : public PropertyPage {
public:
    PeriodPage(std::string title, int32_t period)
        : PropertyPage(std::move(title)), period(period) {}

    QLineEdit* edit() const {
        // Null until the page's tab has been opened, so tests assert hasWindow() before they use
        // the result.
        return window() ? static_cast<QLineEdit*>(ChildWindowById(window(), kIdPeriod)) : nullptr;
    }

    int32_t period;
    int32_t created = 0;
    int32_t inits = 0;
    int32_t applies = 0;
    int32_t cancels = 0;
    // The starting -1 differs from the periods used here, so a match shows that onApply ran and
    // that the exchange had stored the new value before it.
    int32_t applyPeriod = -1;  // the member when onApply ran

protected:
    QWidget* createWindow(QWidget* parent) override {
        ++created;
        // Built without a parent; makeChildPage then receives the parent that the sheet supplied.
        auto* dialog = new TemplateDialog(PeriodPageTemplate(), nullptr);
        dialog->makeChildPage(parent);
        return dialog;
    }
    void onInitPage() override { ++inits; }
    // Serves both directions: a new window is filled from the member, and leaving the page, OK or
    // Apply reads the edit back. When the text is no integer, ok() is false and the member keeps
    // its value: after typing 12x, period is still 10.
    bool exchange(DataExchange& dx) override {
        dx.integer(kIdPeriod, period);
        return dx.ok();
    }
    void onApply() override {
        ++applies;
        applyPeriod = period;
    }
    void onCancel() override { ++cancels; }
};

// Members are destroyed in reverse order, so the sheet goes while its three pages still exist.
// Keep the sheet declared last.
struct ThreePageSheet {
    explicit ThreePageSheet(SheetButtons buttons = SheetButtons::OkCancel)
        : sheet("チャート設定", nullptr, buttons) {
        sheet.addPage(first);
        sheet.addPage(second);
        sheet.addPage(third);
    }
    PeriodPage first{"基本", 10};
    PeriodPage second{"移動平均", 20};
    PeriodPage third{"色", 30};
    PropertySheet sheet;
};

// Clicks the tab as a person does.
void ClickTab(PropertySheet& sheet, int index) {
    QTabBar* bar = sheet.tabs()->tabBar();
    // tabRect is in the tab bar's own coordinates, so the click has to go to the bar and not to
    // the sheet.
    kxtest::MouseClick(bar, bar->tabRect(index).center());
}

// Replaces the edit's text by typing: select all, then the keys.
void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    // Selecting everything before Backspace clears the old text even when nothing follows, so an
    // empty string leaves an empty edit.
    kxtest::KeyClick(edit, Qt::Key_A, Qt::ControlModifier);
    kxtest::KeyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text)
        kxtest::KeyClick(edit, c.unicode(), Qt::NoModifier, QString(c));
}

void Show(QWidget& window) {
    window.show();
    window.activateWindow();
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper: the
    // calling test runs on.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return window.isVisible(); }));
}

// Every test answers message boxes from a script: none opens a modal loop.
class Sheet : public ::testing::Test {
protected:
    Sheet() { kxtest::TestApp(); }
    ScriptedMessageBoxRunner boxes;
    // Declared after boxes because it refers to it: it is built second and destroyed first.
    ScopedMessageBoxRunner scopedBoxes{boxes};
};

TEST_F(Sheet, APageGetsItsWindowWhenItsTabIsFirstOpened) {
    kxtest::TestApp();
    ThreePageSheet s;
    EXPECT_FALSE(s.first.hasWindow());
    Show(s.sheet);
    EXPECT_EQ(QStringLiteral("移動平均"), s.sheet.tabs()->tabText(1));
    ASSERT_TRUE(s.first.hasWindow());
    EXPECT_FALSE(s.second.hasWindow());
    EXPECT_FALSE(s.third.hasWindow());
    EXPECT_EQ(QStringLiteral("10"), s.first.edit()->text());

    ClickTab(s.sheet, 1);
    EXPECT_EQ(1, s.sheet.activeIndex());
    ASSERT_TRUE(s.second.hasWindow());
    EXPECT_EQ(QStringLiteral("20"), s.second.edit()->text());
    EXPECT_FALSE(s.third.hasWindow());

    // Going back and forth makes no second window and shows what was typed.
    TypeInto(s.second.edit(), "25");
    // The click away is what stores the typed 25 in the member; until then period is still 20.
    ClickTab(s.sheet, 0);
    ClickTab(s.sheet, 1);
    EXPECT_EQ(1, s.second.created);
    EXPECT_EQ(1, s.second.inits);
    EXPECT_EQ(25, s.second.period);
    EXPECT_EQ(QStringLiteral("25"), s.second.edit()->text());
}

// Pages opened before the sheet is on screen (as runModal opens its first page) are shown with
// their tabs, covering them; a page opened on screen shows at once. Guards the sheet showing a
// page only when its tab is on screen.
TEST_F(Sheet, APageOpenedBeforeTheSheetShowsAppearsWithItsTab) {
    kxtest::TestApp();
    ThreePageSheet s;
    ASSERT_TRUE(s.sheet.setActivePage(1));
    ASSERT_TRUE(s.second.hasWindow());
    // isHidden asks only about the widget itself, while isVisible also needs every ancestor on
    // screen. Together they show that the page was told to show and is waiting for the sheet.
    EXPECT_FALSE(s.second.window()->isHidden());
    EXPECT_FALSE(s.second.window()->isVisible());
    EXPECT_EQ(QStringLiteral("20"), s.second.edit()->text());

    Show(s.sheet);
    QWidget* tab = s.sheet.tabs()->widget(1);
    EXPECT_TRUE(s.second.window()->isVisible());
    EXPECT_TRUE(s.second.edit()->isVisible());
    EXPECT_EQ(tab->rect(), s.second.window()->geometry());
    EXPECT_FALSE(s.first.hasWindow());

    ClickTab(s.sheet, 2);
    ASSERT_TRUE(s.third.hasWindow());
    EXPECT_TRUE(s.third.window()->isVisible());
    EXPECT_TRUE(s.third.edit()->isVisible());
    EXPECT_FALSE(s.second.window()->isVisible());
    ClickTab(s.sheet, 1);
    EXPECT_TRUE(s.second.window()->isVisible());
}

TEST_F(Sheet, AFailedExchangeKeepsThePageCurrent) {
    kxtest::TestApp();
    ThreePageSheet s;
    Show(s.sheet);
    struct Case {
        const char* typed;
        const char* message;  // empty: accepted
    };
    const Case cases[] = {
        {"", "整数を入力してください。"},
        {"12x", "整数を入力してください。"},
        {"99999999999", "整数を入力してください。"},
        {"-3", ""},
    };
    // The rows share one sheet, so their order matters: each refused row leaves tab 0 current and
    // period at 10 for the next. The accepted -3 changes both and therefore comes last.
    // 99999999999 is refused because it exceeds the 32-bit maximum, 2147483647.
    for (const Case& c : cases) {
        // The list of shown boxes grows across rows, so each row compares against its own starting
        // count.
        const size_t shownBefore = boxes.shown().size();
        if (s.sheet.activeIndex() != 0)
            ClickTab(s.sheet, 0);
        TypeInto(s.first.edit(), QString::fromUtf8(c.typed));
        ClickTab(s.sheet, 2);
        if (*c.message) {
            ASSERT_EQ(shownBefore + 1, boxes.shown().size()) << c.typed;
            EXPECT_EQ(c.message, boxes.shown().back().request.text);
            EXPECT_EQ(0, s.sheet.activeIndex()) << c.typed;
            EXPECT_EQ(0, s.sheet.tabs()->currentIndex()) << c.typed;
            EXPECT_EQ(s.first.edit(), s.sheet.focusWidget()) << c.typed;
            EXPECT_FALSE(s.third.hasWindow()) << c.typed;
            EXPECT_EQ(10, s.first.period) << c.typed;
        } else {
            EXPECT_EQ(shownBefore, boxes.shown().size());
            EXPECT_EQ(2, s.sheet.activeIndex());
            EXPECT_EQ(-3, s.first.period);
        }
    }
}

TEST_F(Sheet, OkExchangesTheCurrentPageAndAppliesEveryPageWithAWindow) {
    kxtest::TestApp();
    ScriptedModalRunner runner;
    ScopedModalRunner scoped(runner);
    ThreePageSheet s;
    // The script stands in for the modal loop: it is queued before runModal and shows the dialog
    // itself.
    runner.then([&](QDialog& dialog) {
        Show(dialog);
        ClickTab(s.sheet, 2);
        TypeInto(s.third.edit(), "x");
        // A bad entry on the current page keeps the sheet open.
        kxtest::MouseClick(s.sheet.okButton(), s.sheet.okButton()->rect().center());
        EXPECT_TRUE(dialog.isVisible());
        // The first page is valid and has a window, yet it is not applied either: a refusal on the
        // current page comes before any onApply.
        EXPECT_EQ(0, s.first.applies);
        TypeInto(s.third.edit(), "35");
        kxtest::MouseClick(s.sheet.okButton(), s.sheet.okButton()->rect().center());
        return dialog.result();
    });
    EXPECT_EQ(kIdOkButton, s.sheet.runModal());
    EXPECT_EQ(std::vector<std::string>{"チャート設定"}, runner.titles());
    ASSERT_EQ(1u, boxes.shown().size());
    EXPECT_FALSE(s.sheet.isVisible());
    EXPECT_EQ(1, s.first.applies);
    EXPECT_EQ(0, s.second.applies);  // never opened
    EXPECT_EQ(1, s.third.applies);
    EXPECT_EQ(35, s.third.applyPeriod);
}

TEST_F(Sheet, ApplyKeepsTheSheetOpenAndCancelAppliesNothing) {
    kxtest::TestApp();
    ThreePageSheet s(SheetButtons::OkCancelApply);
    ThreePageSheet plain;
    EXPECT_EQ(nullptr, plain.sheet.applyButton());
    Show(s.sheet);
    ASSERT_NE(nullptr, s.sheet.applyButton());
    TypeInto(s.first.edit(), "11");
    kxtest::MouseClick(s.sheet.applyButton(), s.sheet.applyButton()->rect().center());
    EXPECT_TRUE(s.sheet.isVisible());
    EXPECT_EQ(1, s.first.applies);
    EXPECT_EQ(11, s.first.applyPeriod);

    kxtest::MouseClick(s.sheet.cancelButton(), s.sheet.cancelButton()->rect().center());
    EXPECT_FALSE(s.sheet.isVisible());
    EXPECT_EQ(kIdCancelButton, s.sheet.result());
    EXPECT_EQ(1, s.first.applies);
    EXPECT_EQ(1, s.first.cancels);
    // Cancel, like OK, passes over pages whose tab was never opened.
    EXPECT_EQ(0, s.second.cancels);
}

TEST_F(Sheet, PagesAreAddedRemovedAndRecreated) {
    kxtest::TestApp();
    ThreePageSheet s;
    Show(s.sheet);
    ClickTab(s.sheet, 1);
    ASSERT_TRUE(s.second.hasWindow());
    // A QPointer becomes null when its widget is deleted, so it can show that removePage destroys
    // the window before it returns.
    QPointer<QWidget> oldWindow = s.second.window();

    s.sheet.removePage(s.second);
    EXPECT_EQ(2, s.sheet.pageCount());
    EXPECT_TRUE(oldWindow.isNull());
    EXPECT_FALSE(s.second.hasWindow());
    EXPECT_EQ(nullptr, s.second.sheet());
    // Removing the active page activates the one that moves into its place: third goes from index
    // 2 to 1 and gets its window at once.
    EXPECT_EQ(&s.third, s.sheet.activePage());
    EXPECT_TRUE(s.third.hasWindow());

    // Added again in front: no window until its tab is opened, then a new one.
    s.second.period = 21;
    s.sheet.addPage(s.second, 0);
    EXPECT_EQ(0, s.sheet.pageIndex(s.second));
    // The active page is kept by identity, not by index: inserting in front moves third from 1 to
    // 2 and it stays active.
    EXPECT_EQ(&s.third, s.sheet.activePage());
    EXPECT_EQ(QStringLiteral("移動平均"), s.sheet.tabs()->tabText(0));
    EXPECT_FALSE(s.second.hasWindow());
    ClickTab(s.sheet, 0);
    ASSERT_TRUE(s.second.hasWindow());
    EXPECT_EQ(2, s.second.created);
    EXPECT_EQ(QStringLiteral("21"), s.second.edit()->text());

    // A page destroyed before its sheet leaves it.
    {
        // The inner scope ends the page's life while the sheet is still alive, taking the count
        // from 4 back to 3.
        PeriodPage extra("一時", 1);
        s.sheet.addPage(extra);
        EXPECT_EQ(4, s.sheet.pageCount());
    }
    EXPECT_EQ(3, s.sheet.pageCount());
}

TEST_F(Sheet, EmbeddedSheetCoversThePlaceholderWithoutButtons) {
    kxtest::TestApp();
    // Declared before the sheet so that it is destroyed after it. The embedded sheet is a child of
    // host but also a member of s, and a QWidget deletes the children it still has.
    QWidget host;
    host.resize(400, 300);
    Show(host);
    ThreePageSheet s;
    // Rect holds left, top, right and bottom, QRect holds x, y, width and height: 310 - 10 gives
    // 300 and 220 - 20 gives 200.
    s.sheet.embedIn(host, Rect{10, 20, 310, 220});
    EXPECT_FALSE(s.sheet.isWindow());
    EXPECT_EQ(&host, s.sheet.parentWidget());
    EXPECT_EQ(QRect(10, 20, 300, 200), s.sheet.geometry());
    EXPECT_TRUE(s.sheet.isVisible());
    EXPECT_FALSE(s.sheet.okButton()->isVisible());
    EXPECT_TRUE(s.first.hasWindow());
    TypeInto(s.first.edit(), "12");
    // With the buttons hidden, the host calls apply() itself; it exchanges the current page and
    // then runs onApply.
    EXPECT_TRUE(s.sheet.apply());
    EXPECT_EQ(12, s.first.applyPeriod);
    EXPECT_TRUE(s.sheet.isVisible());
}

// A template dialog as a frameless child page: Enter and Escape reach its own handlers, not the
// sheet's OK and Cancel.
class KeyedPage : public PropertyPage {
public:
    KeyedPage() : PropertyPage("キー") {}
    std::vector<int32_t> commands;

protected:
    QWidget* createWindow(QWidget* parent) override {
        class Dialog : public TemplateDialog {
        public:
            // Keeps a reference to the page's vector, so the page has to outlive this window.
            Dialog(std::vector<int32_t>& commands)
                : TemplateDialog(PeriodPageTemplate(), nullptr), commands_(commands) {}

        protected:
            void onCommand(int32_t id) override {
                commands_.push_back(id);
                // The base handler still runs after the id is recorded; the end code checked by
                // the test depends on it.
                TemplateDialog::onCommand(id);
            }

        private:
            std::vector<int32_t>& commands_;
        };
        auto* dialog = new Dialog(commands);
        dialog->makeChildPage(parent);
        return dialog;
    }
};

TEST_F(Sheet, AChildPageTakesItsOwnEnterAndEscape) {
    kxtest::TestApp();
    KeyedPage page;
    PropertySheet sheet("設定");
    sheet.addPage(page);
    Show(sheet);
    ASSERT_TRUE(page.hasWindow());
    // The cast holds because createWindow returned a class derived from TemplateDialog.
    auto* dialog = static_cast<TemplateDialog*>(page.window());
    EXPECT_TRUE(dialog->isChildPage());
    EXPECT_FALSE(dialog->isWindow());
    auto* edit = static_cast<QLineEdit*>(ChildWindowById(dialog, kIdPeriod));
    edit->setFocus();
    kxtest::KeyClick(edit, Qt::Key_Return);
    kxtest::KeyClick(edit, Qt::Key_Escape);
    EXPECT_EQ((std::vector<int32_t>{kIdOkButton, kIdCancelButton}), page.commands);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(dialog->isVisible());
    // The end code is that of the last key, Escape. Ending a child page records the code but
    // leaves both the page and the sheet on screen.
    EXPECT_EQ(kIdCancelButton, dialog->endCode());
}

}  // namespace property_sheet_test
