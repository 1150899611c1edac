#pragma once
// The version information: a picture covering the whole dialog, the version "Ver. " +
// [VERSION_INFO] "VER" of Config/Version.ini in white Arial of 10 points, and a close button. No
// caption.

#include <string>

#include "platform/ui/TemplateDialog.h"

inline constexpr int32_t kVersionInfoTemplateId = 330;
inline constexpr int32_t kIdVersionPicture = 1060;
inline constexpr int32_t kIdVersionText = 1061;
inline constexpr int32_t kIdVersionClose = 1063;

// "Ver. " and the version of Config/Version.ini (at most 50 characters; empty when missing).
std::string VersionInfoText();

class CVersionInfoDlg : public platform::ui::TemplateDialog {
public:
    explicit CVersionInfoDlg(QWidget* parent = nullptr);

protected:
    void onInitDialog() override;
    void onCommand(int32_t id) override;
};
