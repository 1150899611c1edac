// CKXGrid cell controls and mouse handling inside a real grid window: the edit cell's filters for
// typing and pasting and its focus loss, radio-button and bitmap-button clicks, the pressed
// picture, the condition rule when drawing, the tabbed drop-down list, column selection with its
// drag limit, cancel mode, the height a cell needs and a cell's own font.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KXGridEx/grid/CKXGrid.h"
#include "cells/GridRadioPictures.h"
#include "kxtest/GridEnvironment.h"
#include "kxtest/PaintCounter.h"
#include "kxtest/TestApp.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/Menu.h"
#include "platform/ui/RecordingContext.h"
#include "platform/ui/Window.h"

namespace {

using platform::grid::Rect;

std::shared_ptr<const platform::ui::Bitmap> SolidBitmap(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return platform::ui::Bitmap::fromImage(image);
}

// Pictures 1 (normal), 2 (pressed) and 3 (focus), each 30 x 10; colour index n is colour n.
struct Pictures {
    std::shared_ptr<const platform::ui::Bitmap> normal = SolidBitmap(30, 10, Qt::blue);
    std::shared_ptr<const platform::ui::Bitmap> pressed = SolidBitmap(30, 10, Qt::red);
    std::shared_ptr<const platform::ui::Bitmap> focus = SolidBitmap(30, 10, Qt::green);
};

GridEnvironment Environment(const Pictures& pictures) {
    GridEnvironment env = kxtest::PlainGridEnvironment();
    env.image = [&pictures](int index) -> std::shared_ptr<const platform::ui::Bitmap> {
        switch (index) {
            case 1:
                return pictures.normal;
            case 2:
                return pictures.pressed;
            case 3:
                return pictures.focus;
            default:
                return nullptr;
        }
    };
    return env;
}

// A screen window that keeps every message it receives, with a list grid of `cols` columns
// inside. describe() fills the body records before they are applied.
class GridScreen {
public:
    GridScreen(int cols, int records, const std::function<void(tagGridBodyInfo&)>& describe,
               int rowHeight = 20, int colSelect = 0,
               const std::function<void(GridEnvironment&)>& adjust = {}) {
        widget_.resize(600, 300);
        GridEnvironment env = Environment(pictures_);
        if (adjust) {
            adjust(env);
        }
        grid_ = std::make_unique<CKXGrid>(&widget_, std::move(env));
        grid_->setGeometry(0, 0, 600, 300);
        grid_->Initialize(0, false, "");
        tagGridHeaderInfo& header = grid_->SetGridHeaderInfo(1, cols);
        for (int c = 0; c < cols; ++c) {
            header.ppCells[0][c].szTitle = "H" + std::to_string(c);
            header.ppCells[0][c].nWidth = 80;
        }
        grid_->ApplyGridHeaderInfo(false);
        tagGridBodyInfo& body = grid_->SetGridBodyInfo(1, cols);
        body.nRowHeight = rowHeight;
        describe(body);
        tagGridStyleInfo& style = grid_->GetGridStyleInfo(true);
        style.nColSelect = colSelect;
        grid_->ApplyGridStyleInfo();
        grid_->SetDataCount(records, true, false);
        widget_.show();
    }

    CKXGrid& grid() { return *grid_; }
    QWidget* viewport() { return grid_->viewport(); }
    QWidget& window() { return widget_; }
    const Pictures& pictures() const { return pictures_; }

