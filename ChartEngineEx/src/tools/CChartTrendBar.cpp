// The trend bar and the symbol picker (tools/CChartTrendBar.h).

#include "ChartEngineEx/tools/CChartTrendBar.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/tools/TrendPictures.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/Surfaces.h"

using platform::ui::Rect;

// Fills the trend bar with its drawing-tool buttons from one table and runs the symbol picker, a
// small tool window with a grid of five by five pictures. The picker reports to its owner through
// posted kTrendPattern messages: a click posts the cell's number, 0 to 24, and closing posts -1.
// CellAt turns a mouse position into that number for both pressing and hovering, and paintEvent
// reads the picked and hovered cells back to draw their frames. The close button and the
// destructor share a flag, so one picker posts -1 just once.
CChartTrendBar::CChartTrendBar() {
    AddBitmap(18, 5084);
    m_nButtonWidth = kWidth;
    m_nBitmapWidth = 16;
    m_nBitmapHeight = 16;
    SetChartLocation(1);
    struct Row {
        int32_t kind;
        int32_t id;
        const char* tip;
    };
    static constexpr Row kRows[18] = {
        {TBBUTTONPROP::kPush, 32817, "削除"},
        {TBBUTTONPROP::kPush, 32785, "全削除"},
        {TBBUTTONPROP::kSeparator, 0, "SEP"},
        {TBBUTTONPROP::kPush, 32787, "トレンドライン"},
        {TBBUTTONPROP::kPush, 32786, "ライン"},
        {TBBUTTONPROP::kPush, 32788, "ホリゾンタルライン"},
        {TBBUTTONPROP::kPush, 32789, "バーティカルライン"},
        {TBBUTTONPROP::kPush, 32791, "フィボナッチ・アーク"},
        {TBBUTTONPROP::kPush, 32792, "フィボナッチ・ファン"},
        {TBBUTTONPROP::kPush, 32793, "フィボナッチ・リトレースメント"},
        {TBBUTTONPROP::kPush, 32794, "フィボナッチ・タイムゾーン"},
        {TBBUTTONPROP::kPush, 32795, "ギャン・ファン・アップ"},
        {TBBUTTONPROP::kPush, 32796, "ギャン・ファン・ダウン"},
        {TBBUTTONPROP::kPush, 32798, "アンドリュース・ピッチフォーク"},
        {TBBUTTONPROP::kPush, 32803, "線形回帰線"},
        {TBBUTTONPROP::kPush, 32804, "Raff回帰チャネル"},
        {TBBUTTONPROP::kPush, 32807, "三分割線"},
        {TBBUTTONPROP::kPush, 32808, "四分割線"},
    };
    int32_t image = 0;
    for (const Row& row : kRows) {
        auto prop = std::make_unique<TBBUTTONPROP>();
        prop->nKind = row.kind;
        prop->nStyle = 4;
        prop->nID = row.id;
        // A separator uses up no picture, so the image numbers have no gaps: the row after it gets
        // 2, and the 17 buttons get 0 to 16.
        prop->nImage = row.kind == TBBUTTONPROP::kSeparator ? 0 : image++;
        prop->strTip = row.tip;
        // The bar gets the bare pointer while m_Props owns the object; moving the unique_ptr
        // leaves the object's address as it was.
        AddButtons(prop.get());
        m_Props.push_back(std::move(prop));
    }
    m_bSelfResize = 1;
}

CChartTrendBar::~CChartTrendBar() {
    for (Entry& entry : m_arrCtrl) {
        delete entry.widget;
    }
    // Cleared so that the base class's destructor, which runs next, does not meet the deleted
    // widgets.
    m_arrCtrl.clear();
}

void CChartTrendBar::PlaceOnParent() {
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    setGeometry(parent->width() - kWidth, 0, kWidth, parent->height());
    SetSize();
}

// ------------------------------------------------------------------------------ symbol picker

namespace {
constexpr platform::ui::ColorRef kPickerFace = platform::ui::Rgb(214, 215, 220);
}

