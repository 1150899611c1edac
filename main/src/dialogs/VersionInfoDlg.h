#pragma once
// The version information: the dialog's picture (image 1012, on the picture's dark ground that
// covers the whole dialog), the product name, the version "Ver. " + [VERSION_INFO] "VER" of
// Config/Version.ini in white Arial of 10 points, the copyright, the notices of the libraries the
// program uses in a read-only text that scrolls, and a close button (image 1013). No caption.

#include <string>

#include "platform/ui/TemplateDialog.h"

inline constexpr int32_t kVersionInfoTemplateId = 330;
inline constexpr int32_t kIdVersionPicture = 1060;
inline constexpr int32_t kIdVersionText = 1061;
inline constexpr int32_t kIdVersionClose = 1063;
inline constexpr int32_t kIdVersionProduct = 1064;
inline constexpr int32_t kIdVersionCopyright = 1065;
inline constexpr int32_t kIdVersionNotices = 1066;

// "Ver. " and the version of Config/Version.ini (at most 50 characters; empty when missing).
std::string VersionInfoText();

class CVersionInfoDlg : public platform::ui::TemplateDialog {
public:
    explicit CVersionInfoDlg(QWidget* parent = nullptr);

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;
};