    // Centre of a body cell in viewport pixels.
    QPoint centre(int row, int col) {
        const Rect r = grid_->cellRect(row + grid_->GetHeaderRows(), col + 1);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    Rect rect(int row, int col) { return grid_->cellRect(row + grid_->GetHeaderRows(), col + 1); }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
        QMouseEvent event(type, QPointF(at), QPointF(viewport()->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &event);
    }
    void click(QPoint at) {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }

    // The messages received since the last call, after the posted ones were dispatched.
    std::vector<platform::Message> takeMessages() {
        platform::MessageQueue::ui().dispatchPending();
        return std::exchange(received_, {});
    }
    std::vector<platform::WParam> messagesOf(uint32_t message) {
        std::vector<platform::WParam> out;
        for (const auto& m : takeMessages()) {
            if (m.message == message) {
                out.push_back(m.wParam);
            }
        }
        return out;
    }

    // What drawing the body cell records.
    std::unique_ptr<platform::ui::RecordingContext> draw(int row, int col) {
        const int32_t gridRow = row + grid_->GetHeaderRows();
        auto dc = std::make_unique<platform::ui::RecordingContext>(
            Rect{0, 0, 600, 300}, platform::ui::QtMeasurerSource());
        const auto style = grid_->composeStyle(grid_->core(), gridRow, col + 1);
        grid_->drawCell(*dc, gridRow, col + 1, rect(row, col), style);
        return dc;
    }

private:
    QApplication& app_ = kxtest::TestApp();  // before any widget
    Pictures pictures_;
    QWidget widget_;
    std::vector<platform::Message> received_;
    platform::ui::MessageWindowBinding binding_{&widget_, [this](platform::Message& m) {
                                                    received_.push_back(m);
                                                    return platform::MessageResult{0};
                                                }};
    std::unique_ptr<CKXGrid> grid_;
};

platform::WParam Cell(int row, int col) {
    return static_cast<platform::WParam>((row & 0xFFFF) | ((col & 0xFFFF) << 16));
}

void Type(QWidget* editor, const std::string& keys) {
    for (const char ch : keys) {
        const QString text(QChar::fromLatin1(ch));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(editor, &press);
    }
}

void Paste(QWidget* editor, const std::string& clipboard) {
    platform::ui::SetClipboardText(clipboard);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    QCoreApplication::sendEvent(editor, &press);
}

TEST(CKXGridEditCell, TypingAndPastingGoThroughTheFilterAndLeavingStoresAndReports) {
    struct Case {
        int inputKind;
        std::string typed;
        std::string pasted;
        std::string expected;
        uint16_t maxLength = 0;
    };
    const Case cases[] = {
        {1, "1a2", "", "12"},        // a letter is refused, digits are taken
        {1, "7", "34x", "7"},        // a paste with a letter is refused as a whole
        {1, "7", "34", "734"},       // a paste of digits is taken
        {1, "1.", "", "1"},          // no point in kind 1
        {2, "1.5x", "", "1.5"},      // kind 2 takes the point
        {2, "", "1.5", "1.5"},       // a pasted 1.5 is accepted
        {2, "", "1,5", ""},          // but not a comma
        {0, "ab", "c-d", "abc-d"},   // no filter
        {1, "12345", "", "123", 3},  // the record's maximum length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.inputKind) + " typed " + c.typed + " pasted " +
                     c.pasted);
        GridScreen screen(2, 2, [&](tagGridBodyInfo& body) {
            body.ppCells[0][1].wControl = kControlBorderEdit;
            body.ppCells[0][1].nInputKind = c.inputKind;
            body.ppCells[0][1].wMaxLength = c.maxLength;
        });
        screen.grid().ApplyGridBodyInfo(0, -1, false);
        screen.click(screen.centre(1, 1));
        CKXGridEdit* editor = screen.grid().GetActiveEdit();
        ASSERT_NE(nullptr, editor);
        Type(editor, c.typed);
        if (!c.pasted.empty()) {
            Paste(editor, c.pasted);
        }
        EXPECT_EQ(c.expected, editor->text().toStdString());
        screen.takeMessages();
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(editor, &out);
        EXPECT_EQ(c.expected, screen.grid().GetCellValue(1, 1));
        // The screen hears of it at once (sent, not posted), once.
        const auto messages = screen.messagesOf(kGridEditKillFocusMessage);
        EXPECT_EQ(1u, messages.size());
        EXPECT_EQ(nullptr, screen.grid().GetActiveEdit());
    }
}

TEST(CKXGridEditCell, TheContextMenuPastesOnlyWhatTheFilterAccepts) {
    kxtest::TestApp();
    QWidget parent;
    CKXGridEdit editor(&parent, 1, {});
    // Whether the menu offers an enabled paste command; nullopt when it has none.
    const auto pasteEnabled = [&](const std::string& clipboard) -> std::optional<bool> {
        platform::ui::SetClipboardText(clipboard);
        const std::unique_ptr<QMenu> menu = editor.CreateContextMenu();
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(QLatin1String("&Paste"))) {
                return action->isEnabled();
            }
        }
        return std::nullopt;
    };
    EXPECT_EQ(std::optional<bool>(true), pasteEnabled("123"));
    EXPECT_EQ(std::optional<bool>(false), pasteEnabled("12a"));
    editor.setReadOnly(true);
    EXPECT_NE(std::optional<bool>(true), pasteEnabled("123"));
}

TEST(CKXGridEditCell, StaticAndReadOnlyCellsOpenNoEditor) {
    GridScreen screen(2, 1, [](tagGridBodyInfo&) {});
    screen.grid().ApplyGridBodyInfo(0, -1, false);
    screen.click(screen.centre(0, 0));
    EXPECT_EQ(nullptr, screen.grid().GetActiveEdit());
    screen.grid().SetCellControl(0, 1, kControlBorderEdit);  // read-only: the standard style
    EXPECT_FALSE(screen.grid().ActivateEdit(screen.grid().GetHeaderRows(), 2));
}

TEST(CKXGridRadioButtons, AClickOnATextChoosesItAndReportsTheButton) {
    GridScreen screen(
        2, 2,
        [](tagGridBodyInfo& body) {
            body.ppCells[0][0].wControl = kControlRadioButton;
            body.ppCells[0][0].nHorzAlign = 0;
            body.ppCells[0][0].ctrl.szText = "A\nB\nC";
        },
        60);
    CKXGrid& grid = screen.grid();
    grid.SetCellValue(1, 0, "1");
    // The drawing shows B selected: the selected picture stands in B's band.
    const auto drawn = screen.draw(1, 0)->callsOf<platform::ui::BitmapCall>();
    ASSERT_EQ(3u, drawn.size());  // one picture per button
    const auto texts = screen.draw(1, 0)->callsOf<platform::ui::TextCall>();
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ("B", texts[1].text);
    EXPECT_EQ(gridradio::ThemedPicture(true).get(), drawn[1].bitmap);
    EXPECT_EQ(gridradio::ThemedPicture(false).get(), drawn[0].bitmap);
    EXPECT_EQ(gridradio::ThemedPicture(false).get(), drawn[2].bitmap);
    EXPECT_TRUE(drawn[1].dest.top >= texts[1].rect.top &&
                drawn[1].dest.bottom <= texts[1].rect.bottom);

    screen.takeMessages();
    const QPoint onC{texts[2].rect.left + 3, (texts[2].rect.top + texts[2].rect.bottom) / 2};
    screen.click(onC);
    EXPECT_EQ("2", grid.GetCellValue(1, 0));
    EXPECT_EQ(std::vector<platform::WParam>{Cell(1, 0)},
              screen.messagesOf(kGridClickedButtonMessage));

    // The selected button again: the value stays, the click is still reported.
    screen.click(onC);
    EXPECT_EQ("2", grid.GetCellValue(1, 0));
    EXPECT_EQ(1u, screen.messagesOf(kGridClickedButtonMessage).size());

    // Right of every text: no button, nothing reported, nothing chosen.
    const Rect cell = screen.rect(1, 0);
    screen.click({cell.right - 3, onC.y()});
    EXPECT_EQ("2", grid.GetCellValue(1, 0));
    EXPECT_TRUE(screen.messagesOf(kGridClickedButtonMessage).empty());
}

