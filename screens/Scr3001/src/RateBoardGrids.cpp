// The rate board's one-row and two-row grids (see RateBoardGrids.h).

#include "RateBoardGrids.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KXBizManager/format/LatestPrice.h"
#include "KXBizManager/format/RateFormat.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/records/CAccountInfo.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "RateBoardRules.h"
#include "platform/core/LeadingNumber.h"
#include "platform/core/MessageQueue.h"
#include "platform/ui/Repaint.h"

namespace {

using platform::grid::kAlignCenter;
using platform::grid::kAlignLeft;
using platform::grid::kAlignRight;

// Colour entries of the board's cells.
constexpr int kChangedTextColor = 133;
// FlashByDirection uses these two as cell backgrounds for the bid and ask. The three sign entries
// after them are text colours, used by SignColour3001.
constexpr int kRiseBackColor = 27;
constexpr int kFallBackColor = 28;
constexpr int kSignAboveColor3001 = 120;
constexpr int kSignZeroColor3001 = 121;
constexpr int kSignBelowColor3001 = 122;
// The chart button's pictures.
constexpr int kChartButtonImage = 106;
constexpr int kChartButtonPressedImage = 107;

constexpr int kAlignTop = 0;
constexpr int kSortDecimal = 2;

// coverRows and coverCols count the further cells a heading spreads over, so 0, 1 lets the bid
// heading in column 4 also span its arrow column 5. With both at 0 the cover fields are left alone
// rather than reset, so a second call on the same cell keeps an earlier cover.
void Header(tagGridHeaderCellInfo& cell, const char* title, int width, bool sortable,
            int coverRows = 0, int coverCols = 0) {
    cell.szTitle = title;
    cell.nWidth = width;
    cell.bSort = sortable;
    cell.nHorzAlign = kAlignCenter;
    if (coverRows > 0 || coverCols > 0) {
        cell.bCover = true;
        cell.nCoverRows = coverRows;
        cell.nCoverCols = coverCols;
    }
}

void Body(tagGridBaseCellInfo& cell, int width, int align) {
    cell.bVisible = true;
    cell.nWidth = width;
    cell.nHorzAlign = align;
}

void Number3001(tagGridBaseCellInfo& cell) {
    cell.bFormat = true;
    cell.bComma = true;
}

// The chart button sits in column 0 of both grids, and OnClickedButton reacts to that column
// alone, so moving the button means changing the test there too.
void ChartButton(tagGridBaseCellInfo& cell) {
    cell.nVertAlign = kAlignTop;
    cell.wControl = kControlBitmapButton;
    cell.ctrl.nImageNormal = kChartButtonImage;
    cell.ctrl.nImagePressed = kChartButtonPressedImage;
    cell.ctrl.nImageFocus = -1;
}

// The cell holds no picture number of its own. nRefCol points it at pairColumn, the column where
// FillRowsAndRequest writes the currency pair.
void FlagImage(tagGridBaseCellInfo& cell, int pairColumn) {
    cell.nVertAlign = kAlignTop;
    cell.wControl = kControlBitmapButton;
    cell.ctrl.szCondition = "国旗";
    cell.ctrl.nRefCol = pairColumn;
}

// A price cell that flashes by direction, with its tick cell flashing alongside.
void FlashByDirection(tagGridBaseCellInfo& cell, int linkedColumn) {
    // linkedColumn is the arrow cell directly to the right of the price. The price gives up its
    // right border so that the two read as one cell.
    cell.nColorKind = 4;
    cell.nCompareMode = 4;
    cell.nUpBackColor = kRiseBackColor;
    cell.nDownBackColor = kFallBackColor;
    cell.nLinkCol = linkedColumn;
    cell.nRightStyle = platform::grid::kBorderNone;
}

// Text colour by the sign of a reference cell (the cell itself when refColumn is its column).
void SignColour3001(tagGridBaseCellInfo& cell, int column, int refColumn, int refRow) {
    // refRow is an offset from the cell's own row, not a row number: 0 stays on the same line and
    // -1 looks one line up. The two-row grid needs -1 because its arrows stand on a pair's second
    // line while the change they are coloured by is kept on the first.
    cell.nColorKind = 1;
    cell.nCompareMode = 1;
    cell.nCompareCol = column;
    cell.nRefCol = refColumn;
    cell.nRefRow = refRow;
    cell.nUpColor = kSignAboveColor3001;
    cell.nZeroColor = kSignZeroColor3001;
    cell.nDownColor = kSignBelowColor3001;
}

void ApplyGridStyle(CKXGrid* grid) {
    // The style has to be taken by reference. It is edited in place, and ApplyGridStyleInfo then
    // applies what was edited; edits to a copy would be lost.
    tagGridStyleInfo& style = grid->GetGridStyleInfo(true);
    style.nColSelect = 0;
    style.bTrackColWidth = false;
    style.bSort = true;
    grid->ApplyGridStyleInfo();
}

}  // namespace

