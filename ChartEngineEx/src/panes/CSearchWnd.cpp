#include "ChartEngineEx/panes/CSearchWnd.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

#include "platform/ui/FontCache.h"
#include "platform/ui/ListView.h"
#include "platform/ui/LogicalFont.h"

namespace {
QColor SearchColor(uint32_t colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

// The data window's cells: the text in the palette's text colour at the cell's alignment, within
// the style's text margins, drawn with one call. The window follows the pointer, and the style's
// general item drawing (the text laid out once to size it and again to draw it) took most of a
// move's time. Selected cells and cells with colours, icons or checks of their own go to the
// style as before.
class PlainCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if ((option.state & QStyle::State_Selected) || index.data(Qt::BackgroundRole).isValid() ||
            index.data(Qt::ForegroundRole).isValid() || index.data(Qt::DecorationRole).isValid() ||
            index.data(Qt::CheckStateRole).isValid() || index.data(Qt::FontRole).isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* view = option.widget;
        const QStyle* style = view != nullptr ? view->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QRect box = option.rect.adjusted(margin, 0, -margin, 0);
        const QVariant align = index.data(Qt::TextAlignmentRole);
        const int flags = align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
        const QPalette::ColorGroup group =
            !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (option.state & QStyle::State_Active) ? QPalette::Active
                                                    : QPalette::Inactive;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(group, QPalette::Text));
        painter->drawText(box, flags,
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                        option.textElideMode, box.width()));
        painter->restore();
    }
};
}  // namespace

CSearchWnd::CSearchWnd() = default;
CSearchWnd::~CSearchWnd() = default;

bool CSearchWnd::Create(QWidget* parent, Kind kind, const CSearchWndModel* model) {
    setParent(parent);
    setObjectName("Show Data Numeric");
    setWindowTitle("Show Data Numeric");
    m_Kind = kind;
    m_pModel = model;
    m_pList = new platform::ui::ListView(this);
    m_pList->setObjectName(kind == Kind::DataWindow ? "Data Window List" : "Data List");
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setFocusPolicy(Qt::NoFocus);
    platform::ui::LogicalFont font;
    font.face = "VIVadi";
    font.height = -12;
    font.weight = platform::ui::kWeightNormal;
    font.pitchAndFamily = platform::ui::kFamilySwiss;
    m_pList->setFont(platform::ui::ResolveFont(font).font);
    m_pList->header()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pList->header()->setStretchLastSection(false);
    if (kind == Kind::DataWindow) {
        m_pList->setItemDelegate(new PlainCellDelegate(m_pList));
    }
    ApplyColors();
    setGeometry(0, 0, 0, 0);
    hide();
    return true;
}

void CSearchWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pList != nullptr) {
        m_pList->setGeometry(rect());
    }
}

void CSearchWnd::ApplyColors() {
    if (m_pList == nullptr || m_pModel == nullptr) {
        return;
    }
    // The chart hands the colours over at every update of the window's values; the same colours
    // again leave the list as it is, so that it repaints only the cells whose texts changed.
    if (m_bColorsApplied && m_crAppliedBack == m_pModel->m_crBack &&
        m_crAppliedText == m_pModel->m_crText) {
        return;
    }
    m_bColorsApplied = true;
    m_crAppliedBack = m_pModel->m_crBack;
    m_crAppliedText = m_pModel->m_crText;
    QPalette palette = m_pList->palette();
    palette.setColor(QPalette::Base, SearchColor(m_pModel->m_crBack));
    palette.setColor(QPalette::Window, SearchColor(m_pModel->m_crBack));
    palette.setColor(QPalette::Text, SearchColor(m_pModel->m_crText));
    m_pList->setPalette(palette);
    m_pList->viewport()->update();
}

void CSearchWnd::Refresh() {
    if (m_pList == nullptr || m_pModel == nullptr) {
        return;
    }
    ++m_nFills;
    if (m_Kind == Kind::DataWindow && m_nShownColumns == 2 && m_pList->columnCount() == 2 &&
        m_pList->rowCount() == static_cast<int32_t>(m_pModel->Items().size())) {
        // The same rows with new values (the data window following the pointer): only the
        // texts that changed are set, and only their cells are repainted. The list hears
        // nothing of the changes: it would size the first row's cells again at each of them,
        // though the rows keep their font and so their height.
        QRegion changed;
        {
            const QSignalBlocker quiet(m_pList->model());
            int32_t row = 0;
            for (const CSearchWndModel::Item& item : m_pModel->Items()) {
                for (const auto& [column, text] : {std::pair{0, &item.label}, {1, &item.value}}) {
                    if (m_pList->rowText(row, column) != *text) {
                        m_pList->setRowText(row, column, *text);
                        changed += m_pList->visualRect(m_pList->model()->index(row, column));
                    }
                }
                ++row;
            }
        }
        if (!changed.isEmpty()) {
            m_pList->viewport()->update(changed);
        }
        return;
    }
    m_pList->setUpdatesEnabled(false);
    m_pList->clear();
    const auto alignRows = [this] {
        for (int32_t r = 0; r < m_pList->rowCount(); ++r) {
            QTreeWidgetItem* item = m_pList->topLevelItem(r);
            for (int c = 0; c < m_pList->columnCount(); ++c) {
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            }
        }
    };
    if (m_Kind == Kind::DataWindow) {
        if (m_pList->columnCount() != 2 || m_nShownColumns != 2) {
            m_pList->setColumnCount(0);
            m_pList->insertColumn(0, "内容", CSearchWndModel::kLabelWidth);
            m_pList->insertColumn(1, "数値", CSearchWndModel::kValueWidth);
            m_nShownColumns = 2;
        }
        int32_t row = 0;
        for (const CSearchWndModel::Item& item : m_pModel->Items()) {
            m_pList->insertRow(row, item.label);
            m_pList->setRowText(row, 1, item.value);
            ++row;
        }
    } else {
        const auto& columns = m_pModel->Columns();
        m_pList->setColumnCount(0);
        for (size_t c = 0; c < columns.size(); ++c) {
            m_pList->insertColumn(static_cast<int32_t>(c), columns[c].title, columns[c].width);
        }
        m_nShownColumns = static_cast<int32_t>(columns.size());
        int32_t row = 0;
        for (const auto& cells : m_pModel->Table()) {
            m_pList->insertRow(row, cells.empty() ? std::string() : cells[0]);
            for (size_t c = 1; c < cells.size(); ++c) {
                m_pList->setRowText(row, static_cast<int32_t>(c), cells[c]);
            }
            ++row;
        }
        if (m_pList->rowCount() > 0) {
            m_pList->setRowSelected(0, true);
        }
    }
    alignRows();
    m_pList->setUpdatesEnabled(true);
}