TEST(CKXGridBitmapButton, OnlyTheDrawnPictureOfTheClickedRowIsTheButton) {
    GridScreen screen(2, 3, [](tagGridBodyInfo& body) {
        body.ppCells[0][0].wControl = kControlBitmapButton;
        body.ppCells[0][0].ctrl.nImageNormal = 1;
        body.ppCells[0][0].ctrl.nImagePressed = 2;
        body.ppCells[0][0].ctrl.nImageFocus = -1;
    });
    CKXGrid& grid = screen.grid();
    ASSERT_TRUE(grid.HasBitmapButtonImage());
    grid.renderToImage();  // draws every row: the last drawn is row 2
    screen.takeMessages();

    // Row 0: the picture is 10 pixels tall, centred in a 20-pixel cell.
    const Rect row0 = screen.rect(0, 0);
    screen.click(screen.centre(0, 0));
    EXPECT_EQ(std::vector<platform::WParam>{Cell(0, 0)},
              screen.messagesOf(kGridClickedButtonMessage));
    screen.click({row0.left + 5, row0.top + 2});  // above the picture: a plain cell click
    const auto messages = screen.takeMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(kGridClickedSelectMessage, messages[0].message);
    EXPECT_EQ(Cell(0, 0), messages[0].wParam);

    // Held down over the picture it shows the pressed picture; released, no longer.
    screen.mouse(QEvent::MouseButtonPress, screen.centre(2, 0));
    const auto pressed = screen.draw(2, 0)->callsOf<platform::ui::BitmapCall>();
    ASSERT_EQ(1u, pressed.size());
    EXPECT_EQ(screen.pictures().pressed.get(), pressed[0].bitmap);
    EXPECT_EQ(row0.width(), pressed[0].dest.width());  // stretched over the cell's width
    EXPECT_EQ(10, pressed[0].dest.height());
    screen.mouse(QEvent::MouseButtonRelease, screen.centre(2, 0), Qt::NoButton);
    const auto released = screen.draw(2, 0)->callsOf<platform::ui::BitmapCall>();
    ASSERT_EQ(1u, released.size());
    EXPECT_NE(screen.pictures().pressed.get(), released[0].bitmap);
}

// Guards the button joined over several rows (a list's group of orders) that answered only a
// click on the part of its picture in its first row, and reported a click on a later row as that
// row's own: the whole picture is the button, reported as the range's first row.
TEST(CKXGridBitmapButton, AButtonCoveringSeveralRowsIsOneButtonReportedAtItsFirstRow) {
    GridScreen screen(2, 6, [](tagGridBodyInfo& body) {
        body.ppCells[0][0].wControl = kControlBitmapButton;
        body.ppCells[0][0].ctrl.nImageNormal = 1;
        body.ppCells[0][0].ctrl.nImagePressed = 2;
        body.ppCells[0][0].ctrl.nImageFocus = -1;
    });
    CKXGrid& grid = screen.grid();
    grid.SetCoveredCells(1, 0, 4, 0);  // rows 1 to 4 share one button, its picture in the middle
    grid.renderToImage();
    screen.takeMessages();
    const Rect first = screen.rect(1, 0);
    const Rect last = screen.rect(4, 0);
    const int middle = (first.top + last.bottom) / 2;
    for (const int y : {middle - 4, middle + 4}) {
        SCOPED_TRACE(y);
        screen.click({(first.left + first.right) / 2, y});
        EXPECT_EQ(std::vector<platform::WParam>{Cell(1, 0)},
                  screen.messagesOf(kGridClickedButtonMessage));
    }
    // The covered rows away from the picture are no button.
    screen.click({(first.left + first.right) / 2, first.top + 3});
    EXPECT_TRUE(screen.messagesOf(kGridClickedButtonMessage).empty());
}

