/*
 * Builds the whole confirmation dialog in its constructor, with no further set-up call before it
 * is run. The order block is first turned into leg texts, then into one flat list of cells that
 * knows nothing of the widget showing it. That list goes either to ItemTable or to PaintedTable,
 * so both kinds of table get the same texts, spans and colour indexes. Colours, button pictures,
 * the font and the price format come from the program's shared managers, which therefore have to
 * be loaded before a dialog is made. Child widgets are parented to the dialog and destroyed with
 * it.
 */
#include "HandWrittenConfirm.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "KXBizManager/forms/RegisterLegTexts.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/QtColor.h"

namespace {

// The theme's colour of the index.
QColor Colour(int index) {
    return platform::ui::QColorOf(ThemeManager()->GetColor(index));
}

// A push button drawn as the program's dialog buttons are: the theme's picture stretched over
// it (its hot picture and text colour under the pointer), the caption centred on it.
class PictureButton final : public QPushButton {
public:
    PictureButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
        // With this attribute Qt repaints the button when the pointer enters or leaves. paintEvent
        // picks its picture and text colour from underMouse(), so without a repaint at those
        // moments the old look could stay.
        setAttribute(Qt::WA_Hover);
    }

protected:
    // Replaces QPushButton's own painting entirely, so no pressed, focused or disabled look is
    // drawn. When the theme yields no picture, the caption is still drawn, on whatever ground is
    // already there.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const bool hot = underMouse();
        if (const ThemeImage picture = ThemeManager()->GetImageHandle(hot ? 101 : 100))
            painter.drawImage(rect(), picture->image());
        painter.setPen(Colour(hot ? 23 : 21));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The grid comes to 4 * 107 = 428 by 10 * 20 = 200 pixels. The constructor gives the table 430 x
// 201, so a change here has to be matched there; the extra pixel of height holds the bottom frame
// line of PaintedTable's last row.
constexpr int kRows = 10;
constexpr int kCols = 4;
constexpr int kRowHeight = 20;
constexpr int kColWidth = 107;

// One cell of the table, and the rows and columns it covers.
struct Cell {
    int row;
    int col;
    int rows;
    int cols;
    QString text;
    bool label;  // in the label colours
    bool centred;
    // A theme colour index. Label cells have to leave it at -1: ItemTable ignores it for a label,
    // while PaintedTable would let it override the label colour.
    int textColour;  // -1: the cell's own
};

// The table as Qt's table widget: an item per cell, spans for the covering cells.
QWidget* ItemTable(QWidget* parent, const std::vector<Cell>& cells) {
    auto* table = new QTableWidget(kRows, kCols, parent);
    table->setFrameShape(QFrame::NoFrame);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setMinimumSectionSize(1);
    table->horizontalHeader()->setDefaultSectionSize(kColWidth);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    QPalette colours = table->palette();
    colours.setColor(QPalette::Base, Colour(148));
    colours.setColor(QPalette::Text, Colour(147));
    colours.setColor(QPalette::Mid, Colour(149));
    table->setPalette(colours);
    const QColor labelText = Colour(141);
    const QColor labelGround = Colour(142);
    for (const Cell& cell : cells) {
        auto* item = new QTableWidgetItem(cell.text);
        item->setTextAlignment(Qt::AlignVCenter |
                               (cell.centred ? Qt::AlignHCenter : Qt::AlignLeft));
        if (cell.label) {
            item->setForeground(labelText);
            item->setBackground(labelGround);
        } else if (cell.textColour != -1) {
            item->setForeground(Colour(cell.textColour));
        }
        // The table takes ownership of the item. Positions hidden under a span get no item at all.
        table->setItem(cell.row, cell.col, item);
        // Qt rejects a 1 x 1 span with a warning, so only cells that really cover more are passed
        // on.
        if (cell.rows > 1 || cell.cols > 1)
            table->setSpan(cell.row, cell.col, cell.rows, cell.cols);
    }
    return table;
}

// The table as a plain widget that paints its cells: each cell's ground, its frame and its text.
class PaintedTable final : public QWidget {
public:
    // The five shared colours are looked up once here, so a theme change after construction does
    // not reach them. A cell's own textColour is looked up again at each paint.
    PaintedTable(QWidget* parent, std::vector<Cell> cells)
        : QWidget(parent),
          cells_(std::move(cells)),
          labelText_(Colour(141)),
          labelGround_(Colour(142)),
          valueText_(Colour(147)),
          valueGround_(Colour(148)),
          frame_(Colour(149)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        for (const Cell& cell : cells_) {
            // The extra pixel of height makes neighbouring rows share a frame line: row 3 covers y
            // 60 to 80 and row 4 starts at 80. The later cell fills over that line and then draws
            // it again as its own top edge. Columns do not overlap, so column 0 ends at x 106 and
            // column 1 begins at 107.
            const QRect area(cell.col * kColWidth, cell.row * kRowHeight, cell.cols * kColWidth,
                             cell.rows * kRowHeight + 1);
            painter.fillRect(area, cell.label ? labelGround_ : valueGround_);
            // The frame as four one-pixel fills: Qt's raster engine strokes even a cosmetic pen's
            // rectangle pixel by pixel, and fills rectangles directly.
            painter.fillRect(area.left(), area.top(), area.width(), 1, frame_);
            painter.fillRect(area.left(), area.bottom(), area.width(), 1, frame_);
            painter.fillRect(area.left(), area.top(), 1, area.height(), frame_);
            painter.fillRect(area.right(), area.top(), 1, area.height(), frame_);
            painter.setPen(cell.textColour != -1 ? Colour(cell.textColour)
                                                 : (cell.label ? labelText_ : valueText_));
            painter.drawText(area.adjusted(3, 0, -3, 0),
                             Qt::AlignVCenter | (cell.centred ? Qt::AlignHCenter : Qt::AlignLeft),
                             cell.text);
        }
    }

private:
    std::vector<Cell> cells_;
    QColor labelText_, labelGround_, valueText_, valueGround_, frame_;
};

}  // namespace

