#pragma once
// The main window's status bar: four owner-drawn panes (the server clock with its icon, the
// last order message with its icon, and the caps-lock and num-lock indicators) and a size grip.
//
// Each pane keeps its text, style, icon and colours (CStatusPaneInfo); the layout is
// StatusBarLayout.h. Setting a pane's text repaints only when the text changed. A click on
// pane 1 while it shows a message opens the customer-notice screen (7001) through the main
// window's open-screen message.
//
// UI thread only.

#include <QPointer>
#include <QStatusBar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LogicalFont.h"

class QImage;
namespace platform::ui {
class DrawingContext;
}

// One pane's drawing state.
struct CStatusPaneInfo {
    platform::ui::Rect rect;                                               // from the layout
    platform::ui::ColorRef background = platform::ui::Rgb(240, 240, 240);  // kNoColor: none
    platform::ui::ColorRef textColor = platform::ui::Rgb(0, 0, 0);         // kNoColor: default
    int32_t bold1 = 0;  // either set: the text is bold
    int32_t bold2 = 0;
    int32_t iconWidth = 0;
    int32_t iconHeight = 0;
    std::shared_ptr<const platform::ui::Bitmap> icon;  // masked: RGB(240, 240, 240) is clear
};

class CKXStatusBar : public QStatusBar {
public:
    // Pane styles (bits).
    static constexpr uint32_t kPaneNormal = 0;
    static constexpr uint32_t kPaneNoBorders = 0x0100;
    static constexpr uint32_t kPanePopOut = 0x0200;
    static constexpr uint32_t kPaneDisabled = 0x0400;
    static constexpr uint32_t kPaneStretch = 0x0800;

    static constexpr int32_t kStatusBarId = 59393;
    static constexpr int32_t kMinHeight = 26;
    // The indicators of the main window's panes: the clock, the order message, caps lock and num
    // lock.
    static constexpr uint32_t kIndicatorClock = 104;
    static constexpr uint32_t kIndicatorMessage = 106;
    static constexpr uint32_t kIndicatorCaps = 59137;
    static constexpr uint32_t kIndicatorNum = 59138;
    static constexpr const char* kNoticeScreen = "7001";
    static constexpr int32_t kScrollBarWidth = 17;

    explicit CKXStatusBar(QWidget* parent = nullptr);
    ~CKXStatusBar() override;

    // One pane per indicator, with the indicator's text (" " for the clock and message panes,
    // "CAP", "NUM") and that text's width; then the layout.
    void SetIndicators(const std::vector<uint32_t>& indicators);
    int PaneCount() const { return static_cast<int>(m_panes.size()); }

    // Stores the text; repaints the pane only when it changed. False when nothing changed (or
    // there is no such pane).
    bool SetPaneText(int pane, const std::string& text);
    std::string GetPaneText(int pane) const;
    // Text width = width less the icon width and 4 when the pane has an icon, never below 0.
    void SetPaneWidth(int pane, int32_t width);
    void SetPaneStyle(int pane, uint32_t style);
    uint32_t GetPaneStyle(int pane) const;
    // The pane's icon (null removes it); the layout follows its width.
    void SetPaneIcon(int pane, std::shared_ptr<const platform::ui::Bitmap> icon);
    // The pane's text colour (kNoColor: the default) and weight; repaints the pane on a change.
    void SetPaneTextEmphasis(int pane, platform::ui::ColorRef color, bool bold);
    const CStatusPaneInfo* GetPaneInfo(int pane) const;
    platform::ui::Rect GetPaneRect(int pane) const;
    // The bar's font; nullopt: the default GUI font.
    void SetBarFont(std::optional<platform::ui::LogicalFont> font);
    // The window that receives the open-screen message of a click on pane 1.
    void SetOpenScreenWindow(platform::WindowHandle window) { m_openScreenWindow = window; }

    // The pane under a point of the bar, -1 for none.
    int PaneAt(QPoint point) const;
    // What a click at the point does (see above).
    void OnClick(QPoint point);
    // Draws the whole bar into dc (the bar's client coordinates).
    void Draw(platform::ui::DrawingContext& dc);
    // The grip's width for the current state of the bar and its frame.
    int32_t GripWidth() const;
    void RecalcLayout();
    // Pane repaints asked for so far (one per changed text, icon or layout).
    int PaneRepaints() const { return m_nPaneRepaints; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The frame's maximising and restoring change the grip.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pane {
        uint32_t indicator = 0;
        std::string text;
        uint32_t style = kPaneNormal;
        int32_t textWidth = 0;
        CStatusPaneInfo info;
    };

    platform::ui::LogicalFont BarFont() const;
    int32_t TextWidth(const std::string& text) const;
    void RepaintPane(int pane);
    void DrawPane(platform::ui::DrawingContext& dc, const Pane& pane);
    void DrawGrip(platform::ui::DrawingContext& dc, int32_t gripWidth);

    std::vector<Pane> m_panes;
    std::optional<platform::ui::LogicalFont> m_font;
    platform::WindowHandle m_openScreenWindow = 0;
    int m_nPaneRepaints = 0;
    QPointer<QWidget> m_pWatchedFrame;
};