TEST(CKXGridBitmapButton, TheCurrentButtonShowsTheFocusPictureWhileTheGridHasTheFocus) {
    GridScreen screen(2, 2, [](tagGridBodyInfo& body) {
        body.ppCells[0][0].wControl = kControlBitmapButton;
        body.ppCells[0][0].ctrl.nImageNormal = 1;
        body.ppCells[0][0].ctrl.nImagePressed = 2;
        body.ppCells[0][0].ctrl.nImageFocus = 3;
    });
    screen.window().activateWindow();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return screen.window().isActiveWindow(); }));
    screen.grid().setFocus();
    ASSERT_TRUE(screen.grid().hasFocus());
    const auto picture = [&](int row) {
        const auto calls = screen.draw(row, 0)->callsOf<platform::ui::BitmapCall>();
        return calls.size() == 1 ? calls[0].bitmap : nullptr;
    };
    EXPECT_EQ(screen.pictures().normal.get(), picture(1));  // no current cell yet
    screen.click(screen.centre(1, 0));
    EXPECT_EQ(screen.pictures().focus.get(), picture(1));
    EXPECT_EQ(screen.pictures().normal.get(), picture(0));
    screen.grid().clearFocus();
    EXPECT_EQ(screen.pictures().normal.get(), picture(1));
}

TEST(CKXGridBitmapButton, AMissingPressedOrFocusPictureIsReportedAndTheNormalOneServes) {
    GridScreen screen(1, 1, [](tagGridBodyInfo&) {});
    CKXGrid& grid = screen.grid();
    EXPECT_TRUE(grid.LoadBitmapButtonImages(1, 2, 3));
    EXPECT_FALSE(grid.LoadBitmapButtonImages(1, 9, -1));
    EXPECT_TRUE(grid.HasBitmapButtonImage());
    EXPECT_FALSE(grid.LoadBitmapButtonImages(9, -1, -1));
    EXPECT_FALSE(grid.HasBitmapButtonImage());
}

TEST(CKXGridDrawing, AConditionalControlShowsOnlyWhileItsReferenceHoldsTheCondition) {
    struct Case {
        uint16_t control;
        std::string reference;
        bool shown;
    };
    const Case cases[] = {
        {kControlBitmapButton, "Yes", true}, {kControlBitmapButton, "YES", true},
        {kControlBitmapButton, "No", false}, {kControlBitmapButton, "", false},
        {kControlRadioButton, "yes", true},  {kControlRadioButton, "Yess", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " reference \"" + c.reference + "\"");
        GridScreen screen(2, 1, [&](tagGridBodyInfo& body) {
            body.ppCells[0][0].wControl = c.control;
            body.ppCells[0][0].ctrl.nImageNormal = 1;
            body.ppCells[0][0].ctrl.szText = "A\nB";
            body.ppCells[0][0].ctrl.bCondition = true;
            body.ppCells[0][0].ctrl.nRefCol = 1;
            body.ppCells[0][0].ctrl.szCondition = "yes";
        });
        screen.grid().SetCellValue(0, 1, c.reference);
        const auto dc = screen.draw(0, 0);
        ASSERT_FALSE(dc->calls().empty());
        // Hidden: the last thing drawn is the cell's background over the whole cell.
        const auto* last = std::get_if<platform::ui::FillRectCall>(&dc->calls().back().call);
        const bool paintedOver = last && last->rect == screen.rect(0, 0);
        EXPECT_EQ(!c.shown, paintedOver);
    }
}

TEST(CKXGridTabbedCombo, ShowsTheTextOfTheKeyAndAChoiceStoresItsKey) {
    GridScreen screen(
        2, 2, [](tagGridBodyInfo& body) { body.ppCells[0][0].wControl = kControlTabbedCombo; });
    CKXGrid& grid = screen.grid();
    grid.ApplyGridBodyInfo(0, -1, false);
    grid.SetTabbedComboChoiceList(1, 0, "1\tJPY\n2\tUSD\n3\tEUR", "0", "1", "0");
    grid.SetCellValue(1, 0, "2");
    const auto texts = screen.draw(1, 0)->callsOf<platform::ui::TextCall>();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ("USD", texts[0].text);
    EXPECT_EQ("2", grid.GetCellValue(1, 0));  // the stored value is the key

    platform::ui::ScriptedPopupMenuRunner runner;
    platform::ui::ScopedPopupMenuRunner scoped(runner);
    runner.chooseNext(3);
    screen.click(screen.centre(1, 0));
    ASSERT_EQ(1u, runner.shown().size());
    EXPECT_EQ((std::vector<std::string>{"JPY", "[x] USD", "EUR"}), runner.shown()[0].items);
    EXPECT_EQ("3", grid.GetCellValue(1, 0));

    // All columns with their titles; nothing chosen leaves the value.
    grid.SetTabbedComboChoiceList(1, 0, "1\tJPY\n2\tUSD", "0", "1", "1", "Code\tName");
    screen.click(screen.centre(1, 0));
    ASSERT_EQ(2u, runner.shown().size());
    EXPECT_EQ((std::vector<std::string>{"Code Name", "-", "1  JPY", "2  USD"}),
              runner.shown()[1].items);
    EXPECT_EQ("3", grid.GetCellValue(1, 0));
    const auto unknown = screen.draw(1, 0)->callsOf<platform::ui::TextCall>();
    ASSERT_EQ(1u, unknown.size());
    EXPECT_EQ("3", unknown[0].text);  // a key without a choice shows as it is

    // A read-only cell made a list by the program shows its text but does not open.
    grid.SetCellControl(0, 1, kControlTabbedCombo);
    grid.SetTabbedComboChoiceList(0, 1, "1\tJPY", "0", "1", "0");
    grid.SetCellValue(0, 1, "1");
    EXPECT_EQ("JPY", screen.draw(0, 1)->callsOf<platform::ui::TextCall>().at(0).text);
    screen.click(screen.centre(0, 1));
    EXPECT_EQ(2u, runner.shown().size());
}

