// The dialog kit's template controls as a person uses them, and each pictured in a dark and a
// light palette (KX_RENDER_DIR keeps the pictures).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <climits>
#include <cstdlib>

#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlatTree.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/OwnerDrawCombo.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/SpinButton.h"
#include "platform/ui/TemplateDialog.h"

namespace template_controls_test {

using namespace platform::ui;

// Shows the window, asks for activation and runs events until Qt reports it visible. The ASSERT
// needs a void function and, on failure, returns from here only, so the calling test goes on to
// its own checks.
void Show(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return window.isVisible(); }));
}

// Shared by all tests below. gtest builds a new fixture before each test body, so the
// constructor's TestApp call comes before any widget is made; Qt widgets can't exist without a
// QApplication.
class Controls : public ::testing::Test {
protected:
    Controls() { kxtest::TestApp(); }
};

// The up arrow moves toward the maximum: its delta keeps the Windows design's sign.
TEST_F(Controls, SpinArrowsReportTheDeltaTowardTheMaximum) {
    // One key press on a range. minimum may be the larger number, which makes the delta toward the
    // maximum negative; position is what the spin and its buddy must show afterwards.
    struct Case {
        int32_t minimum, maximum, start;
        int key;
        int32_t delta, position;
    };
    // With 100..0 the maximum is 0, so Up from 50 gives delta -1 and 49; with 0..100 the same key
    // gives 1 and 51. The last three rows use spans too wide for int32_t (2000000000 - -1000000000
    // = 3000000000), so stepping and clamping must not overflow.
    const Case cases[] = {
        {100, 0, 50, Qt::Key_Up, -1, 49},  // the default range
        {0, 100, 50, Qt::Key_Up, 1, 51},
        {0, 100, 50, Qt::Key_Down, -1, 49},
        {100, 0, 0, Qt::Key_Up, -1, 0},  // held at the end, the delta still reported
        {INT_MIN, INT_MAX, INT_MAX, Qt::Key_Up, 1, INT_MAX},
        {INT_MIN, INT_MAX, INT_MIN, Qt::Key_Down, -1, INT_MIN},
        {-1000000000, 2000000000, 1999999999, Qt::Key_Up, 1, 2000000000},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no range, position or text carries over. The edit and the
        // spin are children of the window, which deletes them at the end of the round.
        QWidget window;
        auto* edit = new QLineEdit(&window);
        auto* spin = new SpinButton(&window);
        spin->setGeometry(100, 0, 16, 22);
        spin->setRange(c.minimum, c.maximum);
        spin->setBuddy(edit);
        spin->setPosition(c.start);
        std::vector<std::pair<int32_t, int32_t>> notices;
        // The callback gets the position before the step, together with the delta. Returning true
        // lets the step happen.
        spin->setOnDelta([&](int32_t position, int32_t delta) {
            notices.emplace_back(position, delta);
            return true;
        });
        Show(window);
        edit->setFocus();
        // The key goes to the edit, not to the spin: the spin has to react to arrow keys pressed
        // in its buddy.
        kxtest::KeyClick(edit, c.key);
        // One key press gives exactly one notice, even when the position is already at the end.
        // Stopping here on failure also keeps notices[0] below from reading an empty vector.
        ASSERT_EQ(1u, notices.size()) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(c.start, notices[0].first);
        EXPECT_EQ(c.delta, notices[0].second) << c.minimum << ".." << c.maximum;
        // The result is start plus delta, held inside the range: in 100..0, Up from 0 reports -1,
        // but the position stays 0 because -1 lies outside.
        EXPECT_EQ(c.position, spin->position());
        EXPECT_EQ(QString::number(c.position), edit->text());
    }
}

