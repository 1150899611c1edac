/*
 * Shows a table with a header strip, check boxes, drop-down lists, a colour popup and an in-place
 * editor; the cell data lives in model_. Setters change the model and repaint what is affected,
 * and DrawList reads it back. The drop list does not write to the model: it sends messages to the
 * list control, which sets short timers, and OnTimer then takes over the choice and destroys the
 * drop list. m_nComboItem and m_nComboSubItem name the cell that the open list or popup serves.
 * Row positions all derive from topItem_, so an open list or editor is closed before topItem_
 * changes in ScrollTo.
 */
#include "ChartEngineEx/controls/CXListCtrl.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>

#include "ChartEngineEx/controls/CColourPicker.h"
#include "platform/core/AppPath.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/PainterContext.h"
#include "platform/ui/WindowOps.h"

using namespace platform::ui;
using namespace std::chrono_literals;
using chart_list::CaptionState;
using chart_list::ComboListMode;
using chart_list::ComboType;

namespace {

// Timer ids of the list control; allocated ids start above them.
constexpr uintptr_t kTimerFocus = 1;
constexpr uintptr_t kTimerClose = 2;
constexpr uintptr_t kTimerChoose = 3;
constexpr uintptr_t kTimerTakeText = 4;
// The same number as kTimerFocus does no harm, because the drop list has its own binding and timer
// set.
constexpr uintptr_t kTimerTrack = 1;  // of the drop list

const LogicalFont& ListFont() {
    static const LogicalFont font = LogicalFont::fromPoints("MS UI Gothic", 9);
    return font;
}

// The casts cut the fraction off toward zero, so 12.9 becomes 12.
Point PointOf(const QPointF& p) {
    return {static_cast<int32_t>(p.x()), static_cast<int32_t>(p.y())};
}

Rect ToScreen(const QWidget* widget, const Rect& r) {
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return r.offsetBy(origin.x(), origin.y());
}

}  // namespace

// Header -----------------------------------------------------------------------------------------

CXHeaderCtrl::CXHeaderCtrl(CXListCtrl* list) : QWidget(list), list_(list) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
}

// Kind 1 is limited to 0 to 1000, so 1500 is stored as 1000. Kind 2 carries two 16-bit numbers in
// one value: 0x000A0008 gives 8 from the low half and 10 from the high half. An unknown kind
// changes nothing and returns false.
bool CXHeaderCtrl::SetProperty(int32_t kind, int32_t value) {
    switch (kind) {
        case 1:
            m_iSpacing = std::clamp(value, 0, 1000);
            break;
        case 2:
            m_sizeArrow = {value & 0xFFFF, (value >> 16) & 0xFFFF};
            break;
        case 3:
            m_bStaticBorder = value != 0;
            break;
        case 4:
            m_nReserved = value;
            break;
        default:
            return false;
    }
    update();
    return true;
}

void CXHeaderCtrl::SetImageList(std::shared_ptr<const ImageList> images) {
    images_ = std::move(images);
    // The size comes from the list only if its first image exists; otherwise it is zero by zero.
    m_sizeImage =
        images_ != nullptr && images_->image(0) != nullptr ? images_->imageSize() : Size{0, 0};
    update();
}

// A column covers its left edge but not its right one, so neighbours never both match and a column
// of width 0 is never hit. The list control uses this for its cells too, which works because the
// header starts at x 0 of the list.
int32_t CXHeaderCtrl::ColumnAt(int32_t x) const {
    const chart_list::XListModel& model = list_->model();
    for (int32_t c = 0; c < model.GetColumns(); ++c) {
        const int32_t left = model.ColumnLeft(c);
        if (x >= left && x < left + model.Column(c)->width)
            return c;
    }
    return -1;
}

void CXHeaderCtrl::DrawCtrl(DrawingContext& dc, const Rect& clip) const {
    chart_list::HeaderImages images;
    if (images_ != nullptr) {
        images.size = m_sizeImage;
        for (int32_t i = 0; i < 3; ++i)
            images.images[i] = images_->image(i);
    }
    ScopedFont font(dc, ListFont());
    chart_list::DrawHeader(dc, ClientRectOf(this), clip, list_->model_columns(), images, m_iSpacing,
                           list_->model().colours());
}

void CXHeaderCtrl::paintEvent(QPaintEvent* event) {
    // QRect::right() and bottom() name the last pixel inside, while Rect ends one past it. A
    // rectangle from x 10 with width 20 has right() 29 and needs 30 here.
    const Rect clip{event->rect().left(), event->rect().top(), event->rect().right() + 1,
                    event->rect().bottom() + 1};
    QPainter painter(this);
    if (!m_bDoubleBuffer) {
        PainterContext dc(painter, ClientRectOf(this));
        DrawCtrl(dc, clip);
        lastCopied_ = clip;
        return;
    }
    // Draw off screen in the window's coordinates, then copy only the part being painted.
    QImage buffer(clip.width(), clip.height(), QImage::Format_RGB32);
    buffer.fill(Qt::black);
    {
        QPainter offscreen(&buffer);
        // The shift lets DrawCtrl go on using window coordinates: with clip.left at 40, x 40 lands
        // in the buffer's first column. The painter's block ends before the buffer is copied, so
        // drawing on it is finished by then.
        offscreen.translate(-clip.left, -clip.top);
        PainterContext dc(offscreen, ClientRectOf(this));
        dc.setClip(clip);
        DrawCtrl(dc, clip);
    }
    painter.drawImage(clip.left, clip.top, buffer);
    lastCopied_ = clip;
}