CTrendPattern::CTrendPattern(QWidget* owner, platform::WindowHandle ownerHandle)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_pOwner(owner),
      m_hOwner(ownerHandle) {
    setWindowTitle(QString::fromUtf8("シンボル"));
    setFixedSize(127, 131);
    // Without tracking, Qt reports moves only while a button is held, and the hover frame would
    // not follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CTrendPattern::~CTrendPattern() {
    // Covers a picker deleted while still open, as CCanvas::CloseSymbolPicker can do.
    if (!m_bClosedSent) {
        m_bClosedSent = true;
        platform::MessageQueue::ui().post(m_hOwner, chartmsg::kTrendPattern,
                                          static_cast<platform::WParam>(-1), 0);
    }
}

void CTrendPattern::ShowAtOwner() {
    if (m_pOwner != nullptr) {
        const QPoint topRight = m_pOwner->mapToGlobal(QPoint(m_pOwner->width(), 0));
        move(topRight.x() - width(), topRight.y());
    }
    show();
}

int32_t CTrendPattern::CellAt(QPoint at) const {
    // Negative positions are turned away first, because the divisions below round towards zero and
    // could put them in the first row or column.
    if (at.x() < 0 || at.y() < 0 || at.x() >= width() || at.y() >= height())
        return -1;
    const int32_t row = at.y() / kCellHeight;
    const int32_t column = at.x() / kCellWidth;
    if (row > 4 || column > 4)
        return -1;
    return row * 5 + column;
}

void CTrendPattern::paintEvent(QPaintEvent*) {
    // Built off-screen and copied in one go.
    QImage image(size(), QImage::Format_RGB32);
    {
        // The inner block ends this context before the image is copied to the widget.
        platform::ui::PainterContext dc(image);
        dc.fillRect({0, 0, width(), height()}, kPickerFace);
        const platform::ui::Bitmap* glyphs = TrendSymbolGlyphs();
        const platform::ui::Bitmap* masks = TrendSymbolMasks();
        for (int32_t n = 0; n < 25; ++n) {
            const int32_t x = 3 + kCellWidth * (n % 5);
            const int32_t y = 3 + kCellHeight * (n / 5);
            const Rect cell{x - 3, y - 3, x - 3 + kCellWidth, y - 3 + kCellHeight};
            if (n == m_nPicked) {
                dc.drawEdge(cell, platform::ui::Edge::Sunken);
            } else if (n == m_nHover) {
                dc.drawEdge(cell, platform::ui::Edge::Raised);
            }
            if (glyphs != nullptr && masks != nullptr) {
                const platform::ui::Point source{16 * (n % 5), 14 * (n / 5)};
                const Rect dest{x + 1, y, x + 17, y + 14};
                // The mask goes first: And clears the face where the mask is black and keeps it
                // where it is white, then Or lays the glyph's colours into the cleared pixels. In
                // the other order the mask would cut into the glyph.
                dc.bitBlt(dest, masks, source, platform::ui::BlitOp::And);
                dc.bitBlt(dest, glyphs, source, platform::ui::BlitOp::Or);
            }
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void CTrendPattern::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int32_t cell = CellAt(event->position().toPoint());
    if (cell < 0) {
        update();
        return;
    }
    m_nHover = -1;
    m_nPicked = cell;
    update();
    platform::MessageQueue::ui().post(m_hOwner, chartmsg::kTrendPattern,
                                      static_cast<platform::WParam>(cell), 0);
}

void CTrendPattern::mouseMoveEvent(QMouseEvent* event) {
    const int32_t cell = CellAt(event->position().toPoint());
    if (cell != m_nHover) {
        m_nHover = cell;
        update();
    }
}

void CTrendPattern::leaveEvent(QEvent*) {
    // No move event follows once the pointer is outside, so the hover frame is taken away here.
    m_nHover = -1;
    update();
}

void CTrendPattern::closeEvent(QCloseEvent* event) {
    // Closing by its caption ends the symbol mode.
    if (!m_bClosedSent) {
        // Set here so that the destructor, which runs later, does not post a second -1.
        m_bClosedSent = true;
        platform::MessageQueue::ui().post(m_hOwner, chartmsg::kTrendPattern,
                                          static_cast<platform::WParam>(-1), 0);
    }
    event->accept();
}
