// Every settings page, and the confirmation-code dialog, at every font size of Data/FontInfo.dat
// in both themes, once its data has arrived: each visible control lies inside the page, each
// text fits its control measured with that control's font, each grid shows all of its columns
// without a horizontal scroll bar, and its rows or the scroll bar that reaches them, with its
// header row kept in view; the dialog stays inside the screen's work area.
// With KX_SCREEN_PICTURES set to a folder the renderings are kept there as PNG files.
//
// Guards against the pages laid out for one font only: at "やや大" grids lost columns past their
// edge, values read "0.0", the slippage grid hid a row without a scroll bar, and the code
// dialog cut its sentence.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <cstdlib>
#include <map>

#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "platform/grid/GridPainter.h"
#include "platform/ui/FontCache.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest::layout {
namespace {

void Keep(const QImage& image, const std::string& name) {
    if (const char* folder = std::getenv("KX_SCREEN_PICTURES"))
        image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

std::string Name(const QWidget* widget) {
    const int32_t id = platform::ui::ControlIdOf(widget);
    const char* kind =
        dynamic_cast<const CKXGrid*>(widget) ? "grid" : widget->metaObject()->className();
    return std::string(kind) + " " + std::to_string(id);
}

// What of the grid cannot be seen: cells whose text is wider than the cell, columns or rows past
// the grid's edge without a scroll bar, a header row that scrolls away.
void CheckGrid(CKXGrid& grid, int32_t headerRows, std::vector<std::string>& faults) {
    const platform::grid::GridCore& core = grid.core();
    const std::string name = Name(&grid);
    int32_t width = 0;
    for (int32_t c = 1; c <= core.colCount(); ++c)
        width += core.shownColWidth(c);
    int32_t height = 0;
    for (int32_t r = 1; r <= core.rowCount(); ++r)
        height += core.shownRowHeight(r);
    const QSize room = grid.viewport()->size();
    // The dialog grows with the font: every column stays in view without scrolling sideways.
    if (width > room.width() || grid.horizontalScrollBar()->isVisible())
        faults.push_back(name + ": columns " + std::to_string(width) + " px wide in " +
                         std::to_string(room.width()) + " px need a horizontal scroll bar");
    if (height > room.height() && !grid.verticalScrollBar()->isVisible())
        faults.push_back(name + ": rows " + std::to_string(height) + " px high in " +
                         std::to_string(room.height()) + " px without a scroll bar");
    if (grid.verticalScrollBar()->isVisible() && core.frozenRows() < headerRows)
        faults.push_back(name + ": the header rows scroll away");
    if (grid.horizontalScrollBar()->isVisible() && grid.verticalScrollBar()->isVisible() &&
        height <= room.height())
        faults.push_back(name + ": a scroll bar for rows that fit");
    for (int32_t r = 1; r <= core.rowCount(); ++r) {
        if (core.shownRowHeight(r) == 0)
            continue;
        for (int32_t c = 1; c <= core.colCount(); ++c) {
            if (core.shownColWidth(c) == 0)
                continue;
            int32_t cellWidth = core.shownColWidth(c);
            int32_t cellHeight = core.shownRowHeight(r);
            if (const auto covered = core.coveredCells(r, c)) {
                if (covered->top != r || covered->left != c)
                    continue;
                cellWidth = 0;
                cellHeight = 0;
                for (int32_t cc = covered->left; cc <= covered->right; ++cc)
                    cellWidth += core.shownColWidth(cc);
                for (int32_t rr = covered->top; rr <= covered->bottom; ++rr)
                    cellHeight += core.shownRowHeight(rr);
            }
            const platform::grid::CellStyle style = core.composedStyle(r, c);
            const std::string& text = style.valueOr();
            if (text.empty())
                continue;
            const QFontMetrics metrics(
                platform::ui::ResolveFont(platform::grid::FontOfStyle(style)).font);
            const QString shown = QString::fromStdString(text);
            // The painter's text rectangle: two pixels in from each side, one from top and bottom.
            const QRect textRoom(0, 0, cellWidth - 4, cellHeight - 2);
            if (style.wrapText.value_or(false)) {
                const QRect used = metrics.boundingRect(textRoom, Qt::TextWordWrap, shown);
                if (used.height() > textRoom.height() || used.width() > textRoom.width())
                    faults.push_back(name + " cell " + std::to_string(r) + "," + std::to_string(c) +
                                     " \"" + text + "\" needs " + std::to_string(used.width()) +
                                     "x" + std::to_string(used.height()) + " in " +
                                     std::to_string(textRoom.width()) + "x" +
                                     std::to_string(textRoom.height()));
            } else {
                const int needed = metrics.horizontalAdvance(shown);
                if (needed > textRoom.width() || metrics.height() > cellHeight)
                    faults.push_back(name + " cell " + std::to_string(r) + "," + std::to_string(c) +
                                     " \"" + text + "\" needs " + std::to_string(needed) +
                                     " px in " + std::to_string(textRoom.width()));
            }
        }
    }
}

// Whether the text of the control fits it, measured with the control's own font.
void CheckText(QWidget& widget, std::vector<std::string>& faults) {
    const QFontMetrics metrics(widget.font());
    const auto tooNarrow = [&](const QString& text, int needed, int room) {
        faults.push_back(Name(&widget) + " \"" + text.toStdString() + "\" needs " +
                         std::to_string(needed) + " px in " + std::to_string(room));
    };
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        const QString text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText)
            return;
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            const QRect used =
                metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
            if (used.height() > room.height())
                faults.push_back(Name(label) + " \"" + text.toStdString() + "\" needs " +
                                 std::to_string(used.height()) + " px of height in " +
                                 std::to_string(room.height()));
            return;
        }
        const QStringList lines = text.split('\n');
        for (const QString& line : lines)
            if (metrics.horizontalAdvance(line) > room.width())
                tooNarrow(line, metrics.horizontalAdvance(line), room.width());
        if (static_cast<int>(lines.size()) * metrics.height() > room.height() + 2)
            faults.push_back(Name(label) + " \"" + text.toStdString() +
                             "\": " + std::to_string(lines.size()) + " lines in " +
                             std::to_string(room.height()) + " px");
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        const QString text = button->text();
        if (text.isEmpty())
            return;
        int room = button->width();
        if (qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button)) {
            const QStyle* style = button->style();
            room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                    style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        }
        if (metrics.horizontalAdvance(text) > room)
            tooNarrow(text, metrics.horizontalAdvance(text), room);
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const int room =
            combo->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                .width();
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            if (metrics.horizontalAdvance(text) > room)
                tooNarrow(text, metrics.horizontalAdvance(text), room);
        }
    } else if (auto* list = qobject_cast<QListWidget*>(&widget)) {
        const int room = list->viewport()->width() - 4;
        for (int i = 0; i < list->count(); ++i) {
            const QString text = list->item(i)->text();
            if (metrics.horizontalAdvance(text) > room)
                tooNarrow(text, metrics.horizontalAdvance(text), room);
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        const QString text = edit->text();
        const int room = edit->contentsRect().width() - 4;
        if (!text.isEmpty() && edit->echoMode() == QLineEdit::Normal &&
            metrics.horizontalAdvance(text) > room)
            tooNarrow(text, metrics.horizontalAdvance(text), room);
    }
}