void CXHeaderCtrl::mousePressEvent(QMouseEvent* event) {
    // Only a caption click; no divider is ever tracked, so widths never change by dragging.
    pressedColumn_ =
        event->button() == Qt::LeftButton ? ColumnAt(PointOf(event->position()).x) : -1;
}

void CXHeaderCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only if press and release hit the same column. The stored column is cleared
    // before OnColumnClick runs, so every release starts the next click afresh.
    const int32_t column = pressedColumn_;
    pressedColumn_ = -1;
    if (event->button() == Qt::LeftButton && column >= 0 &&
        ColumnAt(PointOf(event->position()).x) == column)
        list_->OnColumnClick(column);
}

void CXHeaderCtrl::mouseMoveEvent(QMouseEvent*) {}

void CXHeaderCtrl::mouseDoubleClickEvent(QMouseEvent*) {
    // Swallowed: double clicks on dividers do nothing.
}

// Drop list --------------------------------------------------------------------------------------

CXComboList::CXComboList(CXListCtrl* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      parent_(parent),
      binding_(this,
               [this](platform::Message& m) {
                   if (m.message == platform::kTimerMessage && m.wParam == kTimerTrack)
                       TrackMouse();
                   return platform::MessageResult{0};
               }),
      timers_(binding_.handle(), 100) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
}

CXComboList::~CXComboList() {
    timers_.kill(kTimerTrack);
}

// An empty rectangle is refused, such as one computed for a list of zero rows. The caller then has
// to discard the object.
bool CXComboList::Create(const Rect& screenRect) {
    if (screenRect.isEmpty())
        return false;
    setGeometry(QRectOf(screenRect));
    show();
    return isVisible();
}

// Takes the focus on every call, and the list control calls it again on each tick of its focus
// timer. Fitting the height and starting the tracking timer happen only the first time, or the
// height would be worked out again from the already fitted one.
void CXComboList::Activate() {
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    if (!m_bFirstActivation)
        return;
    m_bFirstActivation = false;
    resize(width(), chart_list::XComboListModel::FittedHeight(height()));
    repaint();
    timers_.start(kTimerTrack, 80ms);
}

// Polls the cursor every 80 ms instead of relying on move events. The selection changes only when
// the pointer is on another existing row; off the rows the last one stays selected.
void CXComboList::TrackMouse() {
    const QPoint p = mapFromGlobal(QCursor::pos());
    const int32_t row = model_.HitTest(ClientRectOf(this), {p.x(), p.y()});
    if (row >= 0 && row != model_.GetCurSel() && row < model_.GetCount()) {
        model_.SetCurSel(row);
        repaint();
    }
}

void CXComboList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PainterContext dc(painter, ClientRectOf(this));
    dc.frameRect(ClientRectOf(this), 0);
    model_.Paint(dc, ClientRectOf(this).inflatedBy(-1, -1), parent_->model().colours());
}

void CXComboList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int32_t row = model_.HitTest(ClientRectOf(this), PointOf(event->position()));
        if (row >= 0 && row != model_.GetCurSel() && row < model_.GetCount()) {
            model_.SetCurSel(row);
            repaint();
        }
    }
    // The press already reports the choice, with the same message as the release. The row must be
    // selected first, as the parent reads it from GetCurSel when its timer fires.
    SendToParent(WM_XCOMBOLIST_LBUTTONUP);
}

void CXComboList::mouseReleaseEvent(QMouseEvent*) {
    SendToParent(WM_XCOMBOLIST_LBUTTONUP);
}

void CXComboList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        SendToParent(WM_XCOMBOLIST_VK_RETURN);
    else if (event->key() == Qt::Key_Escape)
        SendToParent(WM_XCOMBOLIST_VK_ESCAPE);
}

void CXComboList::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Losing the focus counts as an escape only if the model says so through LoseFocus().
    if (model_.LoseFocus())
        SendToParent(WM_XCOMBOLIST_VK_ESCAPE);
}

void CXComboList::SendToParent(uint32_t message) {
    // The message goes to the handle of the list control's binding and arrives in
    // CXListCtrl::OnMessage.
    if (parent_ != nullptr && parent_->handle() != 0)
        platform::MessageQueue::ui().send(parent_->handle(), message, 0, 0);
}

// Sub-item editor ------------------------------------------------------------------------------

CSubEdit::CSubEdit(CXListCtrl* list) : QLineEdit(list), list_(list) {
    setFrame(true);
    hide();
}

void CSubEdit::Place(int32_t left, int32_t top, int32_t width, int32_t height) {
    m_nLeft = left;
    m_nTop = top;
    setGeometry(m_nLeft, m_nTop, width, height);
}

void CSubEdit::keyPressEvent(QKeyEvent* event) {
    // Enter keeps the text and Escape drops it. Neither key is passed on to QLineEdit.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        list_->EndLabelEdit(false);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        list_->EndLabelEdit(true);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CSubEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Clicking elsewhere keeps the text. Hiding the editor can also bring this event, but
    // EndLabelEdit has cleared editing_ by then and returns at once.
    if (isVisible())
        list_->EndLabelEdit(false);
}

// List control -----------------------------------------------------------------------------------

