#pragma once
// The skinned bar button: its face comes from picture files (normal, pressed, hover, disabled)
// and follows the mouse (SkinButtonModel.h: 5 normal, 2 hover, 1 pressed, 4 pressed with the
// pointer outside, 0 released); it draws the chosen face (stretched in nine parts when asked)
// and over it a title of one line, or two lines split at a back-quote after the first
// character. A release sends WM_SKINBUTTON_RELEASED (control id, 0) to the parent when asked.
//
// Pictures are cached once per process by their lower-cased file name with a group number, so
// buttons share them; SkinBitmapDelete of a group frees its pictures for every button showing
// them.
//
// CJipyoDlgBar: a plain window class the library exports, with nothing of its own.
//
// UI thread only.
//
// Layer: view.

#include <QAbstractButton>
#include <cstdint>
#include <memory>
#include <string>

#include "ChartEngineEx/controls/ControlMessages.h"
#include "ChartEngineEx/controls/SkinButtonModel.h"
#include "platform/core/WindowTimers.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/ToolTip.h"
#include "platform/ui/Window.h"

#pragma GCC visibility push(default)

class CSMCBarButtons : public QAbstractButton {
public:
    using Picture = std::shared_ptr<const platform::ui::Bitmap>;

    explicit CSMCBarButtons(QWidget* parent = nullptr);
    ~CSMCBarButtons() override;

    // Places the button on parent at rect with its id, title and text format (DT_* flags of the
    // low six bits). False without a parent.
    bool Create(QWidget* parent, const platform::ui::Rect& rect, int32_t id, const char* title,
                bool showTitle, int32_t textFormat = 1);

    // Faces from the cache or the files: 0 (faces unchanged) when the normal face cannot be had,
    // 1 when all four exist, else 0 with the faces set.
    int32_t LoadBitampsFromFile(const std::string& normal, const std::string& pressed,
                                const std::string& hover, const std::string& disabled,
                                int32_t group = 0);
    int32_t LoadBitampsFromFile(const std::string& a, const std::string& b, int32_t group = 0) {
        return LoadBitampsFromFile(a, b, a, b, group);
    }
    int32_t ReplaceBitamp(const std::string& normal, const std::string& pressed,
                          const std::string& hover, const std::string& disabled,
                          int32_t group = 0) {
        return LoadBitampsFromFile(normal, pressed, hover, disabled, group);
    }

    // The cached picture of the file (any letter case), loaded on first use; null when the file
    // cannot be read (also cached, so it is not read again).
    static Picture GetBitmap(const std::string& fileName, int32_t group);
    // Forgets the cache entry of the name; true when there was one. The picture stays with the
    // buttons that show it.
    static bool DeleteBitmap(const std::string& fileName);
    // Frees every picture of the group: the cache forgets it and every button drops it.
    static void SkinBitmapDelete(int32_t group);
    static void BitmapListRemoveAll();
    // Pictures read from files so far (tests).
    static int32_t FilesLoaded();

    void SetTitle(const std::string& title);
    void SetTitleColor(platform::ui::ColorRef colour) { m_crTitle = colour; }
    void SetButtonBkColor(platform::ui::ColorRef colour) { m_crButtonBk = colour; }
    void SetStretch(bool stretch) { m_bStretch = stretch; }
    void SetReceiveMessage(bool receive) { m_bReceiveMessage = receive; }
    // The button's tip in a look of its own (pale yellow, black text): shown 500 ms after the
    // pointer came to rest over the button, for 5 s; a press, a release or the pointer leaving
    // hides it. Replaces the tip set before.
    void SetToolTip(const std::string& text);
    // The tip window while the button has one (tests look at it).
    platform::ui::ToolTipWindow* ToolTip() const { return m_ToolTip.get(); }

    chart_list::SkinState State() const { return m_nState; }
    chart_list::SkinFace ChosenFace() const;
    const Picture& Face(chart_list::SkinFace face) const;
    // Draws the button as its paint does.
    void DrawItem(platform::ui::DrawingContext& dc) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void DropGroupPictures(const void* picture);
    platform::MessageResult OnMessage(platform::Message& message);
    // The pointer moved over the button (wait for it to rest) or pressed, released or left it
    // (the tip goes).
    void RelayToTip(bool moved, QPoint global);

    platform::ui::ColorRef m_crButtonBk;
    platform::ui::ColorRef m_crTitle = platform::ui::Rgb(255, 255, 255);
    chart_list::SkinState m_nState = chart_list::SkinState::Normal;
    bool m_bStretch = false;
    chart_list::Margins m_margins;
    std::string m_strTitle;
    bool m_bShowTitle = false;
    int32_t m_nTextFormat = 1;
    int32_t m_nID = 0;
    bool m_bReceiveMessage = false;
    Picture m_hBmpNormal;
    Picture m_hBmpPressed;
    Picture m_hBmpHover;
    Picture m_hBmpDisabled;
    platform::ui::LogicalFont m_Font;
    platform::ui::MessageWindowBinding binding_;
    platform::WindowTimers timers_;
    std::unique_ptr<platform::ui::ToolTipWindow> m_ToolTip;
    std::string m_strToolTip;
    QPoint m_ptTip;  // where the pointer rests (screen)
};

class CJipyoDlgBar : public QWidget {
public:
    using QWidget::QWidget;
};

#pragma GCC visibility pop