// The header rows of the pages' grids with column titles, by page and grid id.
const std::map<std::pair<int32_t, int32_t>, int32_t> kHeaderRows = {
    {{6003, 8006}, 2}, {{6005, 8005}, 1}, {{6006, 8005}, 1},
    {{6006, 8006}, 1}, {{6009, 8005}, 2}, {{6011, 12098}, 1},
};

// Every fault of the shown controls of the window: outside the area, or text that does not fit.
std::vector<std::string> LayoutFaults(QWidget& window, const QRect& area, int32_t page = 0) {
    std::vector<std::string> faults;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        if (!area.contains(child->geometry()))
            faults.push_back(Name(child) + " at " + std::to_string(child->x()) + "," +
                             std::to_string(child->y()) + " " + std::to_string(child->width()) +
                             "x" + std::to_string(child->height()) + " leaves the " +
                             std::to_string(area.width()) + "x" + std::to_string(area.height()) +
                             " area");
        if (auto* grid = dynamic_cast<CKXGrid*>(child)) {
            const auto header = kHeaderRows.find({page, platform::ui::ControlIdOf(grid)});
            CheckGrid(*grid, header == kHeaderRows.end() ? 0 : header->second, faults);
        } else {
            CheckText(*child, faults);
        }
    }
    return faults;
}