// One timeout queue serves the arrows of both grids. Its key is the display kind and the pair's
// first row, which the callback hands to EndTickArrows. m_timerWindow must be declared before
// m_arrows in the class, because members are built in declaration order and its handle is used
// here.
RateBoardGrids::RateBoardGrids(Host& host)
    : m_host(host),
      m_arrows(m_timerWindow.handle(), kArrowTimerId, std::chrono::milliseconds(kTickMilliseconds),
               &platform::ui::LiveDataEndDue, [this](const platform::TimeoutQueue::Key& arrows) {
                   EndTickArrows(arrows.first, arrows.second);
               }) {}

// The queue's callback captures this, so the running timeouts are dropped while the object's
// members still exist.
RateBoardGrids::~RateBoardGrids() {
    StopTickTimers();
}

// The grids are kept as plain pointers and are not deleted by this class. Either may be null here,
// but SetUp uses both without a check, so both must be attached before it runs. Later code tells
// the two layouts apart by comparing Current() with these pointers.
void RateBoardGrids::Attach(CKXGrid* oneRow, CKXGrid* twoRow) {
    m_pOneRowGrid = oneRow;
    m_pTwoRowGrid = twoRow;
    // Every price notice changes cells: each grid paints them once per frame.
    for (CKXGrid* grid : {m_pOneRowGrid, m_pTwoRowGrid}) {
        if (grid) {
            grid->setRedrawByFrame(true);
        }
    }
}

// --- set-up --------------------------------------------------------------------------------------

void RateBoardGrids::SetUp() {
    for (CKXGrid* grid : {m_pOneRowGrid, m_pTwoRowGrid}) {
        grid->Initialize(0, false, "Tahoma");
        grid->SetDDEUse(true);
    }
    SetUpOneRowGrid();
    SetUpTwoRowGrid();
}

// Lays out one body row per pair. Columns 17 and 18 are hidden and hold the latest bid and ask
// change; the visible arrow cells 5 and 7 take their text colour from them. The column numbers are
// repeated as literals in the filling, tick, click and reset methods, so a moved column must be
// changed in all of them.
void RateBoardGrids::SetUpOneRowGrid() {
    CKXGrid* grid = m_pOneRowGrid;
    tagGridHeaderInfo& header = grid->SetGridHeaderInfo(1, 19);
    auto& h = header.ppCells[0];
    Header(h[0], "", 20, false);
    // The flag column and the pair column share one heading, so column 1 spreads over column 2.
    Header(h[1], "商品", 25, true, 0, 1);
    Header(h[2], "商品", 64, true);
    Header(h[3], "買気配数量", 80, true);
    Header(h[4], "買気配", 60, true, 0, 1);
    Header(h[5], "買気配Tick", 15, true);
    Header(h[6], "売気配", 60, true, 0, 1);
    Header(h[7], "売気配Tick", 15, true);
    Header(h[8], "売気配数量", 80, true);
    Header(h[9], "直近約定", 65, true);
    Header(h[10], "始値", 60, true);
    Header(h[11], "高値", 60, true);
    Header(h[12], "安値", 60, true);
    Header(h[13], "出来高", 80, true);
    Header(h[14], "前日比", 60, true);
    Header(h[15], "前日清算値", 80, true);
    Header(h[16], "前日SP", 56, true);
    for (int c : {17, 18}) {
        Header(h[c], "", 0, true);
        h[c].bVisible = false;
    }
    grid->ApplyGridHeaderInfo(false);
    ApplyGridStyle(grid);

    tagGridBodyInfo& body = grid->SetGridBodyInfo(1, 19);
    body.nBlinkTextColor = kChangedTextColor;
    auto& b = body.ppCells[0];
    Body(b[0], 20, kAlignCenter);
    ChartButton(b[0]);
    Body(b[1], 25, kAlignCenter);
    FlagImage(b[1], 2);
    Body(b[2], 64, kAlignLeft);
    b[2].nCursor = 1;
    const int widths[19] = {20, 25, 64, 80, 60, 15, 60, 15, 80, 65,
                            60, 60, 60, 80, 60, 80, 56, 0,  0};
    for (int c = 3; c <= 16; ++c) {
        Body(b[c], widths[c], kAlignRight);
        // Columns 5 and 7 show arrow text, not figures, so they get neither the number format nor
        // the decimal kind.
        if (c != 5 && c != 7) {
            Number3001(b[c]);
            b[c].nInputKind = kSortDecimal;
        }
    }
    // These calls follow the loop because they refine cells that Body has already filled. In
    // particular the arrow cells are centred after Body has aligned them right.
    FlashByDirection(b[4], 5);
    FlashByDirection(b[6], 7);
    b[4].nCursor = 1;
    b[6].nCursor = 1;
    b[5].nHorzAlign = kAlignCenter;
    b[7].nHorzAlign = kAlignCenter;
    // The arrows are coloured by the hidden change columns, whereas columns 14 and 16 further down
    // refer to themselves and are coloured by their own value.
    SignColour3001(b[5], 5, 17, 0);
    SignColour3001(b[7], 7, 18, 0);
    SignColour3001(b[14], 14, 14, 0);
    SignColour3001(b[16], 16, 16, 0);
    for (int c : {17, 18}) {
        Body(b[c], 0, kAlignLeft);
        b[c].nInputKind = kSortDecimal;
    }
    grid->ApplyGridBodyInfo(0, -1, false);
}