TEST_F(Controls, SpinClicksStepFromTheTypedPositionAndMayBeRefused) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* spin = new SpinButton(&window);
    spin->setGeometry(100, 0, 16, 22);
    spin->setRange(0, 100);
    spin->setBuddy(edit);
    // Captured by reference, so changing it later in the test changes the callback's answer for
    // the clicks that follow.
    bool allow = true;
    std::vector<int32_t> deltas;
    spin->setOnDelta([&](int32_t, int32_t delta) {
        deltas.push_back(delta);
        return allow;
    });
    Show(window);
    edit->setFocus();
    // Typing changes only the edit's text; the test never calls setPosition. The next click can
    // give 8 only if the spin takes its starting point from the buddy's text.
    kxtest::KeyClick(edit, Qt::Key_7, Qt::NoModifier, "7");
    // The spin is 22 pixels high, so its halves meet at 11: y = 4 is a step up and y = 18 a step
    // down.
    kxtest::MouseClick(spin, QPoint(8, 4));  // upper half
    EXPECT_EQ(QStringLiteral("8"), edit->text());
    kxtest::MouseClick(spin, QPoint(8, 18));  // lower half
    kxtest::MouseClick(spin, QPoint(8, 18));
    // The typed 7 goes to 8 with the first click, then to 7 and 6 with the two lower ones.
    EXPECT_EQ(6, spin->position());
    allow = false;
    kxtest::MouseClick(spin, QPoint(8, 4));
    EXPECT_EQ(6, spin->position());
    // Four clicks give four deltas. The refused one is still reported as 1, since the callback is
    // asked before the position moves.
    EXPECT_EQ((std::vector<int32_t>{1, -1, -1, 1}), deltas);
}

TEST_F(Controls, ListBoxSelectsOneOrManyAndKeepsItemDataAcrossInserts) {
    ListBox single(nullptr, ListSelection::Single);
    ListBox extended(nullptr, ListSelection::Extended);
    // Both modes go through the same inserts and the same mouse input, so the different selections
    // checked after the loop come from the mode alone.
    for (ListBox* list : {&single, &extended}) {
        list->resize(160, 200);
        for (const char* text : {"USD/JPY", "EUR/JPY", "GBP/JPY"}) {
            const int32_t index = list->addString(text);
            // Uses the index addString returned, so the three rows hold 100, 101 and 102.
            list->setItemData(index, 100 + index);
        }
        // The rows are now USD/JPY (100), AUD/JPY (42, set next), EUR/JPY (101) and GBP/JPY (102).
        // EUR/JPY moved from row 1 to row 2 and must bring its 101 along.
        EXPECT_EQ(1, list->insertString(1, "AUD/JPY"));
        list->setItemData(1, 42);
        EXPECT_EQ("EUR/JPY", list->text(2));
        EXPECT_EQ(101, list->itemData(2));
        EXPECT_EQ(42, list->itemData(1));
        // There are only four rows; data asked for a row that doesn't exist reads as 0.
        EXPECT_EQ(0, list->itemData(9));
        Show(*list);
        // visualItemRect is in viewport coordinates, which is why the mouse events below are sent
        // to viewport() and not to the list itself.
        const auto at = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
        // This click makes row 0 the anchor. The Shift press on row 2 then selects 0 to 2 in the
        // extended list, while the single list just moves its selection to row 2.
        kxtest::MouseClick(list->viewport(), at(0));
        kxtest::MouseMove(list->viewport(), at(2));
        kxtest::MousePress(list->viewport(), at(2), Qt::LeftButton, Qt::ShiftModifier);
        kxtest::MouseRelease(list->viewport(), at(2), Qt::LeftButton, Qt::ShiftModifier);
    }
    EXPECT_EQ((std::vector<int32_t>{2}), single.selectedRows());
    EXPECT_EQ(2, single.currentSelection());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), extended.selectedRows());
}

