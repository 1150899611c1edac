#pragma once
// The launcher's own message dialog: one OK button, the information icon and a message that
// sizes the window; the update run shows the maintenance notice in it.
//
// Template 7000 ("MS UI Gothic" 9): icon static 3000 at (5, 15), message static 7002 at (28, 15)
// 205 x 38, OK at (180, 58) 50 x 16 (dialog units). The window grows with its message:
// width = message left + widest line + 50, or 1024 when widest line + 50 exceeds 1024; the
// message static is (width - message left - 20) wide and (line breaks + 1) x line height + 5
// high; height = caption height + frame + message top + that height + 44; OK sits 10 pixels
// below the message with its right edge 6 pixels left of the message's. An empty message
// counts as 20 x 10. White window, black text, top-most, centred on the owner (or the desktop);
// caption "クオルヴェクスZentiq" when none is given.
//
// UI thread only, except ShowNoticeOnUiThread, which a worker calls.

#include <functional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/TemplateDialog.h"
#include "update/VersionProcess.h"

class QLabel;
class QPushButton;

inline constexpr int32_t kLauncherMsgDlgTemplateId = 7000;
inline constexpr int32_t kLauncherMsgDlgIconId = 3000;
inline constexpr int32_t kLauncherMsgDlgTextId = 7002;
inline constexpr int32_t kLauncherMsgDlgMaxWidth = 1024;

// The window's geometry for a measured message (plain arithmetic, tested without a screen).
struct LauncherMsgDlgGeometry {
    platform::ui::Size window;  // the client size when the window manager draws the frame
    platform::ui::Rect message;
    platform::ui::Rect ok;
};

// widestLine and lineHeight: pixels of the widest line (lines split at "\n", empty ones
// skipped) and of that line; newlines: the message's "\n" count; empty: the message is empty
// (then 20 x 10). message and ok: the statics as laid out from the template.
LauncherMsgDlgGeometry LayoutLauncherMsgDlg(int32_t widestLine, int32_t lineHeight,
                                            int32_t newlines, bool empty,
                                            const platform::ui::Rect& message,
                                            const platform::ui::Rect& ok, int32_t captionHeight = 0,
                                            int32_t frame = 0);

class CKXMsgDlg final : public platform::ui::TemplateDialog {
public:
    CKXMsgDlg(QWidget* parent, std::string caption, std::string message);

    // Runs it modally through the current modal runner; returns the end code.
    int32_t DoModal() { return runModal(); }

    QLabel* IconStatic() const;
    QLabel* TextStatic() const;
    QPushButton* OkButton() const;
    const LauncherMsgDlgGeometry& Geometry() const { return m_geometry; }

protected:
    void onInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_parent;
    std::string m_caption;
    std::string m_message;
    LauncherMsgDlgGeometry m_geometry;
};

// Shows a notice of the update run on the UI thread and returns once it was closed: the
// maintenance notice in a CKXMsgDlg, the running-program message in a standard box with OK,
// both owned by owner. Called on the UI thread it shows the box at once; called on a worker it
// hands the box to the UI thread and waits, and stops waiting when cancelled() turns true (so
// a UI thread that ends the run and waits for its worker is never blocked by a box it has not
// shown yet).
void ShowNoticeOnUiThread(QWidget* owner, NoticeKind kind, const std::string& caption,
                          const std::string& text, const std::function<bool()>& cancelled);