// Lays out two body lines per pair. The first carries the pair, the amounts and the hidden changes
// in columns 11 and 12; the second carries the bid, the ask and their arrows. A pair at row 4 thus
// has its bid amount at (4, 3), its bid at (5, 3), the bid change at (4, 11) and the bid arrow at
// (5, 4).
void RateBoardGrids::SetUpTwoRowGrid() {
    CKXGrid* grid = m_pTwoRowGrid;
    tagGridHeaderInfo& header = grid->SetGridHeaderInfo(2, 13);
    auto& h1 = header.ppCells[0];
    auto& h2 = header.ppCells[1];
    const int widths[13] = {20, 25, 64, 65, 15, 65, 15, 65, 60, 60, 80, 0, 0};
    // Gives every heading cell a width and a sort setting first; the calls below then overwrite
    // those cells that need a title or a cover.
    for (int c = 0; c < 13; ++c) {
        Header(h1[c], "", widths[c], c != 0);
        Header(h2[c], "", widths[c], c != 0);
    }
    Header(h1[0], "", 20, false, 1, 0);
    Header(h1[1], "商品", 25, true, 1, 1);
    Header(h1[3], "買気配数量", 65, true, 0, 1);
    Header(h1[5], "売気配数量", 65, true, 0, 1);
    Header(h1[7], "直近約定", 65, true);
    Header(h1[8], "高値", 60, true);
    Header(h1[9], "出来高", 60, true);
    Header(h1[10], "前日清算値", 80, true);
    Header(h2[3], "買気配", 65, true, 0, 1);
    Header(h2[5], "売気配", 65, true, 0, 1);
    Header(h2[7], "始値", 65, true);
    Header(h2[8], "安値", 60, true);
    Header(h2[9], "前日比", 60, true);
    Header(h2[10], "前日SP", 80, true);
    for (int c : {11, 12}) {
        h1[c].bVisible = false;
        h2[c].bVisible = false;
    }
    grid->ApplyGridHeaderInfo(false);
    ApplyGridStyle(grid);

    tagGridBodyInfo& body = grid->SetGridBodyInfo(2, 13);
    body.nBlinkTextColor = kChangedTextColor;
    auto& first = body.ppCells[0];
    auto& second = body.ppCells[1];
    for (int c = 0; c < 13; ++c) {
        const int align = c <= 1 || c == 4 || c == 6 ? kAlignCenter
                          : c == 2 || c >= 11        ? kAlignLeft
                                                     : kAlignRight;
        Body(first[c], widths[c], align);
        Body(second[c], widths[c], align);
    }
    // The chart button, the flag and the pair name each spread down over the second line. A click
    // on them may therefore be reported for either line, which is why the click methods round the
    // row down to the pair's first line.
    ChartButton(first[0]);
    first[0].bCover = true;
    first[0].nCoverRows = 1;
    FlagImage(first[1], 2);
    first[1].bCover = true;
    first[1].nCoverRows = 1;
    first[2].bCover = true;
    first[2].nCoverRows = 1;
    first[2].nCursor = 1;
    // An amount on the first line spreads over the arrow column beside it, since the arrow exists
    // only on the second line.
    for (int c : {3, 5}) {
        first[c].bCover = true;
        first[c].nCoverCols = 1;
    }
    for (int c : {3, 5, 7, 8, 9, 10}) {
        Number3001(first[c]);
        Number3001(second[c]);
    }
    for (int c = 3; c <= 12; ++c) {
        first[c].nInputKind = kSortDecimal;
    }
    for (int c : {0, 1, 3, 5, 7, 8, 9, 10, 11, 12}) {
        second[c].nInputKind = kSortDecimal;
    }
    FlashByDirection(second[3], 4);
    FlashByDirection(second[5], 6);
    second[3].nCursor = 1;
    second[5].nCursor = 1;
    // The change is written on the first line, hence the offset -1. Columns 9 and 10 below are
    // coloured by their own values and use 0.
    SignColour3001(second[4], 4, 11, -1);
    SignColour3001(second[6], 6, 12, -1);
    SignColour3001(second[9], 9, 9, 0);
    SignColour3001(second[10], 10, 10, 0);
    grid->ApplyGridBodyInfo(0, -1, false);
}

// --- filling and replies -------------------------------------------------------------------------

CKXGrid* RateBoardGrids::Current() const {
    // The host is asked on each call, so a switch of display takes effect at once and nothing has
    // to be told about it. Any other display kind gives null, which callers must be ready for
    // unless an earlier step has ruled it out.
    const int32_t display = m_host.Display();
    if (display == kDisplayOneRow) {
        return m_pOneRowGrid;
    }
    if (display == kDisplayTwoRow) {
        return m_pTwoRowGrid;
    }
    return nullptr;
}