TEST_F(Controls, CheckListHasThreeStatesAndItsItemHeight) {
    CheckListBox list;
    list.resize(160, 120);
    list.setItemHeight(20);
    list.addString("始値");
    list.addString("高値");
    // The states are 0, 1 and 2. Setting 3 on the next line is refused and leaves the 2 in place.
    EXPECT_TRUE(list.setCheck(1, 2));
    EXPECT_FALSE(list.setCheck(1, 3));
    EXPECT_EQ(2, list.check(1));
    // A row that doesn't exist gives -1, which can't be confused with the unchecked state 0.
    EXPECT_EQ(-1, list.check(5));
    Show(list);
    EXPECT_EQ(20, list.visualItemRect(list.item(0)).height());
    // Space acts on the current row, so row 0 has to be made current before the key is sent.
    list.setCurrentRow(0);
    list.setFocus();
    kxtest::KeyClick(&list, Qt::Key_Space, Qt::NoModifier, " ");
    // Row 0 was never checked, so it starts at 0. The test asks only that Space leaves that state,
    // not which of the other two comes next.
    EXPECT_NE(0, list.check(0));
    // A list with two states refuses the value 2 that the list above accepted.
    CheckListBox twoStates(nullptr, CheckStates::Two);
    twoStates.addString("x");
    EXPECT_FALSE(twoStates.setCheck(0, 2));
}

TEST_F(Controls, FlatTreeNoticesSelectionsAndLetsItsOwnerSwallowKeys) {
    FlatTree tree;
    tree.resize(160, 120);
    for (const char* text : {"基本", "移動平均", "色"})
        tree.insertItem(text, 7 * (tree.itemCount() + 1));
    // The loop gave the items 7, 14 and 21, as itemCount() is read before each insert. This one
    // goes in at index 0 with data 1, so the item holding 7 moves to index 1.
    tree.insertItem("先頭", 1, 0);
    EXPECT_EQ("先頭", tree.text(0));
    EXPECT_EQ(7, tree.itemData(1));
    std::vector<int32_t> notices;
    tree.setOnSelectionChanged([&](int32_t index) { notices.push_back(index); });
    // Returning true swallows the key. Key_Down lies outside A to Z, so it still reaches the tree
    // and moves the selection.
    tree.setKeyFilter([](int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; });
    Show(tree);
    tree.setFocus();
    // Selecting from code gives a notice just as the key does: 1 comes from this call and 2 from
    // Key_Down. The swallowed S adds none.
    tree.selectItem(1);
    kxtest::KeyClick(&tree, Qt::Key_Down);
    kxtest::KeyClick(&tree, Qt::Key_S, Qt::NoModifier, "s");  // swallowed
    EXPECT_EQ(2, tree.selectedIndex());
    EXPECT_EQ((std::vector<int32_t>{1, 2}), notices);
    // The sum is 1 only when the first item has no children.
    EXPECT_EQ(1, tree.topLevelItem(0)->childCount() + 1);  // one level only
}

TEST_F(Controls, DatePickerShowsLiteralTextWithQuotes) {
    // The text is put in single quotes and each quote inside it is doubled. In a Qt date format,
    // quoted text is shown as it stands and a doubled quote shows as one, so letters in it aren't
    // read as date fields.
    EXPECT_EQ(QStringLiteral("'It''s'"), LiteralFormatText("It's"));
    DatePicker picker;
    picker.setFormat("yyyy" + LiteralFormatText("年") + "MM" + LiteralFormatText("月") + "dd" +
                     LiteralFormatText("日 (it's)"));
    // Dates go in and out as yyyymmdd, whatever the display format. 20261332 has month 13 and day
    // 32, so it is refused, and the checks below show that the earlier date is kept.
    ASSERT_TRUE(picker.setDateText("20261215"));
    EXPECT_FALSE(picker.setDateText("20261332"));
    EXPECT_EQ(QStringLiteral("2026年12月15日 (it's)"), picker.text());
    EXPECT_EQ("20261215", picker.dateText());
}