CXListCtrl::CXListCtrl(QWidget* parent)
    : QWidget(parent),
      m_HeaderCtrl(std::make_unique<CXHeaderCtrl>(this)),
      binding_(this, [this](platform::Message& m) { return OnMessage(m); }),
      timers_(binding_.handle(), 100) {
    // Qt does not clear the background of an opaque widget, so DrawList has to fill the area below
    // the header itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_HeaderCtrl->setGeometry(0, 0, width(), kHeaderHeight);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    vbar_->hide();
    QObject::connect(vbar_, &QScrollBar::valueChanged, this,
                     [this](int value) { ScrollTo(value); });
}

CXListCtrl::~CXListCtrl() {
    timers_.killAll();
    // The drop list points back to this control through parent_, so it goes while the other
    // members still exist.
    m_pCombo.reset();
}

const std::vector<chart_list::XListColumn>& CXListCtrl::model_columns() const {
    return model_.Columns();
}

int32_t CXListCtrl::InsertColumn(int32_t column, std::string_view caption, int32_t width,
                                 chart_list::ColumnAlign align) {
    const int32_t index = model_.InsertColumn(column, caption, width, align);
    m_HeaderCtrl->update();
    update();
    return index;
}

int32_t CXListCtrl::InsertItem(int32_t item, std::string_view text) {
    return InsertItem(item, text, model_.colours().windowText, model_.colours().window);
}

int32_t CXListCtrl::InsertItem(int32_t item, std::string_view text, COLORREF textColour,
                               COLORREF background) {
    const int32_t index = model_.InsertItem(item, text, textColour, background);
    if (index >= 0) {
        UpdateScrollBar();
        update();
    }
    return index;
}

// An open list on the deleted row is closed first. ScrollTo with the unchanged top row then brings
// it back into range: with 10 items, 4 visible rows and top 6, deleting one leaves 5 as the
// highest top, so the view moves to 5.
bool CXListCtrl::DeleteItem(int32_t item) {
    if (m_pCombo != nullptr && item == m_nComboItem)
        DestroyCombo();
    const bool done = model_.DeleteItem(item);
    ScrollTo(topItem_);
    UpdateScrollBar();
    update();
    return done;
}

void CXListCtrl::DeleteAllItems() {
    DestroyCombo();
    model_.DeleteAllItems();
    // The top row is set directly and not through ScrollTo. Should the scroll bar fall back to 0
    // below and report it, ScrollTo finds the top unchanged and returns.
    topItem_ = 0;
    UpdateScrollBar();
    update();
}

bool CXListCtrl::SetItemText(int32_t item, int32_t subItem, std::string_view text) {
    const bool done = model_.SetItemText(item, subItem, text);
    if (done)
        update();
    return done;
}

bool CXListCtrl::SetItemText(int32_t item, int32_t subItem, std::optional<std::string_view> text,
                             COLORREF textColour, COLORREF background) {
    const bool done = model_.SetItemText(item, subItem, text, textColour, background);
    if (done)
        UpdateSubItem(item, subItem);
    return done;
}

bool CXListCtrl::SetItemColor(int32_t item, int32_t subItem, COLORREF colour) {
    const bool done = model_.SetItemColor(item, subItem, colour);
    if (done)
        UpdateSubItem(item, subItem);
    return done;
}

bool CXListCtrl::SetBold(int32_t item, int32_t subItem, bool bold) {
    const bool done = model_.SetBold(item, subItem, bold);
    if (done)
        UpdateSubItem(item, subItem);
    return done;
}

bool CXListCtrl::SetItemImage(int32_t item, int32_t subItem, int32_t image) {
    const bool done = model_.SetItemImage(item, subItem, image);
    if (done)
        UpdateSubItem(item, subItem);
    return done;
}

bool CXListCtrl::SetEnabled(int32_t item, bool enabled) {
    const bool done = model_.SetEnabled(item, enabled);
    if (done)
        UpdateItem(item);
    return done;
}

bool CXListCtrl::SetCheckbox(int32_t item, int32_t subItem, int32_t state) {
    const bool done = model_.SetCheckbox(item, subItem, state);
    if (done) {
        UpdateSubItem(item, subItem);
        m_HeaderCtrl->update();
    }
    return done;
}

bool CXListCtrl::SetComboBox(int32_t item, int32_t subItem, ComboType type,
                             const std::vector<std::string>* texts, int32_t rows, int32_t initial,
                             COLORREF colour) {
    const bool done = model_.SetComboBox(item, subItem, type, texts, rows, initial, colour);
    if (done)
        UpdateSubItem(item, subItem);
    return done;
}

bool CXListCtrl::SetHeaderCheckedState(int32_t column, CaptionState state) {
    const bool done = model_.SetHeaderCheckedState(column, state);
    if (done)
        m_HeaderCtrl->update();
    return done;
}

bool CXListCtrl::SetImageCheck() {
    // If the picture cannot be loaded, the header keeps the images it had.
    std::shared_ptr<const Bitmap> strip =
        Bitmap::load(platform::GetAppPath() + "/Image/chart/check5076.bmp");
    if (strip == nullptr)
        return false;
    // Magenta is the transparent colour of the picture.
    QImage image = strip->image().convertToFormat(QImage::Format_ARGB32);
    // The mask leaves the alpha byte out of the comparison, so 0xFFFF00FF matches. Writing 0
    // clears alpha as well, which makes the pixel fully transparent. The conversion to ARGB32
    // before this is what allows a line to be read as an array of QRgb.
    for (int32_t y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFF) == 0x00FF00FF)
                line[x] = 0;
    }
    m_cImageList = std::make_shared<const ImageList>(Bitmap::fromImage(image), Size{16, 16});
    m_HeaderCtrl->SetImageList(m_cImageList);
    return true;
}

