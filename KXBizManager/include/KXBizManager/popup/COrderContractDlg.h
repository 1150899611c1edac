#pragma once
// The order-message pop-up "注文通知": a small resizable window listing one line per order event
// (time and description), newest at the top, and its daily log (OrderMsgDailyLog.h).
//
// The main program reaches it by name through the C exports of OrderMsgPopup.h (dlsym on this
// library); the screens call AddOrderMsgDataFromScreen there. The pop-up is made by the first
// message or show request, owned by the main window (a tool window, kept above it), placed with
// its bottom-right corner in the bottom-right corner of the screen's available area (the desktop
// without the taskbar or panels), and kept wholly inside that area whenever it is shown.
//
// Rows: the grid starts with five empty rows filled from the top; from the sixth message on it
// grows by one row per message. A row is as high as its message needs at the message column's
// width (wrapped), and never lower than the 30-pixel design height; the heights are fitted again
// whenever the pop-up is resized, since the message column follows the pop-up's width. Every
// message is appended to the day's log file when it is added (see OrderMsgDailyLog.h), so deleting
// the pop-up has nothing left to write.
//
// UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>

#include "KXBizManager/popup/OrderMsgPopup.h"
#include "platform/ui/TemplateDialog.h"

class CKXGrid;
struct GridEnvironment;

#pragma GCC visibility push(default)

inline constexpr int32_t kOrderContractTemplateId = 332;
inline constexpr int32_t kIdOrderContractGrid = 8005;
// Empty body rows of a fresh pop-up.
inline constexpr int32_t kOrderMsgInitRows = 5;

// The top-left corner that puts a window of frameSize into the bottom-right corner of area.
QPoint OrderMsgPopupPosition(const QRect& area, const QSize& frameSize);
// The top-left corner nearest to frame's that keeps frame inside area (its top-left corner inside
// when it is larger than the area).
QPoint OrderMsgPopupInside(const QRect& area, const QRect& frame);

class COrderContractDlg : public platform::ui::TemplateDialog {
public:
    // environment: where the grid takes colours and fonts (null: the process's managers).
    explicit COrderContractDlg(QWidget* parent = nullptr,
                               const GridEnvironment* environment = nullptr);
    ~COrderContractDlg() override;

    // Builds the pop-up (grid design, icon) without showing it.
    void Create();

    CKXGrid* GetGrid() const { return m_grid; }
    // Adds the message at the top (nothing for null) and appends it to the day's log. The show
    // command is not used here.
    void AddMsgData(const tagOrderMsgInfo* info, int32_t showCommand);
    // Re-colours the grid in the theme (-1: current).
    void ChangeTheme(int32_t theme);
    // Removes every body row. Messages added afterwards are kept (the list grows from empty).
    void ClearAllMsgData();
    // Two columns "日時" and "内容", one header row, body rows 30 high, five empty rows.
    void SetGridDesign();
    // The small window icon from <app>/Image/varenda.ico (none when the file is missing).
    void CreateAfter();

    // Moves the pop-up, its frame included, wholly inside the available area of its screen (the
    // desktop without taskbars and panels). Run when it is placed and shown, and again when the
    // window manager's frame around it turns out other than it was when placed.
    void KeepInsideWorkArea();

    int32_t m_nScrollWidth = 18;  // room kept for the vertical scroll bar

protected:
    void onInitDialog() override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The frame's width at each side of the client area (all 0 before it is framed).
    QMargins FrameMargins() const;

    void FitColumns();
    // Body rows first to last fitted to their messages (at least the design's row height).
    void FitRowHeights(int32_t first, int32_t last);

    CKXGrid* m_grid = nullptr;  // owned by the dialog (a child widget)
    QMargins m_placedMargins;   // the frame's margins when last kept inside the work area
};

// The pop-up, or null when there is none.
COrderContractDlg* OrderContractDlg();

#pragma GCC visibility pop
