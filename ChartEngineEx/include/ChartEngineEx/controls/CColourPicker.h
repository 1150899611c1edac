#pragma once
// The colour picker of the chart's dialogs and its palette pop-up.
//
// CColourPicker is a push button that shows its colour as a swatch with a drop-down arrow at its
// right end. A click opens CColourPopup under it: 40 fixed colours in 5 rows of 8 under a
// "More..." box that runs the colour dialog (CommonDialogs.h, scripted in tests). The pop-up
// captures the mouse and keyboard (CapturingPopup.h) until a left-button release (inside: the
// highlighted colour is chosen; outside: cancelled), Enter (chosen) or Escape (cancelled); it
// then sends its owner one end message and deletes itself. Messages (ControlMessages.h), all
// sent: the pop-up sends WM_COLOURPICKER_SELCHANGE on every highlight move and then
// WM_COLOURPICKER_SELENDOK with the colour or WM_COLOURPICKER_SELENDCANCEL with the initial
// colour, lParam 0; the picker forwards them to its parent's handle with lParam = its control id,
// sending WM_COLOURPICKER_DROPDOWN when its pop-up opens and WM_COLOURPICKER_CLOSEUP before the
// end message. A parent without a handle receives nothing.
//
// A pop-up whose window cannot be made is freed at once; its picker then stays closed and says
// nothing (no drop-down message). A release is judged inside or outside on signed screen
// coordinates, so monitors left of or above the primary one work.
//
// UI thread only.
//
// Layer: view.

#include <QAbstractButton>
#include <cstdint>
#include <memory>
#include <string>

#include "ChartEngineEx/controls/ColourPalette.h"
#include "ChartEngineEx/controls/ControlMessages.h"
#include "platform/ui/CapturingPopup.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Window.h"

#pragma GCC visibility push(default)

using COLORREF = platform::ui::ColorRef;

class CColourPicker : public QAbstractButton {
public:
    explicit CColourPicker(QWidget* parent = nullptr);
    ~CColourPicker() override;

    void SetBkColour(COLORREF cr);
    void SetTextColour(COLORREF cr);
    COLORREF GetBkColour() const { return m_crBackground; }
    COLORREF GetTextColour() const { return m_crText; }
    // The text colour in selection mode 1, the background (the swatch) otherwise.
    void SetColour(COLORREF cr);
    COLORREF GetColour() const;
    void SetSelectionMode(uint32_t mode) { m_nSelectionMode = mode; }
    uint32_t GetSelectionMode() const { return m_nSelectionMode; }
    void SetTrackSelection(bool track) { m_bTrackSelection = track; }
    bool GetTrackSelection() const { return m_bTrackSelection; }
    // Keeps the left and top, widens to at least two arrows and sets the height to one arrow
    // plus the edges, and places the arrow at the right end.
    void SetWindowSize();

    bool IsPopupOpen() const { return m_bPopupOpen; }
    const platform::ui::Rect& ArrowRect() const { return m_rcArrow; }
    platform::WindowHandle handle() const { return binding_.handle(); }
    // Draws the button as its paint does.
    void DrawItem(platform::ui::DrawingContext& dc, const platform::ui::Rect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked();
    platform::MessageResult OnMessage(platform::Message& message);
    void EndPopup(uint32_t endMessage, COLORREF colour);
    void SendToParent(uint32_t message, COLORREF colour);

    bool m_bPopupOpen = false;
    bool m_bTrackSelection = false;
    COLORREF m_crBackground;
    COLORREF m_crText;
    uint32_t m_nSelectionMode = 2;
    platform::ui::Rect m_rcArrow;
    platform::ui::MessageWindowBinding binding_;
};

// The picker's colour in a dialog's data exchange: saving reads GetColour, loading SetColour.
// The control must be a CColourPicker (a programming error otherwise: the exchange fails).
void DDX_ColourButton(platform::ui::DataExchange& dx, int32_t nIDC, COLORREF& value);

class CColourPopup final : public platform::ui::CapturingPopup {
public:
    // Opens the pop-up with its top-left at (x, y) (screen coordinates), moved to stay on the
    // screen, on the initial colour, reporting to owner. customText names the custom box (null:
    // no custom box). The pop-up lives until it ends and frees itself; false (and freed) when its
    // window could not be made. `reserved` is not used.
    static bool Open(int32_t x, int32_t y, COLORREF initial, platform::WindowHandle owner,
                     int32_t reserved, const char* customText);

    PaletteCell hot() const { return hot_; }
    PaletteCell initialCell() const { return initial_; }
    const ColourPalette& palette() const { return palette_; }

protected:
    void opened() override;
    void leftButtonReleased(platform::ui::Point screenPoint, bool inside) override;
    void escapePressed() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    CColourPopup(COLORREF initial, platform::WindowHandle owner, const char* customText);
    void MoveHighlight(PaletteCell cell);
    void FinishSelection(uint32_t message);

    ColourPalette palette_;
    PaletteCell hot_ = kNoCell;
    PaletteCell initial_ = kNoCell;
    COLORREF m_crInitial;
    COLORREF m_crResult;
    bool finishing_ = false;
};

#pragma GCC visibility pop