void CXListCtrl::SetSmallImages(std::shared_ptr<const ImageList> images) {
    smallImages_ = std::move(images);
    update();
}

bool CXListCtrl::SetCurSel(int32_t item) {
    const bool done = model_.SetCurSel(item);
    if (done)
        update();
    return done;
}

// Gives client coordinates, also for rows scrolled out of view: an item above topItem_ gets a top
// smaller than kHeaderHeight. When it returns false, rect is left as it was.
bool CXListCtrl::GetSubItemRect(int32_t item, int32_t subItem, int32_t area, Rect& rect) const {
    if (item < 0 || item >= model_.GetItemCount() || subItem < 0 || subItem >= GetColumns())
        return false;
    if (area != chart_list::kSubItemBounds && area != chart_list::kSubItemIcon &&
        area != chart_list::kSubItemLabel)
        return false;
    const int32_t left = model_.ColumnLeft(subItem);
    const int32_t top = kHeaderHeight + (item - topItem_) * kRowHeight;
    int32_t right = left + model_.Column(subItem)->width;
    // Column 0 ends where column 1 starts.
    if (subItem == 0 && GetColumns() > 1)
        right = std::min(right, model_.ColumnLeft(1));
    rect = Rect{left, top, right, top + kRowHeight};
    if (area == chart_list::kSubItemBounds)
        return true;
    // The picture takes the spacing and its width at the left, as the cell draws it.
    const int32_t picture =
        smallImages_ != nullptr ? m_HeaderCtrl->Spacing() + smallImages_->imageSize().cx : 0;
    const int32_t split = std::min(left + picture, right);
    if (area == chart_list::kSubItemIcon)
        rect.right = split;
    else
        rect.left = split;
    return true;
}

// Only fields named in the mask are taken: without kText the text is empty, and without kImage the
// image is -1. A null pointer or a negative item gives -1.
int32_t CXListCtrl::InsertItem(const chart_list::ListItem* item) {
    if (item == nullptr || item->iItem < 0)
        return -1;
    const std::string text =
        (item->mask & chart_list::ListItem::kText) != 0 ? item->text : std::string();
    const int32_t index =
        model_.InsertItem(item->iItem, text, model_.colours().windowText, model_.colours().window,
                          (item->mask & chart_list::ListItem::kImage) != 0 ? item->iImage : -1);
    if (index >= 0) {
        UpdateScrollBar();
        update();
    }
    return index;
}

// Returns -1 for a null pointer or a negative item, 0 for a cell outside the table and 1
// otherwise. That 1 does not depend on what the model's setters answer.
int32_t CXListCtrl::SetItem(const chart_list::ListItem* item) {
    if (item == nullptr || item->iItem < 0)
        return -1;
    if (item->iItem >= model_.GetItemCount() || item->iSubItem < 0 ||
        item->iSubItem >= GetColumns())
        return 0;
    if ((item->mask & chart_list::ListItem::kText) != 0)
        model_.SetItemText(item->iItem, item->iSubItem, item->text);
    if ((item->mask & chart_list::ListItem::kImage) != 0)
        model_.SetItemImage(item->iItem, item->iSubItem, item->iImage);
    UpdateSubItem(item->iItem, item->iSubItem);
    return 1;
}

// Repaints at once, with one more pixel row above and below the cell. A position outside the table
// is ignored, so callers need not check it.
void CXListCtrl::UpdateSubItem(int32_t item, int32_t subItem) {
    Rect r;
    if (GetSubItemRect(item, subItem, chart_list::kSubItemBounds, r))
        repaint(QRectOf(r.inflatedBy(0, 1)));
}

void CXListCtrl::UpdateItem(int32_t item) {
    if (item >= 0 && item < model_.GetItemCount())
        repaint(0, kHeaderHeight + (item - topItem_) * kRowHeight, width(), kRowHeight);
}

uint32_t CXListCtrl::SetExtendedStyleX(uint32_t style) {
    const uint32_t old = m_dwExtendedStyleX;
    m_dwExtendedStyleX = style;
    return old;
}

// The outputs can change even when the result is false: below the last item, item becomes -1, and
// to the right of the last column item is already set. Use them only after true.
bool CXListCtrl::CellAt(Point point, int32_t& item, int32_t& subItem) const {
    if (point.y < kHeaderHeight)
        return false;
    item = ItemAtY(point.y);
    if (item < 0)
        return false;
    subItem = m_HeaderCtrl->ColumnAt(point.x);
    return subItem >= 0;
}

std::string CXListCtrl::ToolTipAt(Point point) const {
    int32_t item = 0;
    int32_t subItem = 0;
    if (!CellAt(point, item, subItem))
        return {};
    return model_.GetItemToolTipText(item, subItem);
}

