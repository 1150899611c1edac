#pragma once
// The display page (menu id 6001): the colour theme, the font size and the main window's
// background (image on or off, image file, colour, layout), over a live preview of the
// working-order list ("注文一覧", ColorForm) in a small frame of its own.
//
// A theme or font choice changes only the preview: the theme's pictures are loaded for the
// chosen theme and the font manager's current entry is set to the chosen one (the preview draws
// with them), but no other window is told. Apply (or OK) stores the choices in the
// login-information manager and tells the main window: the theme message (WM_USER+2521) after
// the theme manager has made the theme current, the font message (WM_USER+2522, wParam the
// entry) and, when the background changed, WM_USER+2611; then the display part of the user's
// MainEnv.ini is written, also when nothing changed. Cancel, or leaving the page, puts the
// stored theme's pictures and the stored font entry back.
//
// Unchecking 背景画像使用 resets the layout to 中央に表示 and the colour to [BACKIMAGE] COLOR of
// the install's Data/MainEnv.ini at once; checking it proposes the install's
// Image/logo_back.bmp.
//
// The preview frame is a plain child window of the page: it has no screen number, so the screen
// manager never lists it, it has no tab and no desktop-mode button; it answers no input. It is
// fitted into the page above the choices (the list's wide grid scrolls inside it).
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "KXMainSetup/setup/CSetupBaseDlg.h"
#include "platform/ui/Color.h"

class CKXMDIChildWnd;
class ColorForm;
class QCheckBox;
class QComboBox;
class QLineEdit;
namespace platform::ui {
class ColorButton;
}

inline constexpr int32_t kColorPageId = 6001;
inline constexpr int32_t kColorTemplateId = 101;
inline constexpr int32_t kIdColorThemeCombo = 1379;
inline constexpr int32_t kIdColorFontCombo = 1380;
inline constexpr int32_t kIdColorBackCheck = 12086;
inline constexpr int32_t kIdColorBackFile = 12091;
inline constexpr int32_t kIdColorBackBrowse = 12088;
inline constexpr int32_t kIdColorBackColor = 12089;
inline constexpr int32_t kIdColorBackLayout = 12090;

// The page's template (101).
platform::ui::DialogTemplate ColorTemplate();

class CColorDlg : public CSetupBaseDlg {
public:
    CColorDlg();
    ~CColorDlg() override;

    int SaveData() override {
        ApplyData(false);
        return 1;
    }
    int ApplyData(bool apply) override;
    void Cancel() override;

    // The preview frame and its form (null before OnInitDialog).
    CKXMDIChildWnd* PreviewFrame() const { return m_pFrame; }
    ColorForm* PreviewForm() const { return m_pForm; }
    // The theme the preview shows.
    int32_t PreviewTheme() const { return m_nPreviewTheme; }

protected:
    void OnInitDialog() override;
    void OnPageCommand(int32_t id) override;

private:
    // Makes the preview form inside the frame and fits the frame to it.
    void CreateScreen(CKXMDIChildWnd& frame);
    void FitFrame();
    void OnSelchangeTheme();
    void OnSelchangeFont();
    void OnClickedBackImage();
    void OnClickedBrowse();
    void EnableBackground(bool on);
    // [BACKIMAGE] COLOR of the install's Data/MainEnv.ini (0 when absent).
    static platform::ui::ColorRef DefaultBackColor();

    QComboBox* m_pTheme = nullptr;
    QComboBox* m_pFont = nullptr;
    QCheckBox* m_pBackCheck = nullptr;
    QLineEdit* m_pBackFile = nullptr;
    QWidget* m_pBrowse = nullptr;
    platform::ui::ColorButton* m_pBackColor = nullptr;
    QComboBox* m_pLayout = nullptr;

    int32_t m_nThemeIdx = 0;
    int32_t m_nFontIdx = 0;
    bool m_bThemePreviewed = false;
    bool m_bFontPreviewed = false;
    int32_t m_nPreviewTheme = 0;
    int32_t m_nBackImageUse = 0;
    std::string m_strBackImageFile;
    platform::ui::ColorRef m_crBackColor = 0;
    int32_t m_nBackImageDispIdx = 0;

    // Owned through the page's widget tree (children of the page).
    CKXMDIChildWnd* m_pFrame = nullptr;
    ColorForm* m_pForm = nullptr;
    // Over the preview: takes the pointer so the preview's controls never see it.
    QWidget* m_pGlass = nullptr;
    // The top of the page's choices (pixels), below which the preview never reaches.
    int32_t m_nChoicesTop = 0;
};