// Writes the pair names into the shown grid and asks for the latest prices; the price cells are
// filled when the reply reaches ApplyLatestPriceReply. Mode 3 leaves m_arrPairs as it is, while
// other modes append the board's pairs for Subscribe. A fill with new pairs should follow
// Unsubscribe: while m_bSubscribed is set the list is not emptied, and the next reply subscribes
// nothing.
void RateBoardGrids::FillRowsAndRequest(int32_t mode) {
    m_host.BeginWait();
    if (mode != 3 && !m_bSubscribed) {
        // Pairs of an earlier fill whose reply never came: not subscribed, so they are simply
        // forgotten instead of piling up in front of the new ones.
        m_arrPairs.clear();
    }
    const std::vector<const tagMASTER_INFO*> products = m_host.BoardProducts();
    CKXGrid* grid = Current();
    if (grid && !products.empty()) {
        // The count is in products, not in body rows. In the two-row grid each product takes two
        // rows, as the row steps below show.
        grid->SetDataCount(static_cast<uint32_t>(products.size()), false, true);
    }
    const platform::ui::Font* font = FontManager()->GetFontObject(m_host.FontEntry());
    std::vector<std::string> productIds;
    int32_t row = 0;
    for (const tagMASTER_INFO* product : products) {
        // The second test matters when no grid is shown and the one-row pointer is null too: the
        // two would compare equal and a null grid would be used.
        if (grid == m_pOneRowGrid && grid) {
            grid->SetCellValue(row, 2, product->currencyPair);
            if (font) {
                grid->SetCellFont(row, 5, font->logical());
                grid->SetCellFont(row, 7, font->logical());
            }
            row += 1;
        } else if (grid) {
            grid->SetCellValue(row, 2, product->currencyPair);
            if (font) {
                grid->SetCellFont(row + 1, 4, font->logical());
                grid->SetCellFont(row + 1, 6, font->logical());
            }
            // The pair name goes on the even row and the arrow font on the odd row after it. The
            // third product, for example, lands on rows 4 and 5.
            row += 2;
        }
        if (mode != 3) {
            m_arrPairs.push_back(product->currencyPair);
        }
        // Collected even when no grid is shown, so the price request goes out for the whole board
        // regardless of the display.
        productIds.push_back(product->productId);
    }
    m_host.EndWait();
    m_host.RequestLatestPrices(productIds);
}

// Returns the pair's first body row in the shown grid, or -1 if there is no grid, no pair text or
// no match. Remembered rows make this cheap for every tick. A remembered row counts only if it is
// still within the grid and still shows the pair, so sorting or refilling needs no explicit reset
// of the hints.
int32_t RateBoardGrids::FindRow(const std::string& pair) const {
    CKXGrid* grid = Current();
    if (!grid || pair.empty()) {
        return -1;
    }
    const int32_t rows = grid->GetBodyRows();
    if (rows <= 0) {
        return -1;
    }
    if (m_rowHintGrid != grid) {
        m_rowHints.clear();  // the other grid's rows
        m_rowHintGrid = grid;
    }
    if (const auto hint = m_rowHints.find(pair); hint != m_rowHints.end() && hint->second < rows &&
                                                 grid->GetCellValue(hint->second, 2) == pair) {
        return hint->second;
    }
    // The rows have changed (or the pair is new): read them all again, noting every pair's row
    // (the first row of a pair shown twice: the rows are read from the last up). Hints of pairs
    // no longer shown stay; they are checked before they are used.
    int32_t found = -1;
    const int32_t step = grid == m_pTwoRowGrid ? 2 : 1;
    // Starts at the last row that begins a pair. With 6 rows in the two-row grid, 5 / 2 * 2 gives
    // 4, and the loop reads rows 4, 2 and 0; in the one-row grid it starts at 5.
    for (int32_t row = (rows - 1) / step * step; row >= 0; row -= step) {
        std::string shown = grid->GetCellValue(row, 2);
        if (shown == pair) {
            found = row;
        }
        m_rowHints.insert_or_assign(std::move(shown), row);
    }
    return found;
}

// Subscriptions start with the first reply rather than with the request, and the flag keeps later
// replies from subscribing the same pairs again. Prices whose pair is not on the shown grid are
// skipped.
void RateBoardGrids::ApplyLatestPriceReply(
    const kxl::RefCountedPtr<kxl::VodavoZeverMessage>& reply) {
    if (!m_bSubscribed) {
        Subscribe();
    }
    std::vector<CPriceInfo> prices;
    ReplyProcessGetLatestPrice(reply, prices);
    const IMasterDataLookup& master = MasterDataLookup();
    for (const CPriceInfo& price : prices) {
        const int32_t row = FindRow(price.currencyPair);
        if (row < 0) {
            continue;
        }
        ApplyPriceRecord(row, price, rateboard::SwapText(master.FindProductInfo(price.productId)));
    }
    if (CKXGrid* grid = Current()) {
        grid->update();
    }
    m_host.EndWait();
}