HandWrittenConfirm::HandWrittenConfirm(QWidget* parent, const CLinkRegisterOrderInfo& block,
                                       const QString& title, Table table)
    : QDialog(parent) {
    setWindowTitle(title);
    // Without a font object the dialog keeps Qt's default font. Set before the children are made,
    // the font is inherited by them.
    if (const platform::ui::Font* font = FontManager()->GetFontObject(-1))
        setFont(platform::ui::ResolveFont(font->logical()).font);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Colour(11));
    setPalette(ground);
    setAutoFillBackground(true);
    // Takes effect at once, so width() and height() already give 434 and 259 when the position is
    // worked out below.
    setFixedSize(434, 259);

    auto* heading = new QLabel(
        QStringLiteral("下記の注文内容が正しければ、注文ボタンを押してください。"), this);
    heading->setGeometry(3, 2, 428, 24);
    heading->setMargin(1);
    QPalette headingColours = heading->palette();
    headingColours.setColor(QPalette::WindowText, Colour(16));
    headingColours.setColor(QPalette::Window, Colour(11));
    heading->setPalette(headingColours);
    heading->setAutoFillBackground(true);

    // The legs' texts, as the confirmation makes them.
    const std::string format = MasterManager()->GetPriceFormat(block.currencyPair);
    // Index 0 is the If leg, 1 and 2 are the two OCO legs; leg n is shown in table column n + 1.
    std::array<RegisterLegTexts, 3> legs;
    for (int leg : {0, 1, 2})
        legs[static_cast<size_t>(leg)] = RegisterLegTextsOf(block, leg, format);

    std::vector<Cell> cells;
    // Takes the span last, unlike Cell, so that ordinary one-square cells can leave it out.
    const auto put = [&](int row, int col, const std::string& text, bool label, bool centred,
                         int textColour = -1, int rows = 1, int cols = 1) {
        cells.push_back({row, col, rows, cols, Text(text), label, centred, textColour});
    };
    const char* const labels[] = {"商品",     "",           "",     "売買", "新規決済",
                                  "執行条件", "トリガ価格", "価格", "数量", "有効期限"};
    for (int row = 0; row < kRows; ++row) {
        if (row != 2)  // the label of the heading rows covers both
            put(row, 0, labels[row], true, false, -1, row == 1 ? 2 : 1);
    }
    // The cells put here cover each of the 40 grid squares exactly once: 10 by the labels, 3 by
    // the currency pair, 6 by the headings and 21 by the legs. PaintedTable paints only what a
    // cell covers, so a gap would show the dialog's ground.
    put(0, 1, block.currencyPair, false, false, -1, 1, 3);
    // The If heading covers two rows; the Done heading spans the two OCO legs above theirs.
    put(1, 1, "－　If注文　－", true, true, -1, 2, 1);
    put(1, 2, "－　Done注文　－", true, true, -1, 1, 2);
    put(2, 2, "－　OCO1　－", true, true);
    put(2, 3, "－　OCO2　－", true, true);
    for (int leg = 0; leg < 3; ++leg) {
        const RegisterLegTexts& texts = legs[static_cast<size_t>(leg)];
        const int col = leg + 1;
        put(3, col, texts.side, false, false, texts.sideColor);
        put(4, col, texts.newSettle, false, false);
        put(5, col, texts.condition, false, false);
        put(6, col, texts.trigger, false, false);
        put(7, col, texts.price, false, false);
        put(8, col, texts.quantity, false, false);
        put(9, col, texts.expiry, false, false);
    }
    // The list is moved only when PaintedTable is chosen, which keeps it for later paints.
    // ItemTable copies the texts into its items, so the local list may go afterwards. Nothing may
    // read cells below this point.
    QWidget* shown = table == Table::ItemWidget ? ItemTable(this, cells)
                                                : new PaintedTable(this, std::move(cells));
    shown->setGeometry(3, 27, 430, 201);

    auto* order = new PictureButton(QStringLiteral("注文"), this);
    order->setGeometry(6, 233, 80, 24);
    connect(order, &QPushButton::clicked, this, &QDialog::accept);
    auto* back = new PictureButton(QStringLiteral("戻る"), this);
    back->setGeometry(91, 233, 80, 24);
    // Ends the dialog with 3003 as its result, which differs from the 1 of accept() and from the 0
    // that Escape gives through reject().
    connect(back, &QPushButton::clicked, this, [this] { done(3003); });

    // Without a parent the dialog is not moved, and its placement is left to Qt and the window
    // system.
    if (parent != nullptr) {
        const QRect over(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        // For a 600 x 400 parent at (0, 0) the centre is (299, 199), and taking off (217, 129)
        // puts the dialog at (82, 70).
        QPoint place = over.center() - QPoint(width() / 2, height() / 2);
        if (const QScreen* shown = parent->screen()) {
            const QRect work = shown->availableGeometry();
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires. In a work area 400 wide starting at 0, right() - width() is 399
            // - 434 = -35; the bound becomes 0 and the dialog sits at the left edge, running over
            // on the right.
            place.setX(
                std::clamp(place.x(), work.left(), std::max(work.left(), work.right() - width())));
            place.setY(
                std::clamp(place.y(), work.top(), std::max(work.top(), work.bottom() - height())));
        }
        move(place);
    }
}
