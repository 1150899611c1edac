/*
 * Shows one handed-over message, either a news article or a customer notice, as a heading table
 * with the body below it. The frame's screen number decides the mode once, at opening; it sets the
 * table's columns, the type the handed-over item is read as, and whether a plain text edit or an
 * HTML view shows the body. CreateForm must succeed before OnInitialUpdate, which uses the
 * controls unchecked. ShowHandedOver fills the form at the end of the opening and again on each
 * link data event. Layout keeps the body over the table's third row after a resize or font change.
 */
#include "Scr7002Form.h"

#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextDocument>

#include "KXBizManager/news/NewsRecords.h"
#include "KXCommonLib/controls/CHtmlCtrl.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "KXGridEx/grid/ScopedGridUpdateLock.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOps.h"

namespace {

using platform::ui::ControlKind;
using platform::ui::DialogItem;

// Articles and notices arrive under this same key as an untyped pointer. Nothing in the item tells
// them apart; the mode alone picks the cast.
constexpr const char* kHandOverKey7002 = "LINK_NEWSUPDATE_INFO";
constexpr const char* kNewsScreen = "8004";
// The theme colours of the heading table's label cells.
constexpr int kLabelTextColor = 141;
constexpr int kLabelBackColor = 142;

// Each "\r\n" and lone "\r" of a body becomes one line feed: one line per line feed.
QString PlainLines(const std::string& body) {
    QString text = QString::fromStdString(body);
    // The pair has to go first. "a\r\nb\rc" becomes "a\nb\nc"; replacing lone "\r" first would
    // turn the pair into two line feeds and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

Scr7002Form::Scr7002Form() = default;

// Called here while this class's members still exist; the base class's destructor runs only
// afterwards.
Scr7002Form::~Scr7002Form() {
    OnDestroy();
}

platform::ui::DialogTemplate Scr7002Form::Template() {
    platform::ui::DialogTemplate t;
    t.id = 7002;
    t.cx = 567;
    t.cy = 334;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    const auto item = [](int32_t id, ControlKind kind, int32_t x, int32_t y, int32_t cx, int32_t cy,
                         uint32_t style) {
        DialogItem i;
        i.id = id;
        i.kind = kind;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        i.style = style;
        return i;
    };
    // Placeholder and body share one area, starting at 44 and 45 and both ending at 332, because
    // only one kind of body is shown at a time. The grid ends at 45, where the body begins.
    t.items = {
        item(kIdGrid, ControlKind::Custom, 0, 3, 566, 42, platform::ui::kStyleDisabled),
        item(kIdPlaceholder, ControlKind::Static, 1, 44, 564, 288, platform::ui::kStyleHidden),
        item(kIdBody, ControlKind::Edit, 1, 45, 564, 287,
             platform::ui::kStyleMultiLine | platform::ui::kStyleReadOnly |
                 platform::ui::kStyleTabStop),
    };
    return t;
}

// The creators fix the class made for each id, and the static_casts below rely on that: changing a
// creator's class means changing its cast. Returns false when the dialog or one of the three
// controls is missing.
bool Scr7002Form::CreateForm(QWidget* parent) {
    platform::ui::ControlFactory factory;
    factory.setCreator(kIdGrid,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new CKXGrid(p); });
    factory.setCreator(kIdPlaceholder,
                       [](QWidget* p, const DialogItem&) -> QWidget* { return new QWidget(p); });
    factory.setCreator(kIdBody, [](QWidget* p, const DialogItem&) -> QWidget* {
        auto* edit = new QPlainTextEdit(p);
        edit->setReadOnly(true);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        return edit;
    });
    if (!Create(parent, Template(), factory))
        return false;
    for (QWidget* child : platform::ui::ChildWindows(this)) {
        switch (platform::ui::ControlIdOf(child)) {
            case kIdGrid:
                m_pGrid = static_cast<CKXGrid*>(child);
                break;
            case kIdPlaceholder:
                m_pPlaceholder = child;
                break;
            case kIdBody:
                m_pBody = static_cast<QPlainTextEdit*>(child);
                break;
            default:
                break;
        }
    }
    return m_pGrid != nullptr && m_pPlaceholder != nullptr && m_pBody != nullptr;
}

// --- opening -------------------------------------------------------------------------------------

bool Scr7002Form::IsNewsFrame() const {
    // A parent that is no CKXMDIChildWnd, or none at all, counts as not news, so the form then
    // shows notices.
    const auto* frame = dynamic_cast<const CKXMDIChildWnd*>(GetParentWnd());
    return frame != nullptr && frame->GetScreenNo() == kNewsScreen;
}

void Scr7002Form::OnInitialUpdate() {
    CKXFormView::OnInitialUpdate();
    // The mode must be known before the heading table, the fonts and the body view are set up,
    // since all of them depend on it. m_bOpened has to be set before ShowHandedOver below, which
    // otherwise returns without filling the table.
    m_bNewsMode = IsNewsFrame();
    m_bOpened = true;

    m_pGrid->Initialize(1, false, "");
    BuildHeadingTable();
    const CColorInfo colors[] = {
        {kIdGrid, 1, -1, -1, -1, 0, 3},
        {kIdPlaceholder, 1, -1, -1, -1, 1, 44},
        {kIdBody, 0, 14, 15, -1, 1, 45},
    };
    SetControlInfo(colors, static_cast<int32_t>(std::size(colors)), nullptr, 0, nullptr, 0, true);

    if (m_bNewsMode) {
        // The body a little smaller than the form's font.
        QFont font = m_pBody->font();
        // A QFont sized in points reports a pixel size of -1, so that case falls through to the
        // point size. The tests against 1 keep the result above zero.
        if (font.pixelSize() > 1)
            font.setPixelSize(font.pixelSize() - 1);
        else if (font.pointSizeF() > 1)
            font.setPointSizeF(font.pointSizeF() - 1);
        m_pBody->setFont(font);
        m_pBody->document()->setDocumentMargin(5);
    } else {
        // The notice's HTML view takes the placeholder's place; the edit is not used.
        m_pBody->hide();
        m_pHtml = new CHtmlCtrl(this);
        m_pHtml->SetHideContextMenu(1);
        m_pHtml->show();
        // A notice handed over before the view existed shows now.
        if (!m_strHtml.empty())
            m_pHtml->SetHTML(m_strHtml);
    }
    Layout();
    ShowHandedOver();
}

void Scr7002Form::BuildHeadingTable() {
    // Both sets add up to 565 (65 + 217 + 66 + 217 and 65 + 500), so the table is equally wide in
    // either mode.
    const std::vector<int> widths =
        m_bNewsMode ? std::vector<int>{65, 217, 66, 217} : std::vector<int>{65, 500};
    const uint32_t cols = static_cast<uint32_t>(widths.size());
    tagGridTableInfo& table = m_pGrid->SetGridTableInfo(3, cols);
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            tagGridTableCellInfo& cell = table.ppCells[r][c];
            // The defaults come first, so that the width, alignment and colours set after them
            // stay. Column 0 is the label column in both modes.
            cell.SetTableDefaults(c == 0);
            cell.bVisible = true;
            cell.nWidth = widths[c];
            cell.nHorzAlign = 0;
        }
    }
    if (m_bNewsMode) {
        // "カテゴリー" is a label in the value row.
        table.ppCells[0][2].nTextColor = kLabelTextColor;
        table.ppCells[0][2].nBackColor = kLabelBackColor;
        // The title spans columns 1 to 3.
        table.ppCells[1][1].bCover = true;
        table.ppCells[1][1].nCoverRows = 0;
        // Counts the columns covered beyond the cell itself: 2 more from column 1 reach column 3.
        table.ppCells[1][1].nCoverCols = 2;
    }
    // The third row is the body's place: one cell over the whole row.
    table.ppCells[2][0].bCover = true;
    table.ppCells[2][0].nCoverRows = 0;
    // Again the columns beyond the first: 3 in news mode, 1 for a notice.
    table.ppCells[2][0].nCoverCols = static_cast<int>(cols) - 1;
    table.ppCells[2][0].nRowHeight = kBodyRowHeight;
    m_pGrid->ApplyGridTableInfo(false);
}