// Expects r to come from FindRow, which gives a valid row only when a grid is shown; Current() is
// therefore not checked here. In the two-row grid r must be the pair's first line, because r + 1
// is written as well.
void RateBoardGrids::ApplyPriceRecord(int32_t r, const CPriceInfo& p, const std::string& swapText) {
    CKXGrid* grid = Current();
    if (grid == m_pOneRowGrid) {
        grid->SetCellValue(r, 9, p.tradePrice);
        grid->SetCellValue(r, 10, p.openingPrice);
        grid->SetCellValue(r, 11, p.tradingSessionHighPrice);
        grid->SetCellValue(r, 12, p.tradingSessionLowPrice);
        grid->SetCellValue(r, 13, p.tradeVolum);
        grid->SetCellValue(r, 15, p.settlementPrice);
        grid->SetCellValue(r, 16, swapText);
        grid->SetCellValue(r, 14, p.netChangePreviousDay);
        // A neutral start for both hidden change columns. WriteReplyPrices, called at the end,
        // replaces them with the change against the price shown before, so it has to come after
        // these lines.
        grid->SetCellValue(r, 17, "0");
        grid->SetCellValue(r, 18, "0");
    } else {
        grid->SetCellValue(r, 7, p.tradePrice);
        grid->SetCellValue(r, 8, p.tradingSessionHighPrice);
        grid->SetCellValue(r, 9, p.tradeVolum);
        grid->SetCellValue(r, 11, "0");
        grid->SetCellValue(r, 12, "0");
        grid->SetCellValue(r + 1, 7, p.openingPrice);
        grid->SetCellValue(r + 1, 8, p.tradingSessionLowPrice);
        grid->SetCellValue(r, 10, p.settlementPrice);
        grid->SetCellValue(r + 1, 10, swapText);
        grid->SetCellValue(r + 1, 9, p.netChangePreviousDay);
    }
    WriteReplyPrices(r, p);
}

// Writes both amounts, prices and changes of a reply. Arrow cells are left alone: only a quote
// notice sets an arrow and starts the timeout that removes it.
void RateBoardGrids::WriteReplyPrices(int32_t r, const CPriceInfo& p) {
    CKXGrid* grid = Current();
    const bool oneRow = grid == m_pOneRowGrid;
    // (row, column) of the bid amount, the bid, the bid change, the ask amount, the ask and the
    // ask change.
    const int32_t priceRow = oneRow ? r : r + 1;
    const int32_t bidCol = oneRow ? 4 : 3;
    const int32_t askCol = oneRow ? 6 : 5;
    const int32_t bidChangeCol = oneRow ? 17 : 11;
    const int32_t askChangeCol = oneRow ? 18 : 12;
    grid->SetCellValue(r, oneRow ? 3 : 3, p.bidLimit, true);
    // The old price must be read before the new one goes in. Read afterwards, it would equal the
    // new price and the comparison would show no movement.
    std::string old = grid->GetCellValue(priceRow, bidCol);
    grid->SetCellValue(priceRow, bidCol, p.bidStreamingPrice, true);
    grid->SetCellValue(r, bidChangeCol, rateboard::PriceChange(old, p.bidStreamingPrice));
    if (!oneRow) {
        grid->SetCellValue(r, 5, p.askLimit, true);
    }
    old = grid->GetCellValue(priceRow, askCol);
    grid->SetCellValue(priceRow, askCol, p.askStreamingPrice, true);
    grid->SetCellValue(r, askChangeCol, rateboard::PriceChange(old, p.askStreamingPrice));
    if (oneRow) {
        grid->SetCellValue(r, 8, p.askLimit, true);
    }
}

// --- subscriptions -------------------------------------------------------------------------------

void RateBoardGrids::Subscribe() {
    // Works from the pairs noted by the fill, not from the grid's rows, so the list must be
    // complete before the first reply arrives.
    for (const std::string& pair : m_arrPairs) {
        m_host.SubscribePair(pair);
    }
    m_bSubscribed = true;
}

// Hands back the pairs in m_arrPairs, then empties the list and lowers the flag. Both are needed
// for a later fill: the list must hold only the new pairs, and the next reply must subscribe them.
void RateBoardGrids::Unsubscribe() {
    for (const std::string& pair : m_arrPairs) {
        m_host.UnsubscribePair(pair);
    }
    m_arrPairs.clear();
    m_bSubscribed = false;
}

// --- notices -------------------------------------------------------------------------------------

void RateBoardGrids::OnPriceTick(const PriceTick& tick) {
    CKXGrid* grid = Current();
    if (grid == nullptr) {
        return;
    }
    // The notice's cells are repainted together: one rectangle per row they lie in.
    platform::grid::GridView::RedrawBatch batch(*grid);
    if (tick.topic == PriceTopic::Quote) {
        OnQuoteTick(tick);
    } else {
        OnTradeTick(tick);
    }
}