TEST_F(Controls, ListViewSortsRowsByTheirDataKeepingTextsAndSelection) {
    ListView view;
    view.insertColumn(-1, "No", 40);
    view.insertColumn(-1, "件数", 60);
    // Kept as text on purpose: compared as strings, "9" > "2" > "10", whereas as numbers 10 would
    // come first in descending order.
    const char* counts[] = {"9", "10", "2", "10"};
    for (int32_t r = 0; r < 4; ++r) {
        view.insertRow(-1, std::to_string(r + 1));
        view.setRowText(r, 1, counts[r]);
        // The row's data is its index into counts. sortRows passes these data values to the
        // comparison, not row numbers or cell texts, so the lambda can look the counts up.
        view.setRowData(r, r);
    }
    // Selects the row with No "3" and count "2", which the sort moves from row 2 to row 1.
    view.setRowSelected(2, true);
    // Counts as text, descending: rows with equal counts keep their order.
    view.sortRows([&](int64_t a, int64_t b) { return std::string(counts[a]) > counts[b]; });
    // The new order is 1, 3, 2, 4 by the No column: counts "9", "2", "10", "10". Rows 2 and 4 are
    // equal under the comparison, so they must stay in the order they were inserted.
    EXPECT_EQ("3", view.rowText(1, 0));
    EXPECT_EQ("2", view.rowText(2, 0));
    EXPECT_EQ("4", view.rowText(3, 0));
    EXPECT_EQ(
        std::vector<int64_t>({0, 2, 1, 3}),
        (std::vector<int64_t>{view.rowData(0), view.rowData(1), view.rowData(2), view.rowData(3)}));
    // The selection belongs to the row, not to its position: it moved to row 1 with No "3", and
    // row 2 is no longer selected.
    EXPECT_TRUE(view.rowSelected(1));
    EXPECT_FALSE(view.rowSelected(2));
}

TEST_F(Controls, ListViewHasPixelColumnsCheckBoxesAndRowSelection) {
    ListView view(nullptr, RowCheckBoxes::Yes);
    view.resize(300, 150);
    view.insertColumn(-1, "通貨ペア", 90);
    view.insertColumn(-1, "Bid", 60);
    // An index of -1 appends, and the call returns the index the row was given.
    EXPECT_EQ(0, view.insertRow(-1, "USD/JPY"));
    view.insertRow(-1, "EUR/JPY");
    view.setRowText(0, 1, "150.12");
    // Inserting at 1 pushes Bid to column 2, so "150.12" is now read there and the new column
    // starts out empty in rows that already exist. The widths move in the same way: 90, 70, 60.
    EXPECT_EQ(1, view.insertColumn(1, "名称", 70));  // texts move with their columns
    EXPECT_EQ("150.12", view.rowText(0, 2));
    EXPECT_EQ("", view.rowText(0, 1));
    EXPECT_EQ(90, view.columnWidthPixels(0));
    EXPECT_EQ(70, view.columnWidthPixels(1));
    EXPECT_EQ(60, view.columnWidthPixels(2));
    view.setRowData(1, 77);
    EXPECT_EQ(77, view.rowData(1));
    EXPECT_TRUE(view.setRowChecked(1, true));
    EXPECT_TRUE(view.rowChecked(1));
    EXPECT_FALSE(view.rowChecked(0));
    EXPECT_TRUE(view.setRowSelected(0, true));
    // Selecting a second row adds to the selection rather than replacing it, and deselecting row 0
    // later leaves row 1 selected.
    EXPECT_TRUE(view.setRowSelected(1, true));
    EXPECT_TRUE(view.rowSelected(0));
    view.setRowSelected(0, false);
    EXPECT_FALSE(view.rowSelected(0));
    EXPECT_TRUE(view.rowSelected(1));
    Show(view);
    // Read from the header after showing, since laying out the shown view must not stretch or
    // shrink the 90 pixels asked for.
    EXPECT_EQ(90, view.header()->sectionSize(0));
}

