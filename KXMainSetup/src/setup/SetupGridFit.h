#pragma once
// The grids of the settings pages at every font size: a page keeps its size while the grids'
// fonts, row heights and column widths grow with the chosen font, so a grid fitted here widens
// each column to its widest text, keeps its header rows in view, and offers scroll bars for what
// no longer fits inside it. Called after the page has put its texts into the grid (again after
// texts change). UI thread only.

#include <cstdint>
#include <initializer_list>

class CKXGrid;
class QWidget;

// What becomes of the room the columns leave in the grid.
enum class GridRoom {
    AsDesigned,   // the columns keep their widths
    ToLastColumn  // the last column takes the room left (a label/value grid: the value)
};

// Lays the page's controls out again from where its template placed them: each grid grows to
// show all of its rows and columns, grids side by side growing together. Columns wider than the
// room widen the page and the settings dialog around it (up to its screen's work area), the
// controls right of a grid moving over; the controls below a grid move down by its growth while
// the page has room. Safe to call again as texts change; a grid beyond the room scrolls.
void ArrangeSetupPage(QWidget& page);

// Widens the settings dialog by growth pixels over its template's width (0: back to it): its
// page frame widens and the buttons under the frame move right with the dialog's edge.
void WidenSetupDialog(QWidget& dialog, int growth);

// Widens every shown column of the grid to its widest single-line text (measured with each
// cell's font, as the grid draws it), raises rows lower than their font, freezes the first
// headerRows rows, lets the page give the grid the room it needs (ArrangeSetupPage) and the
// grid show its scroll bars for what is still beyond that; then redraws it. With
// GridRoom::ToLastColumn the last column is made as wide as the room the others leave (never
// narrower than its text), so a grid whose texts fit never scrolls sideways.
void FitSetupGrid(CKXGrid& grid, int32_t headerRows, GridRoom room = GridRoom::AsDesigned);

// Whether a grid's texts changed since it was last fitted.
enum class GridTexts { Changed, Unchanged };

// A grid of FitSetupGrids and how it is fitted (as FitSetupGrid's arguments).
struct SetupGridFit {
    CKXGrid* grid = nullptr;
    int32_t headerRows = 0;
    GridRoom room = GridRoom::AsDesigned;
    GridTexts texts = GridTexts::Changed;
};

// Fits several grids of one page as FitSetupGrid fits each, with the page arranged once for
// all of them (again only where a column gave up width for want of room) rather than once per
// grid: a page of three grids made three arrangements per fit. A grid given as unchanged is not
// measured again when it stands as its last fit left it (its measure is recalled), and a page is
// arranged again only when what an arrangement reads (the grids' contents, which controls are
// shown, the page's and the dialog's room) differs from what its last arrangement read and left;
// either way the page ends as fitting every grid would leave it. A grid is unchanged when its
// texts and fonts are as at its last fit, with the same header rows and room.
void FitSetupGrids(std::initializer_list<SetupGridFit> grids);
