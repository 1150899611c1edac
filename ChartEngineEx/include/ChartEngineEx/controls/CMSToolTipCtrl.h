#pragma once
// The chart's tooltip window: a bordered top-most pop-up that shows one text at a time over the
// chart: the value labels of the cross cursor, the data tip of the bar under the cursor, the tips
// of order and position marks, a summary of positions, and the tool bar's button tips.
//
// A show request while the tip is visible is ignored: the owner hides it first (a value tip may
// also be replaced in place). Each show places
// the window, shows it without activation and keeps what it drew until the next show. The tip
// hides itself when the mouse moves over it outside its hover zone (telling the window under the
// cursor with WM_TOOLTIP_HIDE first, then passing the move on), when it is clicked (the click is
// posted on to the window under the cursor, or to the owner when that is the tip, as a client or
// non-client button message by the target's hit test) and on a key (posted to the owner).
//
// Structured texts use byte pairs as separators: in a data tip 0x14 0x14 ends a row's label,
// 0x15 0x15 its value and 0x16 0x16 the row; in a position summary 0x14 0x14 ends a row,
// 0x15 0x15 the head of a detail row and 0x16 0x16 a column.
//
// Data, position and summary tips that would reach past the right edge of the work area of their
// monitor are moved left to end there. Fonts come from the font cache. UI thread only.
//
// Layer: view.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ChartEngineEx/controls/ControlMessages.h"
#include "platform/ui/DrawingContext.h"

#pragma GCC visibility push(default)

using COLORREF = platform::ui::ColorRef;

class CMSToolTipCtrl : public QWidget {
public:
    CMSToolTipCtrl();
    ~CMSToolTipCtrl() override;

    // The owner: its client coordinates are those of the show operations (but ShowDataTip's);
    // it receives forwarded keys and the clicks on the tip itself. Always true.
    virtual bool Create(QWidget* pOwner);

    // A one-line tip 18 pixels high above rc (nAlign other than 1) or left of it at nGap
    // (nAlign 1).
    void ShowToolTip(platform::ui::Rect rc, std::string_view text, int32_t nGap, int32_t nAlign);
    // A light green label stretched over rc: text left (0), right (1), or centred and widened
    // sideways (2).
    void ShowValueTip(platform::ui::Rect rc, std::string_view text, int32_t nMode);
    // The same label, also while one is visible: a visible tip is moved and repainted with the
    // new text without being hidden, and left alone when it already shows this text there (the
    // cross's tips follow every pointer move). An empty rc hides the tip.
    void ReplaceValueTip(platform::ui::Rect rc, std::string_view text, int32_t nMode);
    // A two-column tip below and right of rcScreen (screen coordinates).
    void ShowDataTip(platform::ui::Rect rcScreen, std::string_view text, int32_t nOffset);
    // The same tip, also while the tip is visible: it is moved and repainted with the new text
    // in place, or only moved when it shows these rows already (the data tip follows the
    // pointer).
    void ReplaceDataTip(platform::ui::Rect rcScreen, std::string_view text, int32_t nOffset);
    // Whether the window is up showing a data tip.
    bool ShowsDataTip() const { return m_bDataTip && isVisible(); }
    // A multi-line coloured tip beside the owner point: left of it (nMode 0, 1), else below right.
    void ShowPositionTip(int32_t x, int32_t y, std::string_view text, int32_t nMode,
                         COLORREF crText, COLORREF crBack, const platform::ui::LogicalFont& lf);
    // The same tip, also while the tip is visible: moved and repainted with the new text in place
    // (a dragged mark's price tip follows the pointer).
    void ReplacePositionTip(int32_t x, int32_t y, std::string_view text, int32_t nMode,
                            COLORREF crText, COLORREF crBack, const platform::ui::LogicalFont& lf);
    // A column table below right of the owner point.
    void ShowPositionSummaryTip(int32_t x, int32_t y, std::string_view text, int32_t nMode,
                                COLORREF crText, COLORREF crBack,
                                const platform::ui::LogicalFont& lf);

    // When sep occurs in src: head = the text before it, src = the text after it, true.
    static bool SplitHead(std::string& src, std::string& head, std::string_view sep);
    // Appends every piece of src that ends with sep; text after the last sep is left out.
    // Returns the size of out.
    static int32_t SplitToArray(std::string_view src, std::string_view sep,
                                std::vector<std::string>& out);
    // The work area of the monitor nearest the point.
    static platform::ui::Rect GetWorkAreaAt(platform::ui::Point pt);

    const platform::ui::Rect& hoverZone() const { return m_rcHover; }
    // The tip's font (9-point "VIVadi", a Latin face: DejaVu Sans here).
    static platform::ui::LogicalFont TipFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    using Content = std::function<void(platform::ui::DrawingContext& dc, int32_t w, int32_t h)>;
    // Places the window at r (screen coordinates), shows it and keeps the content to draw.
    void Show(const platform::ui::Rect& r, Content content);
    void PlaceValueTip(platform::ui::Rect rc, std::string_view text, int32_t nMode);
    platform::ui::Rect CorrectRightEdge(platform::ui::Rect r) const;
    platform::ui::Size Measure(const platform::ui::LogicalFont& font, std::string_view text) const;
    // The target of a forwarded message and its hit test at the screen point.
    QWidget* TargetAt(platform::ui::Point screen) const;
    int32_t HitTest(QWidget* target, platform::ui::Point screen) const;

    QWidget* m_pOwner = nullptr;
    platform::ui::Rect m_rcHover;
    Content content_;
    // The value tip shown last, while it is the content (mode -1 otherwise).
    std::string m_strValueText;
    int32_t m_nValueMode = -1;
    // The data tip shown last, while it is the content.
    std::string m_strDataText;
    platform::ui::Size m_szDataTip{};
    bool m_bDataTip = false;
};

#pragma GCC visibility pop