TEST(CKXGridColumnSelection, AHeaderPressSelectsItsColumnAndADragStopsAtTheLimit) {
    GridScreen screen(
        6, 3, [](tagGridBodyInfo&) {}, 20, /*colSelect=*/2);
    CKXGrid& grid = screen.grid();
    const int h = grid.GetHeaderRows();
    const auto header = [&](int col) {
        const Rect r = grid.cellRect(0, col + 1);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    screen.mouse(QEvent::MouseButtonPress, header(1));
    using Selection = std::vector<platform::grid::GridRange>;
    const int last = grid.core().rowCount();
    EXPECT_EQ((Selection{{h, 2, last, 2}}), grid.core().selection());
    EXPECT_EQ(std::vector<platform::WParam>{Cell(0, 1)},
              screen.messagesOf(kGridClickedHeaderMessage));
    screen.mouse(QEvent::MouseMove, header(2));
    EXPECT_EQ((Selection{{h, 2, last, 3}}), grid.core().selection());
    screen.mouse(QEvent::MouseMove, header(5));  // beyond column nColSelect + 1
    EXPECT_EQ((Selection{{h, 2, last, 3}}), grid.core().selection());
    screen.mouse(QEvent::MouseMove, header(0));
    EXPECT_EQ((Selection{{h, 1, last, 2}}), grid.core().selection());
    screen.mouse(QEvent::MouseButtonRelease, header(0), Qt::NoButton);
    EXPECT_TRUE(grid.core().selection().empty());

    // Without column selection a header press selects nothing.
    GridScreen plain(6, 3, [](tagGridBodyInfo&) {});
    plain.mouse(QEvent::MouseButtonPress, header(1));
    EXPECT_TRUE(plain.grid().core().selection().empty());
}

TEST(CKXGridCancelMode, EndsAColumnWidthDragAndAColumnSelection) {
    GridScreen screen(
        4, 3, [](tagGridBodyInfo&) {}, 20, 3);
    CKXGrid& grid = screen.grid();
    const Rect h0 = grid.cellRect(0, 1);
    const int width = grid.core().colWidth(1);
    const int y = (h0.top + h0.bottom) / 2;
    screen.mouse(QEvent::MouseButtonPress, {h0.right - 1, y});
    ASSERT_TRUE(grid.isTrackingColWidth());
    screen.mouse(QEvent::MouseMove, {h0.right + 29, y});
    EXPECT_EQ(width + 30, grid.core().colWidth(1));
    grid.HandleMessage(kCancelModeMessage, 0, 0);
    EXPECT_FALSE(grid.isTrackingColWidth());
    EXPECT_EQ(width, grid.core().colWidth(1));  // the drag is undone
    screen.mouse(QEvent::MouseMove, {h0.right + 50, y});
    EXPECT_EQ(width, grid.core().colWidth(1));  // and no later move continues it
    screen.mouse(QEvent::MouseButtonRelease, {h0.right + 50, y}, Qt::NoButton);

    // A column selection stops growing once cancelled.
    const Rect h1 = grid.cellRect(0, 2);
    screen.mouse(QEvent::MouseButtonPress, {(h1.left + h1.right) / 2, y});
    const auto selected = grid.core().selection();
    ASSERT_EQ(1u, selected.size());
    grid.cancelMode();
    const Rect h2 = grid.cellRect(0, 3);
    screen.mouse(QEvent::MouseMove, {(h2.left + h2.right) / 2, y});
    EXPECT_EQ(selected, grid.core().selection());
}

TEST(CKXGridCellSize, RowHeightToFitFollowsWrappingFontAndColumnWidth) {
    GridScreen screen(2, 2, [](tagGridBodyInfo& body) { body.ppCells[0][1].bWrapText = true; });
    CKXGrid& grid = screen.grid();
    grid.ApplyGridBodyInfo(0, -1, false);
    const std::string words = "one two three four five six seven eight nine ten";
    grid.SetCellValue(0, 0, words);
    grid.SetCellValue(0, 1, words);
    const int single = grid.GetRowHeightToFit(0, 0);
    const int wrapped = grid.GetRowHeightToFit(0, 1);
    EXPECT_GT(single, 10);
    EXPECT_LT(single, 30);
    EXPECT_GE(wrapped, 3 * (single - 2));  // at least three lines in an 80-pixel column

    platform::ui::LogicalFont big = platform::ui::LogicalFont::fromPoints("DejaVu Sans", 20, 700);
    grid.SetCellFont(0, 0, big);
    EXPECT_GT(grid.GetRowHeightToFit(0, 0), single + 10);
    const auto texts = screen.draw(0, 0)->callsOf<platform::ui::TextCall>();
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(big.height, texts[0].font.height);
    EXPECT_EQ(700, texts[0].font.weight);

    grid.core().setColWidth(1, 1, 0);
    EXPECT_EQ(0, grid.GetRowHeightToFit(0, 0));
    EXPECT_EQ(0, grid.GetRowHeightToFit(0, 9));
}

}  // namespace