TEST_F(Controls, OwnerDrawComboDrawsWithTheCallersFunction) {
    OwnerDrawCombo combo(nullptr, 20);
    combo.resize(120, 24);
    combo.addItem("実線", 1);
    combo.addItem("点線", 2);
    EXPECT_EQ(2, combo.itemData(1));
    std::vector<std::pair<int32_t, bool>> drawn;
    combo.setDrawItem([&](QPainter& painter, const QRect& rect, int32_t index, bool selected) {
        drawn.emplace_back(index, selected);
        painter.setPen(QPen(Qt::red, 2, index == 0 ? Qt::SolidLine : Qt::DotLine));
        painter.drawLine(rect.left() + 2, rect.center().y(), rect.right() - 2, rect.center().y());
    });
    // The closed combo draws its current item, so after this the callback must be called with
    // index 1.
    combo.setCurrentIndex(1);
    // grab() paints the widget into a pixmap by itself, so the combo needn't be shown first.
    const QImage picture = combo.grab().toImage();
    ASSERT_FALSE(drawn.empty());
    // Only the last call is checked, so the number of calls made while painting doesn't matter.
    EXPECT_EQ(1, drawn.back().first);
    bool red = false;
    // Looks for the pen's exact red in any pixel, which proves that the callback's line reached
    // the picture without fixing where the dots of the dotted line fall.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            red = red || picture.pixelColor(x, y) == QColor(Qt::red);
    }
    EXPECT_TRUE(red);
}