// Writes each side's amount, change, price and arrow, then starts the timeout that takes the
// arrows away. Pairs not on the shown grid are ignored.
void RateBoardGrids::OnQuoteTick(const PriceTick& tick) {
    const int32_t r = FindRow(tick.pair);
    if (r < 0) {
        return;
    }
    const std::string& bidAmount = tick.bidAmount.digits;
    const std::string& bid = tick.bid.text;
    const std::string& ask = tick.ask.text;
    const std::string& askAmount = tick.askAmount.digits;

    CKXGrid* grid = Current();
    const bool oneRow = grid == m_pOneRowGrid;
    const int32_t priceRow = oneRow ? r : r + 1;
    // Puts the differences between the layouts into one table so that a single loop serves both
    // sides. The change cell has no row of its own here, because it lies on the pair's first row r
    // in both grids. The strings are references into the notice and are valid only during this
    // call.
    const struct Side {
        int32_t amountRow, amountCol, priceCol, changeCol, arrowCol;
        const std::string& amount;
        const std::string& price;
    } sides[2] = {
        {r, 3, oneRow ? 4 : 3, oneRow ? 17 : 11, oneRow ? 5 : 4, bidAmount, bid},
        {r, oneRow ? 8 : 5, oneRow ? 6 : 5, oneRow ? 18 : 12, oneRow ? 7 : 6, askAmount, ask},
    };
    for (const Side& side : sides) {
        // The one-row grid writes the ask amount after the ask price, the two-row grid before.
        const bool amountFirst = oneRow ? &side == &sides[0] : true;
        if (amountFirst) {
            grid->SetCellValue(side.amountRow, side.amountCol, side.amount, true, true, false);
        }
        // The comparison uses the price still in the cell, so it has to precede the write of the
        // new price. The result serves twice: stored in the hidden column it colours the arrow,
        // and passed to TickArrow it selects the arrow's text.
        const std::string change =
            rateboard::PriceChange(grid->GetCellValue(priceRow, side.priceCol), side.price);
        grid->SetCellValue(r, side.changeCol, change);
        grid->SetCellValue(priceRow, side.priceCol, side.price, true);
        // Repainted when the arrow changes.
        grid->SetCellValue(priceRow, side.arrowCol, rateboard::TickArrow(change));
        if (!amountFirst) {
            grid->SetCellValue(side.amountRow, side.amountCol, side.amount, true, true, false);
        }
    }
    // The display kind is part of the key because both grids count rows from 0: row 4 of one grid
    // must not be mistaken for row 4 of the other when the timeout ends.
    m_arrows.start({oneRow ? kDisplayOneRow : kDisplayTwoRow, r});
}

// Fills the cells that ApplyPriceRecord fills from a reply, except the swap column, which keeps
// the value from the product master. No arrow is set and no timeout started, as those belong to
// quotes.
void RateBoardGrids::OnTradeTick(const PriceTick& tick) {
    const int32_t r = FindRow(tick.pair);
    if (r < 0) {
        return;
    }
    const std::string& last = tick.last.text;
    // The column adds the thousands separators: the volume goes in as its digits, as the reply's
    // volume and the quote amounts do (the channel writes it with separators, "2,081.00").
    const std::string& volume = tick.volume.digits;
    const std::string& change = tick.change.text;
    const std::string& open = tick.open.text;
    const std::string& high = tick.high.text;
    const std::string& low = tick.low.text;
    const std::string& settlement = tick.settlement.text;
    CKXGrid* grid = Current();
    const auto text = [grid](int32_t row, int32_t col, const std::string& value) {
        grid->SetCellValue(row, col, value, true, true, false);
    };
    if (grid == m_pOneRowGrid) {
        text(r, 14, change);
        text(r, 9, last);
        text(r, 10, open);
        text(r, 11, high);
        text(r, 12, low);
        text(r, 13, volume);
        text(r, 15, settlement);
    } else {
        text(r + 1, 9, change);
        text(r, 10, settlement);
        text(r, 7, last);
        text(r + 1, 7, open);
        text(r, 8, high);
        text(r + 1, 8, low);
        text(r, 9, volume);
    }
}

// Only timer messages are passed on, with wParam as the timer's number; other messages have no
// effect here. The result is 0 in either case.
platform::MessageResult RateBoardGrids::OnTimerMessage(const platform::Message& message) {
    if (message.message == platform::kTimerMessage) {
        m_arrows.onTimer(message.wParam);
    }
    return 0;
}

void RateBoardGrids::EndTickArrows(int32_t timerDisplay, int32_t row) {
    // Only the shown grid's arrows go; a timer of the hidden grid ends quietly.
    const int32_t display = m_host.Display();
    if (timerDisplay != display) {
        return;
    }
    // The grid may have been refilled with fewer rows since the timeout began, so the row is
    // checked again. The two-row case tests row + 1, where its arrows are: with 6 body rows, key
    // row 4 clears row 5, while key row 6 is past the end and is ignored.
    if (display == kDisplayOneRow && row < m_pOneRowGrid->GetBodyRows()) {
        // An arrow cell is repainted when it showed an arrow.
        platform::grid::GridView::RedrawBatch batch(*m_pOneRowGrid);
        for (int32_t col : {5, 7}) {
            m_pOneRowGrid->SetCellValue(row, col, "");
        }
    } else if (display == kDisplayTwoRow && row + 1 < m_pTwoRowGrid->GetBodyRows()) {
        platform::grid::GridView::RedrawBatch batch(*m_pTwoRowGrid);
        for (int32_t col : {4, 6}) {
            m_pTwoRowGrid->SetCellValue(row + 1, col, "");
        }
    }
}