std::string Joined(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults)
        text += "\n  " + fault;
    return text;
}

// The pages of the shipped menu, in the page list's order.
const int32_t kPages[] = {6001, 6002, 6003, 6005, 6006, 6007, 6009, 6010, 6011, 6013};

class SetupLayoutTest : public SetupDialogTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void TearDown() override {
        FontManager()->ChangeFont(kReferenceFont);
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
        SetupDialogTest::TearDown();
    }
    static constexpr int kReferenceFont = 2;
};

TEST_P(SetupLayoutTest, EveryControlAndTextFitsAtEveryFontSizeInBothThemes) {
    const int32_t page = GetParam();
    std::filesystem::copy_file(std::string(KX_DIST_DIR) + "/Data/HitMailCurrency.ini",
                               app_.path() + "/Data/HitMailCurrency.ini",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(FontManager()->GetCount(), 4);
    for (const int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        for (int font = 0; font < FontManager()->GetCount(); ++font) {
            FontManager()->ChangeFont(font);
            const std::string label = "page " + std::to_string(page) + " font " +
                                      FontManager()->GetFontList()[font]->label + " theme " +
                                      std::to_string(theme);
            SCOPED_TRACE(label);
            const std::string picture = "setup_layout_" + std::to_string(page) + "_font" +
                                        std::to_string(font) + "_theme" + std::to_string(theme);
            Open(page, [&](QDialog& dialog) {
                if (page == 6007)
                    ASSERT_TRUE(kxtest::PumpUntil(
                        [&] {
                            auto* grid = PageControl<CKXGrid>(dialog, 8005);
                            return grid && !grid->GetCellValue(1, 1).empty();
                        },
                        5000));
                Settle(400);
                Keep(dialog.grab().toImage(), picture);
                QWidget* shown = Page(dialog);
                ASSERT_NE(nullptr, shown);
                const QRect frame = DialogControl(dialog, kPageFrame)->rect();
                const std::vector<std::string> faults = LayoutFaults(*shown, frame, page);
                EXPECT_TRUE(faults.empty()) << Joined(faults);
                // Grown for its grids, the dialog still fits the screen's work area.
                const QRect area = dialog.screen()->availableGeometry();
                EXPECT_LE(dialog.frameGeometry().width(), area.width());
                EXPECT_LE(dialog.frameGeometry().height(), area.height());
                if (page != 6007) {
                    ClickButton(dialog, 2);
                    return;
                }
                // The confirmation-code dialog, as the code button opens it over the page.
                bool opened = false;
                runner_.then([&](QDialog& code) {
                    opened = true;
                    code.show();
                    kxtest::PumpUntil([&] { return code.isVisible(); }, 2000);
                    Settle(50);
                    Keep(code.grab().toImage(), picture + "_code");
                    const std::vector<std::string> codeFaults = LayoutFaults(code, code.rect());
                    EXPECT_TRUE(codeFaults.empty()) << "code dialog" << Joined(codeFaults);
                    return 2;
                });
                auto* grid = PageControl<CKXGrid>(dialog, 8005);
                grid->SetCellValue(2, 1, "layout@example.invalid");
                grid->SetCellValue(3, 1, "layout@example.invalid");
                ClickButton(dialog, 1002);
                EXPECT_TRUE(opened);
                ClickButton(dialog, 1003);
            });
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, SetupLayoutTest, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "Page" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace setuptest::layout