namespace {

// The windows laid over a table grid go back on top when the stacking changes, and never from a
// paint: a raise repaints the grid beneath, so a paint that raised painted again.
TEST(CKXGridTable, TheChildWindowsLaidOverTheTableGoBackOnTopWhenTheStackingChanges) {
    kxtest::TestApp();
    Pictures pictures;
    QWidget form;
    form.resize(300, 200);
    QWidget child(&form);  // made first: below the grid
    child.setGeometry(10, 10, 50, 20);
    QWidget hidden(&form);  // shown later
    hidden.setGeometry(70, 10, 50, 20);
    hidden.hide();
    CKXGrid grid(&form, Environment(pictures));
    grid.setGeometry(0, 0, 300, 200);
    grid.Initialize(1, false, "");
    grid.SetGridTableInfo(2, 2);
    grid.ApplyGridTableInfo(false);
    grid.m_bRedrawChildren = 1;
    grid.m_arrChildWnd = {&child, &hidden};
    const auto above = [&](const QWidget& w) {
        return form.children().indexOf(&w) > form.children().indexOf(&grid);
    };
    form.show();
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }));
    EXPECT_TRUE(above(child)) << "shown";

    child.lower();
    EXPECT_TRUE(above(child)) << "lowered";
    grid.raise();
    EXPECT_TRUE(above(child)) << "grid raised";
    hidden.show();
    EXPECT_TRUE(above(hidden)) << "shown later";

    // A paint leaves the stacking as it finds it.
    grid.m_bRedrawChildren = 0;
    grid.raise();
    grid.m_bRedrawChildren = 1;
    ASSERT_FALSE(above(child));
    grid.viewport()->repaint();
    EXPECT_FALSE(above(child)) << "a paint raised a window";
    grid.RaiseChildWindows();
    EXPECT_TRUE(above(child));
    EXPECT_TRUE(above(hidden));

    // A list grid lays nothing over itself.
    CKXGrid list(&form, Environment(pictures));
    list.Initialize(0, false, "");
    list.m_bRedrawChildren = 1;
    list.m_arrChildWnd = {&child};
    list.show();
    EXPECT_LT(form.children().indexOf(&child), form.children().indexOf(&list));
}

TEST(CKXGridCellSize, ABitmapButtonNeedsItsTallestPicture) {
    GridScreen screen(1, 1, [](tagGridBodyInfo& body) {
        body.ppCells[0][0].wControl = kControlBitmapButton;
        body.ppCells[0][0].ctrl.nImageNormal = 1;
        body.ppCells[0][0].ctrl.nImagePressed = -1;
        body.ppCells[0][0].ctrl.nImageFocus = -1;
    });
    EXPECT_EQ(10 + 2, screen.grid().GetRowHeightToFit(0, 0));
}

}  // namespace

namespace {

TEST(CKXGridCheckBox, AClickOnTheBoxTogglesTheValueAndReportsTheButton) {
    for (const uint16_t control : {kControlCheckBox, kControlCheckBox3d}) {
        SCOPED_TRACE(control);
        GridScreen screen(2, 2, [&](tagGridBodyInfo& body) {
            body.ppCells[0][0].wControl = control;
            body.ppCells[0][0].nHorzAlign = 1;  // the box stands in the middle
        });
        CKXGrid& grid = screen.grid();
        const auto markLines = [&] {
            return screen.draw(1, 0)->callsOf<platform::ui::LineCall>().size();
        };
        grid.SetCellValue(1, 0, "0");
        const size_t unchecked = markLines();
        screen.takeMessages();
        screen.click(screen.centre(1, 0));
        EXPECT_EQ("1", grid.GetCellValue(1, 0));
        EXPECT_GT(markLines(), unchecked);  // the check mark is drawn
        EXPECT_EQ(std::vector<platform::WParam>{Cell(1, 0)},
                  screen.messagesOf(kGridClickedButtonMessage));
        screen.click(screen.centre(1, 0));
        EXPECT_EQ("0", grid.GetCellValue(1, 0));
        // Beside the box (no caption): nothing happens.
        const Rect cell = screen.rect(1, 0);
        screen.click({cell.left + 3, (cell.top + cell.bottom) / 2});
        EXPECT_EQ("0", grid.GetCellValue(1, 0));
        EXPECT_EQ(1u, screen.messagesOf(kGridClickedButtonMessage).size());
        // A read-only check box (made one by the program) does not change.
        grid.SetCellControl(0, 1, control);
        grid.SetCellValue(0, 1, "1");
        screen.click(screen.centre(0, 1));
        EXPECT_EQ("1", grid.GetCellValue(0, 1));
    }
}

}  // namespace

namespace {

// Guards the order the screens rely on: a click elsewhere first ends the edit (the text stored,
// the screen told), then is handled as a click.
TEST(CKXGridEditCell, AClickElsewhereEndsTheEditBeforeItIsHandled) {
    GridScreen screen(2, 2, [](tagGridBodyInfo& body) {
        body.ppCells[0][1].wControl = kControlBorderEdit;
        body.ppCells[0][1].nInputKind = 1;
    });
    CKXGrid& grid = screen.grid();
    grid.ApplyGridBodyInfo(0, -1, false);
    screen.window().activateWindow();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return screen.window().isActiveWindow(); }));
    screen.click(screen.centre(0, 1));
    CKXGridEdit* editor = grid.GetActiveEdit();
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(editor->hasFocus());
    Type(editor, "42");
    screen.takeMessages();
    screen.mouse(QEvent::MouseButtonPress, screen.centre(1, 0));
    EXPECT_EQ(nullptr, grid.GetActiveEdit());
    EXPECT_EQ("42", grid.GetCellValue(0, 1));
    const auto messages = screen.takeMessages();
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(kGridEditKillFocusMessage, messages[0].message);
    EXPECT_EQ(kGridClickedSelectMessage, messages[1].message);
    EXPECT_EQ(Cell(1, 0), messages[1].wParam);
    screen.mouse(QEvent::MouseButtonRelease, screen.centre(1, 0), Qt::NoButton);
}

}  // namespace