// --- the message ---------------------------------------------------------------------------------

void Scr7002Form::OnLinkDataEvent(const std::string&) {
    ShowHandedOver();
}

// Without an item an opened form gets only its labels; the value cells and the body stay as they
// are. Rows and columns count from 0 here, but from 1 in Layout.
void Scr7002Form::ShowHandedOver() {
    void* item = nullptr;
    GetLinkDataItemPtr(kHandOverKey7002, item);
    if (!m_bOpened) {
        // Before the opening only a notice's body can be kept: the view shows it when it is
        // made. The mode is not known yet, so nothing else is read.
        if (item != nullptr && !IsNewsFrame())
            m_strHtml = static_cast<const CAnnouncementInfo*>(item)->body;
        return;
    }
    {
        // The lock has its own block, so it is released before the grid is repainted below, and
        // also on the early return.
        ScopedGridUpdateLock lock(*m_pGrid);
        m_pGrid->SetCellValue(0, 0, "日時", false, true, true);
        m_pGrid->SetCellValue(1, 0, "タイトル", false, true, true);
        m_pGrid->SetCellValue(2, 0, "", false, true, true);
        if (m_bNewsMode)
            m_pGrid->SetCellValue(0, 2, "カテゴリー", false, true, true);
        if (item == nullptr)
            return;
        if (m_bNewsMode) {
            // The cast is not checked: whoever opens this form in screen "8004" must hand over a
            // CNewsInfo, and a CAnnouncementInfo anywhere else.
            const auto& article = *static_cast<const CNewsInfo*>(item);
            m_pGrid->SetCellValue(0, 1, article.dateTime, false, true, true);
            m_pGrid->SetCellValue(0, 3, article.category, false, true, true);
            m_pGrid->SetCellValue(1, 1, article.title, false, true, true);
            m_pBody->setPlainText(PlainLines(article.body));
        } else {
            const auto& notice = *static_cast<const CAnnouncementInfo*>(item);
            m_pGrid->SetCellValue(0, 1, notice.startDateTime, false, true, true);
            m_pGrid->SetCellValue(1, 1, notice.title, false, true, true);
            m_strHtml = notice.body;
        }
    }
    m_pGrid->update();
    if (m_bNewsMode) {
        m_pPlaceholder->hide();
        m_pBody->show();
        m_pBody->repaint();
    } else if (m_pHtml != nullptr) {
        m_pHtml->SetHTML(m_strHtml);
    }
}