// A plain square of the same 24 by 24 size as the buttons below, so a single pixel tells which
// state's image was drawn. fill() is needed because a new QImage holds uninitialised pixels.
QImage Filled(QColor color) {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

TEST_F(Controls, PictureButtonDrawsTheImageOfItsStateWithoutAFrame) {
    QWidget window;
    window.resize(100, 60);
    auto* button = new PictureButton(&window);
    button->setGeometry(10, 10, 24, 24);
    button->setImage(PictureState::Normal, Filled(Qt::blue));
    button->setImage(PictureState::Hot, Filled(Qt::green));
    button->setImage(PictureState::Pressed, Filled(Qt::red));
    button->setImage(PictureState::Disabled, Filled(Qt::gray));
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    Show(window);
    // Grabs the button again on each call, so it reads the state of that moment. The points are in
    // the button's own coordinates, from (0, 0) to (23, 23).
    const auto colourAt = [&](QPoint at) { return button->grab().toImage().pixelColor(at); };
    EXPECT_EQ(Qt::NoFocus, button->focusPolicy());
    EXPECT_EQ(QColor(Qt::blue), colourAt({0, 0}));  // corner: no border
    kxtest::MouseMove(button, QPoint(12, 12));
    EXPECT_EQ(PictureState::Hot, button->drawnState());
    EXPECT_EQ(QColor(Qt::green), colourAt({12, 12}));
    kxtest::MousePress(button, QPoint(12, 12));
    EXPECT_EQ(PictureState::Pressed, button->drawnState());
    EXPECT_EQ(QColor(Qt::red), colourAt({0, 0}));
    // The press alone doesn't count as a click; clicked comes with the release over the button,
    // once.
    kxtest::MouseRelease(button, QPoint(12, 12));
    EXPECT_EQ(1, clicks);
    // (80, 50) in the window is outside the button, which covers 10 to 33 both ways, so the hot
    // state ends.
    kxtest::MouseMove(&window, QPoint(80, 50));
    EXPECT_EQ(PictureState::Normal, button->drawnState());
    button->setEnabled(false);
    EXPECT_EQ(QColor(Qt::gray), colourAt({23, 23}));
}

// Pictures given as files are read when their state is first drawn: a file written after the
// button took its name is the one drawn, and one that cannot be read falls back as a missing
// picture does.
TEST_F(Controls, PictureButtonReadsTheFileOfAStateWhenItIsFirstDrawn) {
    kxtest::TempDir dir;
    // Only makes the path; no file exists until save() writes one.
    const auto name = [&dir](const char* file) { return QString::fromStdString(dir.file(file)); };
    QWidget window;
    window.resize(100, 60);
    auto* button = new PictureButton(&window);
    button->setGeometry(10, 10, 24, 24);
    // None of the three files exists yet. Reading them at this point would find nothing, so the
    // checks below pass only if the button keeps the name and reads later.
    button->setImageFile(PictureState::Normal, name("normal.png"));
    button->setImageFile(PictureState::Hot, name("missing.png"));
    button->setImageFile(PictureState::Disabled, name("disabled.png"));
    // Both files have to be written before Show, because the first painting is what reads the
    // normal picture.
    ASSERT_TRUE(Filled(Qt::blue).save(name("normal.png")));
    ASSERT_TRUE(Filled(Qt::gray).save(name("disabled.png")));
    Show(window);
    const auto colourAt = [&](QPoint at) { return button->grab().toImage().pixelColor(at); };
    EXPECT_EQ(QColor(Qt::blue), colourAt({0, 0}));
    EXPECT_EQ(QSize(24, 24), button->sizeHint());
    kxtest::MouseMove(button, QPoint(12, 12));
    // The state is still Hot although missing.png was never written; only the picture falls back,
    // to the blue of the normal state.
    EXPECT_EQ(PictureState::Hot, button->drawnState());
    EXPECT_EQ(QColor(Qt::blue), colourAt({12, 12}));
    button->setEnabled(false);
    EXPECT_EQ(QColor(Qt::gray), colourAt({23, 23}));
    // A picture set directly replaces the file named before.
    button->setImage(PictureState::Disabled, Filled(Qt::red));
    EXPECT_EQ(QColor(Qt::red), colourAt({23, 23}));
}

TEST_F(Controls, ColourButtonOffersAutomaticPaletteAndOther) {
    // Holds the scripted answers and records the requests in place of real dialogs. It is declared
    // before the scoped object that refers to it, so it is destroyed after that object.
    ScriptedCommonDialogs dialogs;
    ScopedCommonDialogs scoped(dialogs);
    ColorButton button;
    button.setColor(Rgb(255, 0, 0));
    button.setAutomatic(Rgb(40, 40, 40));
    std::vector<ColorRef> changes;
    // Set after the first colour and the automatic colour, so changes records just what the menu
    // actions below bring about.
    button.setOnChanged([&](ColorRef c) { changes.push_back(c); });
    // The menu is built but never opened: triggering its actions directly runs the same choices
    // without a pop-up's own event handling.
    QMenu* menu = button.buildDropDown();
    const QList<QAction*> actions = menu->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(QStringLiteral("Default"), actions.front()->text());
    EXPECT_EQ(QStringLiteral("Other..."), actions.back()->text());
    actions.front()->trigger();
    EXPECT_EQ(Rgb(40, 40, 40), button.color());
    // "Other..." opens the colour dialog on the current colour; a cancel changes nothing.
    dialogs.colors = {std::nullopt, Rgb(1, 2, 3)};
    // Takes the first scripted answer, nullopt, which stands for a cancel, so the colour stays.
    // The second trigger takes Rgb(1, 2, 3).
    actions.back()->trigger();
    EXPECT_EQ(Rgb(40, 40, 40), button.color());
    actions.back()->trigger();
    EXPECT_EQ(Rgb(1, 2, 3), button.color());
    ASSERT_EQ(2u, dialogs.colorRequests.size());
    // The dialog starts from the colour chosen through "Default", not from the red set at the
    // beginning.
    EXPECT_EQ(Rgb(40, 40, 40), dialogs.colorRequests[0].initial);
    // Three actions were triggered but only two changes reported: the cancelled dialog gives no
    // notice.
    EXPECT_EQ((std::vector<ColorRef>{Rgb(40, 40, 40), Rgb(1, 2, 3)}), changes);
    menu->deleteLater();
    ColorButton named;
    named.setAutomatic(0, "自動");
    QMenu* namedMenu = named.buildDropDown();
    EXPECT_EQ(QStringLiteral("自動"), namedMenu->actions().front()->text());
    namedMenu->deleteLater();
}

// A full set of colours for either theme. Dark and light differ in nearly every role, so a control
// that ignored its palette would stand out in the pictures or fail the pixel checks.
QPalette ThemePalette(bool dark) {
    QPalette p;
    const QColor window = dark ? QColor(32, 34, 40) : QColor(240, 240, 240);
    const QColor base = dark ? QColor(20, 22, 26) : QColor(255, 255, 255);
    const QColor text = dark ? QColor(225, 228, 232) : QColor(20, 20, 20);
    const QColor button = dark ? QColor(52, 56, 64) : QColor(225, 225, 225);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, dark ? QColor(38, 92, 160) : QColor(0, 120, 215));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    p.setColor(QPalette::Mid, dark ? QColor(80, 84, 92) : QColor(180, 180, 180));
    p.setColor(QPalette::Dark, dark ? QColor(100, 104, 112) : QColor(140, 140, 140));
    // Has to come after the ButtonText line above: setColor without a group sets all groups and
    // would overwrite this disabled grey.
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    return p;
}