namespace {

// A mouse event delivered where a person's pointer would deliver it: to the editor when one
// covers the point, else to the grid's viewport (point in viewport pixels).
void MouseAt(GridScreen& screen, QEvent::Type type, QPoint at) {
    QWidget* target = screen.viewport()->childAt(at);
    if (target == nullptr) {
        target = screen.viewport();
    }
    const QPoint local = target->mapFrom(screen.viewport(), at);
    const bool release = type == QEvent::MouseButtonRelease;
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton,
                      release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

TEST(CKXGridEditCell, TheActivationFlagsChooseAClickOrADoubleClickToStartEditing) {
    struct Case {
        const char* name;
        std::optional<uint32_t> flags;  // nullopt: the grid's default
        bool openAfterClick;
        bool openAfterDoubleClick;
    };
    const Case cases[] = {
        {"default", std::nullopt, true, true},
        {"click in the text", kActivateOnClickInText, true, true},
        {"double click", kActivateOnDoubleClick, false, true},
        {"click or double click", kActivateOnClick | kActivateOnDoubleClick, true, true},
        {"neither", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridScreen screen(2, 2, [](tagGridBodyInfo& body) {
            body.ppCells[0][1].wControl = kControlBorderEdit;
            body.ppCells[0][1].nInputKind = 1;
        });
        CKXGrid& grid = screen.grid();
        grid.ApplyGridBodyInfo(0, -1, false);
        if (c.flags) {
            grid.SetActivateCellFlags(*c.flags);
        }
        grid.SetCellValue(1, 1, "123456");
        const Rect cell = screen.rect(1, 1);
        const QPoint at{cell.left + 12, (cell.top + cell.bottom) / 2};
        // The editor that a gesture opened shows the value with the caret at the character
        // under the pointer.
        const auto checkOpened = [&](const char* gesture) {
            SCOPED_TRACE(gesture);
            CKXGridEdit* editor = grid.GetActiveEdit();
            ASSERT_NE(nullptr, editor);
            EXPECT_EQ("123456", editor->text().toStdString());
            EXPECT_EQ(editor->cursorPositionAt(editor->mapFrom(screen.viewport(), at)),
                      editor->cursorPosition());
            EXPECT_FALSE(editor->hasSelectedText());
        };
        screen.takeMessages();
        MouseAt(screen, QEvent::MouseButtonPress, at);
        MouseAt(screen, QEvent::MouseButtonRelease, at);
        EXPECT_EQ(c.openAfterClick, grid.GetActiveEdit() != nullptr) << "after one click";
        if (c.openAfterClick) {
            checkOpened("click");
        }
        MouseAt(screen, QEvent::MouseButtonDblClick, at);
        MouseAt(screen, QEvent::MouseButtonRelease, at);
        EXPECT_EQ(c.openAfterDoubleClick, grid.GetActiveEdit() != nullptr)
            << "after the double click";
        if (c.openAfterDoubleClick && !c.openAfterClick) {
            checkOpened("double click");
        }
        if (!c.openAfterClick) {
            // The double click reached the grid and the screen hears of it.
            EXPECT_EQ(std::vector<platform::WParam>{Cell(1, 1)},
                      screen.messagesOf(kGridDoubleClickedMessage));
        }
    }
}

// Guards the edit cell's filter against the paths that bypassed it: a middle-click paste of
// the selection clipboard and input-method text went in unfiltered.
TEST(CKXGridEditCell, NoPathBringsInACharacterTheFilterRefuses) {
    struct Case {
        const char* name;
        int inputKind;
        std::function<void(CKXGridEdit&)> act;
        const char* expected;  // after "12" was typed
    };
    const auto middleClick = [](const QString& selection) {
        return [selection](CKXGridEdit& editor) {
            const QPoint at{editor.width() - 2, editor.height() / 2};
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (clipboard->supportsSelection()) {
                clipboard->setText(selection, QClipboard::Selection);
                QTest::mouseClick(&editor, Qt::MiddleButton, Qt::NoModifier, at);
                return;
            }
            // No selection clipboard here (offscreen): the press and release still come,
            // followed by the insertion the line edit's middle-click handler makes where there
            // is one.
            QTest::mousePress(&editor, Qt::MiddleButton, Qt::NoModifier, at);
            QTest::mouseRelease(&editor, Qt::MiddleButton, Qt::NoModifier, at);
            editor.insert(selection);
        };
    };
    const auto commit = [](const QString& text) {
        return [text](CKXGridEdit& editor) {
            QInputMethodEvent event;
            event.setCommitString(text);
            QCoreApplication::sendEvent(&editor, &event);
        };
    };
    const Case cases[] = {
        {"middle click, digits", 1, middleClick("34"), "1234"},
        {"middle click, a letter among digits", 1, middleClick("3x4"), "12"},
        {"middle click, a point in kind 1", 1, middleClick("3.4"), "12"},
        {"middle click, a point in kind 2", 2, middleClick("3.4"), "123.4"},
        {"middle click, no filter", 0, middleClick("ab"), "12ab"},
        {"input method, digits", 1, commit("3"), "123"},
        {"input method, full-width digits", 1, commit(QString::fromUtf8("３")), "12"},
        {"input method, a letter", 2, commit("a"), "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridScreen screen(2, 2, [&](tagGridBodyInfo& body) {
            body.ppCells[0][1].wControl = kControlBorderEdit;
            body.ppCells[0][1].nInputKind = c.inputKind;
        });
        screen.grid().ApplyGridBodyInfo(0, -1, false);
        screen.click(screen.centre(1, 1));
        CKXGridEdit* editor = screen.grid().GetActiveEdit();
        ASSERT_NE(nullptr, editor);
        QTest::keyClicks(editor, "12");
        ASSERT_EQ("12", editor->text().toStdString());
        c.act(*editor);
        EXPECT_EQ(c.expected, editor->text().toStdString());
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(editor, &out);
        EXPECT_EQ(c.expected, screen.grid().GetCellValue(1, 1)) << "the cell keeps what it showed";
    }
}

TEST(CKXGridRadioButtons, ThemedPicturesWhileVisualThemesAreOnElseThe3DPictures) {
    struct Case {
        const char* name;
        bool themed;
    };
    for (const Case& c : {Case{"visual themes on", true}, Case{"visual themes off", false}}) {
        SCOPED_TRACE(c.name);
        GridScreen screen(
            2, 2,
            [](tagGridBodyInfo& body) {
                body.ppCells[0][0].wControl = kControlRadioButton;
                body.ppCells[0][0].ctrl.szText = "買\n売";
            },
            40, 0,
            [&](GridEnvironment& env) {
                if (!c.themed) {
                    env.radioPicture = [](bool) { return nullptr; };
                }
            });
        CKXGrid& grid = screen.grid();
        grid.SetCellValue(0, 0, "0");
        const auto pictureOf = [&](bool selected) {
            return (c.themed ? gridradio::ThemedPicture(selected)
                             : gridradio::ThreeDPicture(selected))
                .get();
        };
        const auto drawn = screen.draw(0, 0)->callsOf<platform::ui::BitmapCall>();
        ASSERT_EQ(2u, drawn.size());
        EXPECT_EQ(pictureOf(true), drawn[0].bitmap);
        EXPECT_EQ(pictureOf(false), drawn[1].bitmap);
        for (const auto& call : drawn) {
            EXPECT_EQ(gridradio::kPictureSize, call.dest.width());
            EXPECT_EQ(gridradio::kPictureSize, call.dest.height());
        }
        // The pictures differ by state and show on the cell as drawn.
        EXPECT_FALSE(pictureOf(true)->image() == pictureOf(false)->image());
        const QImage shot = grid.renderToImage();
        if (const char* folder = std::getenv("KX_GRID_PICTURES")) {
            shot.save(QString::fromStdString(std::string(folder) + "/grid-radio-" +
                                             (c.themed ? "themed" : "3d") + ".png"));
        }
        const QPoint centre{(drawn[0].dest.left + drawn[0].dest.right) / 2,
                            (drawn[0].dest.top + drawn[0].dest.bottom) / 2};
        const QRgb expectedDot = pictureOf(true)->image().pixel(gridradio::kPictureSize / 2,
                                                                gridradio::kPictureSize / 2);
        if (qAlpha(expectedDot) == 255) {
            EXPECT_EQ(expectedDot, shot.pixel(centre));
        }
    }
}

}  // namespace

namespace {

using kxtest::PaintCounter;

// Guards a table grid with windows laid over it that painted for ever: each paint raised the
// windows, and each raise repainted the grid beneath them.
TEST(CKXGridTable, WindowsLaidOverTheTableCostABoundedNumberOfPaints) {
    kxtest::TestApp();
    Pictures pictures;
    QWidget form;
    form.resize(300, 200);
    std::vector<std::unique_ptr<QPushButton>> buttons;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(std::make_unique<QPushButton>("B", &form));  // made first: below the grid
        buttons.back()->setGeometry(10 + 60 * i, 10, 50, 20);
    }
    CKXGrid grid(&form, Environment(pictures));
    grid.setGeometry(0, 0, 300, 200);
    grid.Initialize(1, false, "");
    grid.SetGridTableInfo(2, 4);
    grid.ApplyGridTableInfo(false);
    grid.m_bRedrawChildren = 1;
    grid.m_arrChildWnd = {buttons[0].get(), buttons[1].get(), buttons[2].get()};
    PaintCounter paints(grid.viewport());
    form.show();
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }));
    kxtest::PumpUntil([] { return false; }, 300);
    const int settled = paints.paints;
    EXPECT_LE(settled, 6);
    kxtest::PumpUntil([] { return false; }, 300);
    EXPECT_EQ(settled, paints.paints) << "nothing changed, so nothing is painted";
    const QObjectList& stack = form.children();
    for (const auto& button : buttons) {
        EXPECT_GT(stack.indexOf(button.get()), stack.indexOf(&grid)) << "over the table";
    }
}

}  // namespace