void CXListCtrl::DrawList(DrawingContext& dc, const Rect& clip) const {
    const Rect client = ClientRectOf(this);
    ScopedFont font(dc, ListFont());
    const Rect body{client.left, kHeaderHeight, client.right, client.bottom};
    // Fills just the part of the clip that lies below the header, so a small repaint costs little.
    dc.fillRect(Rect{std::max(clip.left, body.left), std::max(clip.top, body.top),
                     std::min(clip.right, body.right), std::min(clip.bottom, body.bottom)},
                model_.colours().window);
    if (model_.GetItemCount() == 0) {
        chart_list::DrawEmptyList(dc, client, kHeaderHeight, model_.colours());
        return;
    }
    // CellImages refers to this vector's storage, so the vector has to live until the last cell is
    // drawn.
    std::vector<const Bitmap*> pictures;
    chart_list::CellImages images;
    if (smallImages_ != nullptr) {
        for (int32_t i = 0; i < smallImages_->count(); ++i)
            pictures.push_back(smallImages_->image(i));
        images = {smallImages_->count(), smallImages_->imageSize(), pictures.data()};
    }
    // Only rows touched by the clip are drawn. With rows 20 high, top item 10 and a clip from 45
    // to 85 below the header, first is 10 + 2 and last is 10 + 4. The max keeps a clip that starts
    // inside the header from giving a row above topItem_.
    const int32_t first = topItem_ + std::max(0, (clip.top - kHeaderHeight) / kRowHeight);
    const int32_t last =
        std::min(model_.GetItemCount() - 1, topItem_ + (clip.bottom - kHeaderHeight) / kRowHeight);
    for (int32_t item = first; item <= last; ++item)
        for (int32_t column = 0; column < GetColumns(); ++column) {
            Rect r;
            GetSubItemRect(item, column, chart_list::kSubItemBounds, r);
            if (r.right <= clip.left || r.left >= clip.right)
                continue;
            chart_list::DrawCell(dc, model_, item, column, r, images, m_HeaderCtrl->Spacing());
        }
}

void CXListCtrl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PainterContext dc(painter, ClientRectOf(this));
    const QRect r = event->rect();
    DrawList(dc, Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

void CXListCtrl::resizeEvent(QResizeEvent*) {
    m_HeaderCtrl->setGeometry(0, 0, width(), kHeaderHeight);
    UpdateScrollBar();
}

// Returns -1 for the header and for the space below the last item, so callers need only test the
// sign.
int32_t CXListCtrl::ItemAtY(int32_t y) const {
    if (y < kHeaderHeight)
        return -1;
    const int32_t item = topItem_ + (y - kHeaderHeight) / kRowHeight;
    return item < model_.GetItemCount() ? item : -1;
}

// Counts whole rows only: 105 pixels below the header with rows 20 high give 5. A control lower
// than its header gives 0.
int32_t CXListCtrl::VisibleRows() const {
    return std::max(0, (height() - kHeaderHeight) / kRowHeight);
}

void CXListCtrl::UpdateScrollBar() {
    // The bar's range is the number of rows that do not fit, so 30 items with 12 visible rows
    // scroll from 0 to 18. When a smaller range cuts the bar's value, Qt emits valueChanged and
    // ScrollTo moves topItem_ along with it.
    const int32_t hidden = model_.GetItemCount() - VisibleRows();
    if (hidden <= 0) {
        vbar_->hide();
        vbar_->setRange(0, 0);
        return;
    }
    vbar_->setRange(0, hidden);
    vbar_->setPageStep(std::max(1, VisibleRows()));
    vbar_->setGeometry(width() - kScrollBarWidth, kHeaderHeight, kScrollBarWidth,
                       height() - kHeaderHeight);
    vbar_->show();
}

// The open list and the editor were placed for the old top row, so both are closed before topItem_
// changes; the editor's text is kept. setValue comes back here through valueChanged, and the test
// for an unchanged top ends that round because topItem_ is already set.
void CXListCtrl::ScrollTo(int32_t top) {
    top = std::clamp(top, 0, std::max(0, model_.GetItemCount() - VisibleRows()));
    if (top == topItem_)
        return;
    if (m_pCombo != nullptr)
        OnComboEscape();
    EndLabelEdit(false);
    topItem_ = top;
    vbar_->setValue(top);
    update();
}

void CXListCtrl::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units and moves three rows: a delta of 240 gives 2 steps and lowers
    // the top row by 6. ScrollTo keeps the result in range.
    const int32_t steps = event->angleDelta().y() / 120;
    if (steps != 0)
        ScrollTo(topItem_ - 3 * steps);
    event->accept();
}

bool CXListCtrl::event(QEvent* event) {
    // The event counts as handled even with tool tips turned off. Over a cell without a tip text,
    // a tip still showing from another cell is hidden.
    if (event->type() == QEvent::ToolTip) {
        if (!toolTips_)
            return true;
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string text = ToolTipAt({help->pos().x(), help->pos().y()});
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
        return true;
    }
    return QWidget::event(event);
}