// --- layout --------------------------------------------------------------------------------------

void Scr7002Form::ChangeFont(int32_t entry, bool scale) {
    CKXFormView::ChangeFont(entry, scale);
    Layout();
}

void Scr7002Form::resizeEvent(QResizeEvent* event) {
    CKXFormView::resizeEvent(event);
    Layout();
}

void Scr7002Form::Layout() {
    // A resize can come before CreateForm has found the controls, and there is nothing to place
    // then.
    if (m_pGrid == nullptr || m_pPlaceholder == nullptr)
        return;
    // The third table row (grid row 3) over all its columns, in the form's coordinates: the
    // heading grid shows only its first two rows, the body stands where the third one begins.
    const platform::grid::GridGeometry& geometry = m_pGrid->geometry();
    // The grid's own columns count from 1, so the last one is 4 for news and 2 for a notice.
    const int32_t lastCol = m_bNewsMode ? 4 : 2;
    const QPoint origin = m_pGrid->viewport()->mapTo(this, QPoint(0, 0));
    const int left = origin.x() + geometry.colOffset(1);
    const int top = origin.y() + geometry.rowOffset(3);
    // From the start of column 1 to the end of the last column, less one pixel: columns of 565 in
    // total give a width of 564.
    const int width = geometry.colOffset(lastCol + 1) - geometry.colOffset(1) - 1;
    // Only position and width follow the grid; the height stays what it was.
    m_pPlaceholder->setGeometry(left, top, width, m_pPlaceholder->height());
    if (m_bNewsMode) {
        m_pBody->setGeometry(left, top + 1, width, m_pBody->height());
    } else if (m_pHtml != nullptr) {
        // A hidden widget keeps its geometry, so the placeholder still passes its place and height
        // on to the HTML view.
        m_pPlaceholder->hide();
        m_pHtml->setGeometry(m_pPlaceholder->geometry());
    }
}
