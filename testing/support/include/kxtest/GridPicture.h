#pragma once
// What a list grid's picture must show, for the picture tests of the list screens: the ground
// and the text colour of chosen cells (the header band, a row's text) in the current theme,
// found on the pixels of a shot of the window that holds the grid. Header only; GUI test
// programs that link the grid wrapper.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"

namespace kxtest {

// The theme's colour of an index as a picture shows it.
inline QColor ThemeQColor(int32_t index, int32_t theme) {
    const platform::ui::ColorRef c = ThemeManager()->GetColor(index, theme);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// One cell a picture must show: its grid row and column as the grid counts them (header rows
// first, column 0 the row header), the theme colour index of its ground and of its text (-1: not
// checked).
struct GridCellLook {
    std::string what;
    int32_t row = 0;
    int32_t col = 0;
    int32_t ground = -1;
    int32_t text = -1;
};

// Checks each cell on the shot of `shotOf` (a window that holds the grid) in the theme.
inline void ExpectGridCells(const QImage& shot, QWidget& shotOf, CKXGrid& grid, int32_t theme,
                            const std::vector<GridCellLook>& cells) {
    for (const GridCellLook& look : cells) {
        SCOPED_TRACE(look.what);
        const platform::grid::Rect r = grid.cellRect(look.row, look.col);
        ASSERT_LT(r.left + 4, r.right) << "the cell is out of view";
        ASSERT_LT(r.top + 4, r.bottom) << "the cell is out of view";
        const QPoint origin = grid.viewport()->mapTo(&shotOf, QPoint(0, 0));
        const QRect cell = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1))
                               .translated(origin)
                               .intersected(shot.rect());
        ASSERT_FALSE(cell.isEmpty());
        if (look.ground >= 0) {
            const QColor want = ThemeQColor(look.ground, theme);
            EXPECT_EQ(want.name(), shot.pixelColor(cell.topLeft() + QPoint(3, 3)).name())
                << "ground of colour " << look.ground;
        }
        if (look.text >= 0) {
            // Text may be smoothed: its strongest pixel, the one farthest from the cell's ground
            // inside the borders, must be the text colour or within a small step of it.
            const QColor want = ThemeQColor(look.text, theme);
            const QColor ground = shot.pixelColor(cell.topLeft() + QPoint(3, 3));
            const auto distance = [](const QColor& a, const QColor& b) {
                return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                 std::abs(a.blue() - b.blue())});
            };
            const QRect inside = cell.adjusted(2, 2, -2, -2);
            QColor strongest = ground;
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    const QColor pixel = shot.pixelColor(x, y);
                    if (distance(pixel, ground) > distance(strongest, ground))
                        strongest = pixel;
                }
            }
            EXPECT_LE(distance(strongest, want), 24)
                << "text colour " << look.text << " (" << want.name().toStdString()
                << "): the cell's strongest pixel is " << strongest.name().toStdString() << " on "
                << ground.name().toStdString();
        }
    }
}

}  // namespace kxtest