// Decides by the kind of cell: a check box is toggled, a plain cell is selected and perhaps
// edited, and a combo cell shows its button pressed. Text and line lists open on the press, while
// the colour popup waits for the release. A click outside the cells cancels an open list.
void CXListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const Point point = PointOf(event->position());
    int32_t item = -1;
    int32_t subItem = -1;
    const bool onItem = ItemAtY(point.y) >= 0;
    if (!onItem) {
        OnComboEscape();
        return;
    }
    item = ItemAtY(point.y);
    // A row without records or a disabled row swallows the click.
    if (!model_.HasRecords(item) || !model_.GetEnabled(item))
        return;
    if (!CellAt(point, item, subItem)) {
        OnComboEscape();
        return;
    }
    chart_list::XLISTCTRLDATA* cell = model_.Cell(item, subItem);
    // A checked state of -1 means that the cell has no check box, and a combo type takes
    // precedence over one. The toggle comes before the message, so a parent that reads the state
    // back sees the new one.
    if (cell->nComboType == ComboType::None && cell->nCheckedState != -1) {
        model_.ToggleCheckbox(item, subItem);
        UpdateItem(item);
        SendToParent(WM_XLISTCTRL_CHECKBOX_CLICKED, item, subItem);
        m_HeaderCtrl->repaint();
        SetCurSel(item);
        return;
    }
    if (cell->nComboType == ComboType::None) {
        // While a list is open, a click on a plain cell only cancels it and selects the row;
        // editing does not begin with that click.
        if (m_pCombo != nullptr) {
            OnComboEscape();
            SetCurSel(item);
            return;
        }
        SetCurSel(item);
        if (editLabels_)
            BeginLabelEdit(item, subItem);
        return;
    }
    // The old list has to go first, since OpenDropList does nothing while one exists. The pressed
    // mark is kept both in the cell, for drawing, and in m_bComboButtonDown, for the focus timer;
    // UnpressComboButton clears the two together.
    DestroyCombo();
    m_nComboItem = item;
    m_nComboSubItem = subItem;
    cell->bComboPressed = true;
    m_bComboButtonDown = true;
    Rect bounds;
    GetSubItemRect(item, subItem, chart_list::kSubItemBounds, bounds);
    m_rcComboButton = chart_list::ComboButtonRect(chart_list::ChoiceRect(bounds));
    UpdateSubItem(item, subItem);
    if (cell->nComboType == ComboType::Text || cell->nComboType == ComboType::LineThickness) {
        OpenDropList(item, subItem);
        timers_.start(kTimerFocus, 100ms);
    }
    SetCurSel(item);
}

void CXListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Must run before m_nComboItem and m_nComboSubItem are set below, because it uses them to find
    // the cell that was pressed, which may not be the one under the pointer now.
    UnpressComboButton();
    int32_t item = -1;
    int32_t subItem = -1;
    if (!CellAt(PointOf(event->position()), item, subItem))
        return;
    if (!model_.HasRecords(item) || !model_.GetEnabled(item))
        return;
    const chart_list::XLISTCTRLDATA* cell = model_.Cell(item, subItem);
    if (cell->nComboType == ComboType::None) {
        if (cell->nCheckedState == -1 && m_pCombo != nullptr)
            OnComboEscape();
        return;
    }
    m_nComboItem = item;
    m_nComboSubItem = subItem;
    if (cell->nComboType == ComboType::Colour) {
        Rect bounds;
        GetSubItemRect(item, subItem, chart_list::kSubItemBounds, bounds);
        // The popup opens at the cell's lower left corner, in screen coordinates. It is given this
        // control's handle, and OnMessage takes the colour picker messages.
        const Rect screen = ToScreen(this, bounds);
        CColourPopup::Open(screen.left, screen.bottom, cell->crBackground, handle(), 10, "More...");
    }
    UpdateSubItem(item, subItem);
}

void CXListCtrl::BeginLabelEdit(int32_t item, int32_t subItem) {
    Rect bounds;
    if (!GetSubItemRect(item, subItem, chart_list::kSubItemBounds, bounds))
        return;
    m_nEditItem = item;
    m_nEditSubItem = subItem;
    editing_ = true;
    // A sub-item's editor sits over its left end, 30 pixels wide; the label's over the label.
    m_editWnd.Place(bounds.left, bounds.top, subItem == 0 ? bounds.width() : 30, bounds.height());
    m_editWnd.setText(QString::fromStdString(model_.GetItemText(item, subItem)));
    m_editWnd.selectAll();
    m_editWnd.show();
    m_editWnd.setFocus(Qt::OtherFocusReason);
}

void CXListCtrl::EndLabelEdit(bool cancelled) {
    if (!editing_)
        return;
    // The flag is cleared before hide(), which can cause a focus-out event and so a second call
    // with cancelled false. If the flag were still set, that call would store the text that Escape
    // was meant to drop.
    editing_ = false;
    const std::string text = m_editWnd.text().toStdString();
    m_editWnd.hide();
    if (!cancelled) {
        model_.SetItemText(m_nEditItem, m_nEditSubItem, text);
        UpdateSubItem(m_nEditItem, m_nEditSubItem);
    }
    m_nEditItem = 0;
    m_nEditSubItem = 0;
}

void CXListCtrl::UnpressComboButton() {
    static bool busy = false;  // shared by every list control, as a click can reach two
    if (busy)
        return;
    busy = true;
    if (m_bComboButtonDown) {
        // The cell is looked up afresh, as its row may be gone since the press. In that case only
        // the control's own flag is reset.
        if (chart_list::XLISTCTRLDATA* cell = model_.Cell(m_nComboItem, m_nComboSubItem)) {
            cell->bComboPressed = false;
            UpdateSubItem(m_nComboItem, m_nComboSubItem);
        }
    }
    m_bComboButtonDown = false;
    busy = false;
}

void CXListCtrl::DestroyCombo() {
    if (m_pCombo == nullptr)
        return;
    // Hiding the list can make it lose the focus and send an escape. Because m_pCombo is already
    // empty by then, OnComboEscape does not write the initial text over the cell.
    std::unique_ptr<CXComboList> combo = std::move(m_pCombo);
    combo->hide();
}