void RateBoardGrids::ShowPricesCurrent(bool current) {
    // The first amount column is 3 in both grids; the last column of either is below 99.
    constexpr uint32_t kFirstPriceColumn = 3;
    constexpr uint32_t kBeyondLastColumn = 99;
    // Both grids are set, not just the shown one, so switching the display does not bring back the
    // previous text colour.
    for (CKXGrid* grid : {m_pOneRowGrid, m_pTwoRowGrid}) {
        if (grid != nullptr) {
            grid->SetTextColorOverride(
                kFirstPriceColumn, kBeyondLastColumn,
                current ? std::nullopt
                        : std::optional<platform::ui::ColorRef>(kNotCurrentTextColor));
        }
    }
}

// Ends the pending timeouts. Blanking arrow cells is a separate step, done by ClearAllArrows.
void RateBoardGrids::StopTickTimers() {
    m_arrows.clear();
}

// Returns a snapshot of the running timeouts as (display kind, first row) pairs, ordered by
// display and then row. Later changes to the queue do not show in it.
std::set<std::pair<int32_t, int32_t>> RateBoardGrids::TickTimers() const {
    std::set<std::pair<int32_t, int32_t>> running;
    for (const platform::TimeoutQueue::Entry& entry : m_arrows.entries()) {
        running.insert(entry.key);
    }
    return running;
}

// --- clicks --------------------------------------------------------------------------------------

void RateBoardGrids::ClearAllArrows() {
    // Blanks the arrow cells of the shown grid without touching the timeouts. One that ends later
    // just writes an empty text again, unless a new quote has put an arrow there meanwhile.
    CKXGrid* grid = Current();
    if (!grid) {
        return;
    }
    const int32_t rows = grid->GetBodyRows();
    platform::grid::GridView::RedrawBatch batch(*grid);
    if (grid == m_pOneRowGrid) {
        for (int32_t row = 0; row < rows; ++row) {
            grid->SetCellValue(row, 5, "");
            grid->SetCellValue(row, 7, "");
        }
    } else {
        // Starts at 1 and steps by 2, because arrows stand only on the second line of each pair.
        for (int32_t row = 1; row < rows; row += 2) {
            grid->SetCellValue(row, 4, "");
            grid->SetCellValue(row, 6, "");
        }
    }
}

void RateBoardGrids::OnClickedHeader(QWidget* grid, int32_t col) {
    // Column 0 is the one heading set up as not sortable in both grids, so it is passed over. For
    // the others the arrows go, since timeouts remember row numbers rather than pairs and a sort
    // can put a different pair on a row.
    if (col == 0 || grid != Current()) {
        return;
    }
    ClearAllArrows();
}

void RateBoardGrids::OnClickedButton(QWidget* grid, int32_t row, int32_t col) {
    CKXGrid* current = Current();
    if (col != 0 || grid != current || row < 0) {
        return;
    }
    // The button spans both lines in the two-row grid, but the pair text is read from the first: a
    // click on row 5 gives 5 - 5 % 2 = 4, and row 4 stays 4.
    const int32_t pairRow = current == m_pTwoRowGrid ? row - row % 2 : row;
    const std::string pair = current->GetCellValue(pairRow, 2);
    if (pair.empty()) {
        return;
    }
    m_host.OpenChart(pair);
}

// Lets through only clicks on a body row of the grid now shown. OpenOrderScreenFromGrid relies on
// this, as it uses the grid and the row without checking them.
void RateBoardGrids::OnDoubleClicked(QWidget* grid, int32_t row, int32_t col) {
    CKXGrid* current = Current();
    if (grid != current || row < 0) {
        return;
    }
    OpenOrderScreenFromGrid(row, col);
}