// Records the palette each combo box face is drawn with: the style keeps its pictures of a face
// under that palette's key.
class ComboFaceRecorder final : public QProxyStyle {
public:
    // Keeps a copy of the palette and then lets the base style draw as usual. Copies of a QPalette
    // share their data, so the cacheKey() compared later is that of the palette used for drawing.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (control == CC_ComboBox)
            faces.push_back(option->palette);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    // mutable because drawComplexControl is const in QStyle, yet has to add to the list.
    mutable std::vector<QPalette> faces;
};

// A template's combo box on a page made again in the same colours is drawn with the palette of
// the first, so the style's pictures of its face are found again; in other colours it is drawn
// in those. Its picture is Qt's own combo box's.
TEST_F(Controls, TemplateComboOnAPageMadeAgainDrawsWithThePaletteOfItsColours) {
    // Outlives every page made in the lambda below; setStyle() doesn't take ownership, so the
    // combo must be gone before its style is.
    ComboFaceRecorder recorder;
    const DialogItem item{7, ControlKind::ComboBox, 0, 0, 80, 60, kStyleDropDownList, "", ""};
    // Each call makes a page and its combo and destroys both on return, so a second call with the
    // same colours really starts from a new page.
    const auto drawn = [&](bool dark, bool recorded) {
        QWidget page;
        page.setPalette(ThemePalette(dark));
        QWidget* combo = CreatePlainControl(&page, item);
        auto* plain = new QComboBox(&page);
        // The same text and size go to both boxes, overriding the item's own size, so that their
        // pictures can be compared pixel by pixel.
        for (QComboBox* box : {static_cast<QComboBox*>(combo), plain}) {
            box->addItem(QStringLiteral("最大25倍コース"));
            box->resize(140, 22);
        }
        if (recorded)
            combo->setStyle(&recorder);
        const QImage picture = combo->grab().toImage();
        if (!recorded) {
            EXPECT_EQ(plain->grab().toImage(), picture) << dark;
        }
    };
    for (const bool dark : {true, false})
        drawn(dark, false);
    drawn(true, true);
    drawn(true, true);
    drawn(false, true);
    // One face for each recorded call: dark, dark, light. The two calls before them drew without
    // the recorder and add nothing.
    ASSERT_EQ(3u, recorder.faces.size());
    // Equal colours aren't enough for equal keys: ThemePalette builds a new palette on each call,
    // with a key of its own. Matching keys mean that the second page's combo was drawn with the
    // very palette of the first.
    EXPECT_EQ(recorder.faces[0].cacheKey(), recorder.faces[1].cacheKey());
    EXPECT_NE(recorder.faces[0].cacheKey(), recorder.faces[2].cacheKey());
    EXPECT_EQ(ThemePalette(true).color(QPalette::Button),
              recorder.faces[1].color(QPalette::Button));
    EXPECT_EQ(ThemePalette(false).color(QPalette::Button),
              recorder.faces[2].color(QPalette::Button));
}

