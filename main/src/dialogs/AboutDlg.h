#pragma once
// The about box of the program: its name, its version ("Ver. " and [VERSION_INFO] "VER" of
// Config/Version.ini, as the version information shows it) and its copyright, with an OK button.
// The frame runs it modally for the command ID_APP_ABOUT.

#include <cstdint>

#include "platform/ui/TemplateDialog.h"

// The application's "about" command.
inline constexpr int32_t ID_APP_ABOUT = 57664;

inline constexpr int32_t kAboutTemplateId = 100;
inline constexpr int32_t kIdAboutProduct = 1101;
inline constexpr int32_t kIdAboutVersion = 1102;
inline constexpr int32_t kIdAboutCopyright = 1103;

inline constexpr const char* kAboutProductText = "Quorvex Zentiq";
inline constexpr const char* kAboutCopyrightText = "Copyright (C) VarendaVuzadi Securities";

class CAboutDlg : public platform::ui::TemplateDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    void onInitDialog() override;
};
