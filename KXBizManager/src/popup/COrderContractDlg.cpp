#include "KXBizManager/popup/COrderContractDlg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/popup/OrderMsgDailyLog.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/frames/ProductWindowIcon.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/Window.h"

namespace {

platform::ui::DialogTemplate OrderContractTemplate() {
    using namespace platform::ui;
    DialogTemplate t;
    t.id = kOrderContractTemplateId;
    t.caption = "注文通知";
    t.cx = 520;
    t.cy = 173;
    t.fontFace = "MS UI Gothic";
    t.fontPoints = 6;
    t.items = {
        {kIdOrderContractGrid, ControlKind::Custom, 0, 0, 519, 172, kStyleTabStop, "GRID", "GXWND"},
    };
    return t;
}

platform::ui::ControlFactory GridFactory(const GridEnvironment* environment) {
    platform::ui::ControlFactory factory;
    GridEnvironment env = environment ? *environment : GridEnvironment{};
    factory.setCreator(kIdOrderContractGrid,
                       [env](QWidget* parent, const platform::ui::DialogItem&) {
                           return new CKXGrid(parent, env);
                       });
    return factory;
}

// The one pop-up. A guarded pointer: the main window, its parent, may delete it first. What is
// left when the application object goes is deleted then, while Qt still runs, never by a static
// destructor after it.
QPointer<COrderContractDlg>& Popup() {
    static QPointer<COrderContractDlg> popup;
    return popup;
}

void DeletePopup() {
    delete Popup().data();
    Popup() = nullptr;
}

// The time the log files go by: the server's when it is known, the local time before.
CKXDateTime LogTime() {
    if (CMasterManager* master = CMasterManager::m_pMasterManager) {
        return master->GetServerTime();
    }
    return CKXDateTime::Now();
}

void AppendToDailyLog(const std::string& dateTime, const std::string& message) {
    CLoginInfoManager* login = CLoginInfoManager::m_pLoginInfoManager;
    if (login == nullptr) {
        return;
    }
    const CKXDateTime now = LogTime();
    const std::string path = OrderMsgLogPath(platform::GetAppPath(), login->GetLoginID(),
                                             now.GetYear(), now.GetMonth(), now.GetDay());
    AppendOrderMsgLogLine(path, OrderMsgLogLine(dateTime, message));
}

QWidget* MainWindowWidget() {
    return platform::ui::WidgetOfHandle(CVodavoZeverWnd::GetMainFrame().window);
}

void PlaceBottomRight(COrderContractDlg& dialog) {
    QScreen* screen = nullptr;
    if (QWidget* main = dialog.parentWidget()) {
        screen = main->screen();
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    // The native window gives the frame its border, so the frame's outer size is known.
    dialog.winId();
    dialog.move(OrderMsgPopupPosition(screen->availableGeometry(), dialog.frameGeometry().size()));
    dialog.KeepInsideWorkArea();
}

void ApplyShowCommand(COrderContractDlg& dialog, int32_t showCommand) {
    if (showCommand == kOrderMsgShowHide) {
        dialog.hide();
    } else if (showCommand == kOrderMsgShow) {
        dialog.show();
        dialog.KeepInsideWorkArea();
        dialog.raise();
    }
}

COrderContractDlg* EnsurePopup(int32_t showCommand) {
    QPointer<COrderContractDlg>& popup = Popup();
    if (!popup) {
        static const bool cleanupRegistered = [] {
            qAddPostRoutine(DeletePopup);
            return true;
        }();
        (void)cleanupRegistered;
        popup = new COrderContractDlg(MainWindowWidget());
        popup->Create();
        PlaceBottomRight(*popup);
        if (showCommand == kOrderMsgShowHide) {
            popup->hide();
        }
    }
    return popup.data();
}

}  // namespace

QPoint OrderMsgPopupPosition(const QRect& area, const QSize& frameSize) {
    // QRect::right()/bottom() are the last pixels inside; the corner is one past them.
    return {area.x() + area.width() - frameSize.width(),
            area.y() + area.height() - frameSize.height()};
}

QPoint OrderMsgPopupInside(const QRect& area, const QRect& frame) {
    // Past the right or bottom edge it moves back; past the left or top edge, or larger than the
    // area, its top-left corner (and so the caption) stays inside.
    const int x = std::max(area.x(), std::min(frame.x(), area.x() + area.width() - frame.width()));
    const int y =
        std::max(area.y(), std::min(frame.y(), area.y() + area.height() - frame.height()));
    return {x, y};
}

COrderContractDlg::COrderContractDlg(QWidget* parent, const GridEnvironment* environment)
    : TemplateDialog(OrderContractTemplate(), parent, GridFactory(environment)) {
    // A modeless window owned by the main window: caption, system menu and sizing border. As a
    // tool window it is kept above its owner, so a click on the main window does not bury it.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setSizeGripEnabled(false);
    m_grid = dynamic_cast<CKXGrid*>(control(kIdOrderContractGrid));
}

COrderContractDlg::~COrderContractDlg() = default;

void COrderContractDlg::Create() {
    onInitDialog();
    CreateAfter();
}

void COrderContractDlg::onInitDialog() {
    if (m_grid == nullptr) {
        return;
    }
    m_grid->Initialize(0, true, std::string());
    SetGridDesign();
    if (QScrollBar* bar = m_grid->verticalScrollBar()) {
        const int width = bar->sizeHint().width();
        if (width > 0) {
            m_nScrollWidth = width;
        }
    }
    FitColumns();
}

void COrderContractDlg::SetGridDesign() {
    if (m_grid == nullptr) {
        return;
    }
    const bool wasLocked = m_grid->lockUpdate(true);
    tagGridHeaderInfo& header = m_grid->SetGridHeaderInfo(1, 2);
    header.ppCells[0][0].szTitle = "日時";
    header.ppCells[0][0].nWidth = 85;
    header.ppCells[0][1].szTitle = "内容";
    header.ppCells[0][1].nWidth = 415;
    for (auto& cell : header.ppCells[0]) {
        cell.bVisible = true;
    }
    m_grid->ApplyGridHeaderInfo(false);

    m_grid->GetGridStyleInfo(true).nInitRows = kOrderMsgInitRows;
    m_grid->ApplyGridStyleInfo();

    tagGridBodyInfo& body = m_grid->SetGridBodyInfo(1, 2);
    body.nRowHeight = 30;
    body.ppCells[0][0].nWidth = 85;
    body.ppCells[0][0].nHorzAlign = 1;
    body.ppCells[0][1].nWidth = 415;
    body.ppCells[0][1].nHorzAlign = 0;
    for (auto& cell : body.ppCells[0]) {
        cell.bWrapText = true;  // the two-line rows wrap long texts
    }
    m_grid->ApplyGridBodyInfo(0, -1, false);
    m_grid->lockUpdate(wasLocked);
}

void COrderContractDlg::CreateAfter() {
    if (const QIcon icon = ProductWindowIcon(); !icon.isNull())
        setWindowIcon(icon);
}

void COrderContractDlg::AddMsgData(const tagOrderMsgInfo* info, int32_t) {
    if (info == nullptr || m_grid == nullptr) {
        return;
    }
    m_grid->InsertTopRow();
    m_grid->SetCellValue(0, 0, info->strDateTime, false, true, true);
    m_grid->SetCellValue(0, 1, info->strMessage, false, true, true);
    // While there are at most five messages the grid keeps its five rows: the row pushed off
    // the bottom is an empty one. After a clear there is no empty row to drop, so nothing goes.
    // (Only the last row is looked at, so adding stays cheap however long the list grows.)
    const int32_t last = m_grid->GetBodyRows() - 1;
    if (last >= kOrderMsgInitRows && m_grid->GetCellValue(static_cast<uint32_t>(last), 0).empty()) {
        auto& core = m_grid->core();
        core.removeRows(core.rowCount(), core.rowCount());
    }
    FitRowHeights(0, 0);
    m_grid->redraw();
    AppendToDailyLog(info->strDateTime, info->strMessage);
}

void COrderContractDlg::ChangeTheme(int32_t theme) {
    if (m_grid == nullptr) {
        return;
    }
    platform::SendWindowMessage(m_grid->handle(), kThemeChangeMessage, 0,
                                static_cast<platform::LParam>(theme));
}

void COrderContractDlg::ClearAllMsgData() {
    if (m_grid == nullptr) {
        return;
    }
    auto& core = m_grid->core();
    const int32_t first = m_grid->GetHeaderRows();  // grid rows 0 .. header rows - 1 are headers
    if (core.rowCount() >= first) {
        core.removeRows(first, core.rowCount());
    }
    m_grid->redraw();
}

void COrderContractDlg::KeepInsideWorkArea() {
    QScreen* area = screen();
    if (area == nullptr) {
        area = QGuiApplication::primaryScreen();
    }
    if (area == nullptr) {
        return;
    }
    const QRect frame = frameGeometry();
    m_placedMargins = FrameMargins();
    const QPoint inside = OrderMsgPopupInside(area->availableGeometry(), frame);
    if (inside != frame.topLeft()) {
        move(inside);
    }
}

QMargins COrderContractDlg::FrameMargins() const {
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void COrderContractDlg::moveEvent(QMoveEvent* event) {
    TemplateDialog::moveEvent(event);
    // The window manager frames the window only after it is shown: the frame it adds was not
    // known when the pop-up was placed, and may reach past the work area.
    if (isVisible() && FrameMargins() != m_placedMargins) {
        KeepInsideWorkArea();
    }
}

void COrderContractDlg::resizeEvent(QResizeEvent* event) {
    TemplateDialog::resizeEvent(event);
    if (isVisible() && FrameMargins() != m_placedMargins) {
        KeepInsideWorkArea();
    }
    FitColumns();
    // The message column's new width wraps the messages onto more or fewer lines.
    if (m_grid != nullptr) {
        FitRowHeights(0, m_grid->GetBodyRows() - 1);
        m_grid->redraw();
    }
}

void COrderContractDlg::FitColumns() {
    if (m_grid == nullptr) {
        return;
    }
    m_grid->setGeometry(0, 0, width(), height());
    // The message column takes the width the time column and the scroll bar leave.
    auto& core = m_grid->core();
    const int32_t message =
        m_grid->maximumViewportSize().width() - m_nScrollWidth - core.colWidth(1);
    if (message > 0) {
        core.setColWidth(2, 2, message);
    }
    m_grid->redraw();
}

void COrderContractDlg::FitRowHeights(int32_t first, int32_t last) {
    if (m_grid == nullptr) {
        return;
    }
    // The fixed font keeps the design's row height in pixels.
    const int32_t least = m_grid->GetGridBodyInfo().nRowHeight;
    const int32_t header = m_grid->GetHeaderRows();
    auto& core = m_grid->core();
    for (int32_t row = first; row <= last; ++row) {
        const int32_t height = std::max(least, m_grid->GetRowHeightToFit(row, 1));
        if (core.rowHeight(row + header) != height) {
            core.setRowHeight(row + header, row + header, height);
        }
    }
}

COrderContractDlg* OrderContractDlg() {
    return Popup().data();
}

void AddOrderMsgDataFromScreen(const tagOrderMsgInfo* info, int32_t showCommand) {
    AddOrderMsgData(info, showCommand);
}

extern "C" {

int AddOrderMsgData(const tagOrderMsgInfo* info, int showCommand) {
    COrderContractDlg* popup = EnsurePopup(showCommand);
    if (popup == nullptr || popup->GetGrid() == nullptr) {
        return 0;
    }
    popup->AddMsgData(info, showCommand);
    ApplyShowCommand(*popup, showCommand);
    return 1;
}

int HideOrderMsgDlg() {
    if (COrderContractDlg* popup = OrderContractDlg()) {
        popup->hide();
    }
    return 1;
}

void DeleteOrderMsgDlg() {
    // Every message is in the log already (appended as it was added).
    DeletePopup();
}

int ChangeThemeOrderMsgDlg(int theme) {
    if (COrderContractDlg* popup = OrderContractDlg()) {
        popup->ChangeTheme(theme);
    }
    return 1;
}

int ClearAllMsgData() {
    if (COrderContractDlg* popup = OrderContractDlg()) {
        popup->ClearAllMsgData();
    }
    return 1;
}

}  // extern "C"