// Every control on one panel in the caller's palette: what it draws comes from that palette.
TEST_F(Controls, EachControlIsPicturedInADarkAndALightPalette) {
    for (const bool dark : {true, false}) {
        QWidget panel;
        panel.setPalette(ThemePalette(dark));
        panel.setAutoFillBackground(true);
        panel.resize(560, 260);
        auto* edit = new QLineEdit(&panel);
        edit->setGeometry(10, 10, 60, 22);
        auto* spin = new SpinButton(&panel);
        spin->setGeometry(70, 10, 16, 22);
        spin->setRange(0, 100);
        spin->setBuddy(edit);
        spin->setPosition(25);
        auto* list = new ListBox(&panel, ListSelection::Extended);
        list->setGeometry(10, 40, 110, 90);
        for (const char* text : {"USD/JPY", "EUR/JPY", "GBP/JPY"})
            list->addString(text);
        list->setSelected(1, true);
        auto* checks = new CheckListBox(&panel);
        checks->setGeometry(130, 40, 110, 90);
        checks->setItemHeight(20);
        for (const char* text : {"始値", "高値", "安値"})
            checks->addString(text);
        // The three rows end up in states 1, 2 and 0, so one picture shows each check state.
        checks->setCheck(0, 1);
        checks->setCheck(1, 2);
        auto* tree = new FlatTree(&panel);
        tree->setGeometry(250, 40, 100, 90);
        for (const char* text : {"基本", "移動平均", "色"})
            tree->insertItem(text);
        tree->selectItem(1);
        auto* date = new DatePicker(&panel);
        date->setGeometry(100, 10, 170, 22);
        date->setFormat("yyyy" + LiteralFormatText("年") + "MM" + LiteralFormatText("月") + "dd" +
                        LiteralFormatText("日"));
        date->setDateText("20261215");
        auto* view = new ListView(&panel, RowCheckBoxes::Yes);
        view->setGeometry(360, 40, 190, 90);
        view->insertColumn(-1, "ペア", 90);
        view->insertColumn(-1, "Bid", 70);
        view->insertRow(-1, "USD/JPY");
        view->setRowText(0, 1, "150.12");
        view->insertRow(-1, "EUR/JPY");
        view->setRowText(1, 1, "162.40");
        view->setRowChecked(0, true);
        view->setRowSelected(1, true);
        auto* combo = new OwnerDrawCombo(&panel, 18);
        combo->setGeometry(10, 140, 120, 24);
        combo->addItem("実線");
        // The pen is read from the panel's palette at drawing time, so the line is light in the
        // dark round and dark in the light one.
        combo->setDrawItem([&](QPainter& painter, const QRect& rect, int32_t, bool) {
            painter.setPen(QPen(panel.palette().color(QPalette::Text), 2));
            painter.drawLine(rect.left() + 4, rect.center().y(), rect.right() - 4,
                             rect.center().y());
        });
        combo->setCurrentIndex(0);
        auto* picture = new PictureButton(&panel);
        picture->setGeometry(140, 140, 24, 24);
        picture->setImage(PictureState::Normal, Filled(QColor(0, 150, 200)));
        auto* colour = new ColorButton(&panel);
        colour->setGeometry(180, 140, 60, 24);
        colour->setColor(Rgb(255, 0, 0));
        Show(panel);
        // The points read below are panel coordinates: (72, 13) is 2 right and 3 down inside the
        // spin at (70, 10), and (190, 152) is 10 right and 12 down inside the colour button at
        // (180, 140). Moving either control means moving its point.
        const QImage image = panel.grab().toImage();
        // The spin's face is the palette's button colour.
        EXPECT_EQ(ThemePalette(dark).color(QPalette::Button), image.pixelColor(72, 13)) << dark;
        // The colour button's swatch is its colour.
        EXPECT_EQ(QColor(255, 0, 0), image.pixelColor(190, 152)) << dark;
        // Without the variable the pictures go to the temporary folder. A folder named here must
        // already exist, since QImage::save doesn't create one and the failed ASSERT would end the
        // test.
        const char* dir = std::getenv("KX_RENDER_DIR");
        const QString folder = dir ? QString::fromLocal8Bit(dir) : QDir::tempPath();
        ASSERT_TRUE(image.save(
            folder + (dark ? "/dialog-kit-controls-dark.png" : "/dialog-kit-controls-light.png")));
    }
}

}  // namespace template_controls_test