// Builds the list completely before it becomes m_pCombo, so a failed Create leaves no open list
// behind. m_pCombo is set before Activate, because taking the focus can bring messages whose
// handlers look at it.
void CXListCtrl::OpenDropList(int32_t item, int32_t subItem) {
    if (m_pCombo != nullptr)
        return;
    chart_list::XLISTCTRLDATA* cell = model_.Cell(item, subItem);
    Rect bounds;
    if (cell == nullptr || !GetSubItemRect(item, subItem, chart_list::kSubItemBounds, bounds))
        return;
    const Rect r = chart_list::ChoiceRect(bounds);
    const bool text = cell->nComboType == ComboType::Text;
    // Each row is a little lower than the choice box: a box 18 high with 5 rows gives 14 * 5 = 70
    // for texts and 16 * 5 = 80 for lines. The line list also starts one pixel higher, overlapping
    // the box's bottom edge.
    const int32_t height = (r.height() - (text ? 4 : 2)) * cell->nComboRows;
    const Rect local = text ? Rect{r.left, r.bottom, r.right - 1, r.bottom + height}
                            : Rect{r.left, r.bottom - 1, r.right - 1, r.bottom - 1 + height};
    m_rcComboList = ToScreen(this, local);
    m_nComboItem = item;
    m_nComboSubItem = subItem;
    auto combo = std::make_unique<CXComboList>(this);
    m_strInitialString.clear();
    if (text) {
        // Empty entries are left out, so a row number in the list need not match an index in
        // saComboItems. For this reason a choice is carried over by its text.
        for (const std::string& offered : cell->saComboItems)
            if (!offered.empty())
                combo->AddString(offered);
        const std::string current = model_.GetItemText(item, subItem);
        if (current.empty()) {
            // An empty cell takes the first offered text as soon as the list opens.
            // m_strInitialString is read after that, so an escape leaves this first text in the
            // cell.
            std::string first;
            if (combo->GetText(0, first))
                model_.SetItemText(item, subItem, first);
            combo->SetCurSel(0);
        } else {
            const int32_t row = combo->FindStringExact(0, current);
            combo->SetCurSel(row < 0 ? 0 : row);
        }
        combo->GetText(combo->GetCurSel(), m_strInitialString);
    } else {
        combo->SetListMode(ComboListMode::Lines);
        combo->SetLineCount(cell->nComboRows);
        combo->SetCurSel(cell->nComboSel);
    }
    if (!combo->Create(m_rcComboList))
        return;  // the list object goes with its window
    m_pCombo = std::move(combo);
    m_pCombo->Activate();
}

void CXListCtrl::OpenHeaderDropList(int32_t column) {
    // Item 0 serves as the pattern for the whole column: its type, texts and row count fill the
    // list.
    chart_list::XLISTCTRLDATA* cell = model_.Cell(0, column);
    Rect bounds;
    if (cell == nullptr || !GetSubItemRect(0, column, chart_list::kSubItemBounds, bounds))
        return;
    const bool text = cell->nComboType == ComboType::Text;
    // Moves the rectangle right under the header however far the list is scrolled. If item 0 lies
    // 100 pixels above that place, it is shifted down by 100. With a cell 20 high and 4 rows, the
    // list then gets a height of 18 * 4 = 72.
    Rect r = bounds.offsetBy(0, kHeaderHeight - bounds.top);
    r.top -= 1;
    r.right -= 1;
    r.bottom = r.top + (bounds.height() - 2) * cell->nComboRows;
    m_rcComboList = ToScreen(this, r);
    m_nComboItem = 0;
    m_nComboSubItem = column;
    auto combo = std::make_unique<CXComboList>(this);
    if (text) {
        for (const std::string& offered : cell->saComboItems)
            if (!offered.empty())
                combo->AddString(offered);
        combo->SetCurSel(0);
        m_strInitialString.clear();
        combo->GetText(0, m_strInitialString);
    } else {
        m_strInitialString.clear();
        combo->SetListMode(ComboListMode::Lines);
        combo->SetLineCount(cell->nComboRows);
        combo->SetCurSel(cell->nComboSel);
    }
    if (!combo->Create(m_rcComboList))
        return;
    m_pCombo = std::move(combo);
    m_pCombo->Activate();
    timers_.start(kTimerFocus, 100ms);
}

void CXListCtrl::OnColumnClick(int32_t column) {
    const int32_t state = model_.GetHeaderCheckedState(column);
    // In states 1 and 2 a click switches the caption in the model. State 3 opens a list that sets
    // the whole column, and other states ignore the click.
    if (state == 1 || state == 2) {
        model_.SwitchCaption(column);
        m_HeaderCtrl->repaint();
        update();
        return;
    }
    if (state != 3 || model_.GetItemCount() == 0)
        return;
    if (m_pCombo != nullptr) {
        m_bHeaderCombo = true;  // the open list now serves the whole column of its cell
        return;
    }
    // Item 0 without records has no cell to take the list from: nothing opens.
    const chart_list::XLISTCTRLDATA* cell = model_.Cell(0, column);
    if (cell == nullptr)
        return;
    if (cell->nComboType != ComboType::Text && cell->nComboType != ComboType::LineThickness)
        return;
    // The flag is taken back if no list came up, or the next choice made in a single cell would be
    // written to every row.
    m_bHeaderCombo = true;
    OpenHeaderDropList(column);
    if (m_pCombo == nullptr)
        m_bHeaderCombo = false;
}