// The clicked column decides both which login setting applies and what the order screen receives.
// A pair name passes on the pair alone; a bid or ask also passes its side and price. If the
// matching setting is off, or the cell is another one, nothing opens.
void RateBoardGrids::OpenOrderScreenFromGrid(int32_t row, int32_t col) {
    CKXGrid* grid = Current();
    const bool oneRow = grid == m_pOneRowGrid;
    const int32_t pairRow = oneRow ? row : row - row % 2;
    const std::string pair = grid->GetCellValue(pairRow, 2);
    if (pair.empty()) {
        return;
    }
    CLoginInfoManager* login = LoginInfoManager();
    const bool secondLine = !oneRow && row % 2 == 1;
    CLinkCurrencyInfo info;
    info.firstText = pair;
    int32_t screen = 0;
    if (col == 2) {
        if (!login->IsCurrencyDblClickOrderScreen()) {
            return;
        }
        screen = login->GetCurrencyDblClickOrderScreen();
    } else if ((oneRow && (col == 4 || col == 6)) || (secondLine && (col == 3 || col == 5))) {
        if (!login->IsRateDblClickOrderScreen()) {
            return;
        }
        // The bid gives "1" and the ask "3". Column 4 counts as the bid only in the one-row grid
        // and column 3 only in the two-row grid, since the layouts number their columns
        // differently.
        info.secondText = (col == 4 && oneRow) || (col == 3 && !oneRow) ? "1" : "3";
        info.thirdText = grid->GetCellValue(row, col);
        screen = login->GetRateDblClickOrderScreen();
    } else {
        return;
    }
    m_host.OpenOrderScreen(screen, info);
}

// --- session reset -------------------------------------------------------------------------------

void RateBoardGrids::ResetForSession() {
    // Blanks the quote cells of the shown grid and rewrites the trade figures from the host's
    // cached prices. Pairs and rows stay as they are, so no new fill or subscription is involved.
    CKXGrid* grid = Current();
    if (!grid) {
        return;
    }
    const bool oneRow = grid == m_pOneRowGrid;
    const int32_t rows = grid->GetBodyRows();
    const IMasterDataLookup& master = MasterDataLookup();
    for (int32_t r = 0; r < rows; r += oneRow ? 1 : 2) {
        const std::string pair = grid->GetCellValue(r, 2);
        if (pair.empty()) {
            continue;
        }
        const CPriceInfo* cached = m_host.LatestPrice(pair);
        // A pair without a cached price keeps everything it shows, including its bid and ask.
        if (!cached) {
            continue;
        }
        const tagMASTER_INFO* info = master.FindCurrencyInfo(pair);
        // A pair the master does not know still needs a number of decimals for the zero text
        // below, so a fixed fallback is used.
        const int32_t decimals = info ? info->priceDecimals : kUnknownProductDecimals;
        const auto full = [grid](int32_t row, int32_t col, const std::string& value) {
            grid->SetCellValue(row, col, value, true);
        };
        const auto plain = [grid](int32_t row, int32_t col, const std::string& value) {
            grid->SetCellValue(row, col, value);
        };
        const bool changeShown = rateboard::PriceChange("", "") == "0" &&
                                 platform::LeadingDouble(cached->netChangePreviousDay) != 0 &&
                                 platform::LeadingDouble(cached->tradePrice) != 0;
        // Goes into the net change column, with the product's decimals, whenever the cached change
        // or the cached trade price reads as 0.
        const std::string zero = FormatRate(decimals, "0");
        // The swap column keeps the product master's previous-day swap point: the price cache
        // does not carry it.
        const std::string swap = rateboard::SwapText(info);
        if (oneRow) {
            full(r, 3, "");
            // The hidden change is emptied along with the price and the arrow, so that no colour
            // from the previous session's last movement remains behind the arrow cell.
            plain(r, 17, "");
            full(r, 4, "");
            plain(r, 5, "");
            grid->RedrawCell(r, 5, r, 5);
            plain(r, 18, "");
            full(r, 6, "");
            plain(r, 7, "");
            grid->RedrawCell(r, 7, r, 7);
            full(r, 8, "");
            if (changeShown) {
                full(r, 14, cached->netChangePreviousDay);
            } else {
                plain(r, 14, zero);
            }
            full(r, 9, cached->tradePrice);
            full(r, 10, cached->openingPrice);
            full(r, 11, cached->tradingSessionHighPrice);
            full(r, 12, cached->tradingSessionLowPrice);
            full(r, 13, cached->tradeVolum);
            // An empty cached settlement price leaves the one already shown in place. The trade
            // figures above are overwritten even when their cached text is empty.
            if (!cached->settlementPrice.empty()) {
                full(r, 15, cached->settlementPrice);
            }
            plain(r, 16, swap);
        } else {
            full(r, 3, "");
            full(r + 1, 3, "");
            plain(r, 11, "");
            plain(r + 1, 4, "");
            grid->RedrawCell(r + 1, 4, r + 1, 4);
            full(r, 5, "");
            full(r + 1, 5, "");
            plain(r, 12, "");
            plain(r + 1, 6, "");
            grid->RedrawCell(r + 1, 6, r + 1, 6);
            if (changeShown) {
                full(r + 1, 9, cached->netChangePreviousDay);
            } else {
                plain(r + 1, 9, zero);
            }
            if (!cached->settlementPrice.empty()) {
                full(r, 10, cached->settlementPrice);
            }
            full(r, 7, cached->tradePrice);
            full(r + 1, 7, cached->openingPrice);
            full(r, 8, cached->tradingSessionHighPrice);
            full(r + 1, 8, cached->tradingSessionLowPrice);
            full(r, 9, cached->tradeVolum);
            plain(r + 1, 10, swap);
        }
    }
    grid->update();
}