// Stopping the focus timer keeps it from activating the list again during the 50 ms until it is
// closed. The cell gets back the text noted at opening, which also undoes what kTimerTakeText may
// have written. With no list open, no text is changed.
void CXListCtrl::OnComboEscape() {
    timers_.kill(kTimerFocus);
    timers_.start(kTimerClose, 50ms);
    if (model_.Cell(m_nComboItem, m_nComboSubItem) != nullptr && m_pCombo != nullptr) {
        model_.SetItemText(m_nComboItem, m_nComboSubItem, m_strInitialString);
        UpdateSubItem(m_nComboItem, m_nComboSubItem);
    }
}

// Only starts the delay; the selection is read when kTimerChoose fires. The list is therefore not
// destroyed in the handler of its own message.
void CXListCtrl::OnComboReturn() {
    timers_.kill(kTimerFocus);
    timers_.start(kTimerChoose, 50ms);
}

// Puts the selected text into the cell after 50 ms but leaves the list open, so an escape can
// still take it back.
void CXListCtrl::OnComboKeydown() {
    timers_.start(kTimerTakeText, 50ms);
}

void CXListCtrl::OnTimer(uintptr_t id) {
    switch (id) {
        case kTimerFocus: {
            // While the button is held, the list is not activated; moving the pointer off the
            // button ends the pressed state early. Afterwards each tick gives the focus back to
            // the list, and the timer stops itself once no list is left.
            if (m_bComboButtonDown) {
                const QPoint p = mapFromGlobal(QCursor::pos());
                if (!m_rcComboButton.contains({p.x(), p.y()}))
                    UnpressComboButton();
            }
            if (!m_bComboButtonDown) {
                if (m_pCombo != nullptr)
                    m_pCombo->Activate();
                else
                    timers_.kill(kTimerFocus);
            }
            return;
        }
        case kTimerClose:
            timers_.kill(kTimerClose);
            DestroyCombo();
            m_bHeaderCombo = false;
            return;
        case kTimerChoose: {
            timers_.kill(kTimerChoose);
            if (m_pCombo != nullptr) {
                const int32_t sel = m_pCombo->GetCurSel();
                // Line lists store the row number, text lists the row's text. With m_bHeaderCombo
                // set, the choice goes to that column in every item; otherwise it goes to the one
                // cell. The parent is told only about a text chosen for a single cell.
                if (m_pCombo->ListMode() == ComboListMode::Lines) {
                    if (m_bHeaderCombo) {
                        for (int32_t item = 0; item < model_.GetItemCount(); ++item)
                            model_.SetItemLine(item, m_nComboSubItem, sel);
                        update();
                    } else {
                        model_.SetItemLine(m_nComboItem, m_nComboSubItem, sel);
                        UpdateSubItem(m_nComboItem, m_nComboSubItem);
                    }
                } else if (sel >= 0) {
                    // Reading into m_strInitialString replaces the text kept for an escape, so one
                    // that arrives after the choice would write the chosen text again.
                    m_pCombo->GetText(sel, m_strInitialString);
                    if (m_bHeaderCombo) {
                        for (int32_t item = 0; item < model_.GetItemCount(); ++item)
                            model_.SetItemText(item, m_nComboSubItem, m_strInitialString);
                        update();
                    } else {
                        model_.SetItemText(m_nComboItem, m_nComboSubItem, m_strInitialString);
                        UpdateSubItem(m_nComboItem, m_nComboSubItem);
                        SendToParent(WM_XLISTCTRL_COMBO_SELECTION, m_nComboItem, m_nComboSubItem);
                    }
                }
            }
            DestroyCombo();
            m_bHeaderCombo = false;
            return;
        }
        case kTimerTakeText: {
            timers_.kill(kTimerTakeText);
            std::string text;
            if (m_pCombo != nullptr && m_pCombo->GetText(m_pCombo->GetCurSel(), text)) {
                model_.SetItemText(m_nComboItem, m_nComboSubItem, text);
                UpdateSubItem(m_nComboItem, m_nComboSubItem);
            }
            return;
        }
        default:
            return;
    }
}

platform::MessageResult CXListCtrl::OnMessage(platform::Message& message) {
    switch (message.message) {
        case platform::kTimerMessage:
            OnTimer(message.wParam);
            return 0;
        case WM_XCOMBOLIST_VK_ESCAPE:
            OnComboEscape();
            return 0;
        case WM_XCOMBOLIST_VK_RETURN:
        case WM_XCOMBOLIST_LBUTTONUP:
            OnComboReturn();
            return 0;
        case WM_XCOMBOLIST_KEYDOWN:
            OnComboKeydown();
            return 0;
        // Only the final choice changes the cell; a change during selection is merely answered
        // with 1. After OK or cancel, the combo position goes back to cell 0, 0.
        case WM_COLOURPICKER_SELENDOK:
            SetItemColor(m_nComboItem, m_nComboSubItem, static_cast<COLORREF>(message.wParam));
            m_nComboItem = 0;
            m_nComboSubItem = 0;
            return 1;
        case WM_COLOURPICKER_SELENDCANCEL:
            m_nComboItem = 0;
            m_nComboSubItem = 0;
            return 1;
        case WM_COLOURPICKER_SELCHANGE:
            return 1;
        default:
            return 0;
    }
}

void CXListCtrl::SendToParent(uint32_t message, int32_t item, int32_t subItem) {
    const platform::WindowHandle parent = HandleOfWidget(parentWidget());
    if (parent == 0)
        return;
    // The item travels in the first parameter and the sub-item in the second. Without a parent
    // window handle nothing is sent.
    platform::MessageQueue::ui().send(parent, message, static_cast<platform::WParam>(item),
                                      static_cast<platform::LParam>(subItem));
}
