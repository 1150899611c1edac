#pragma once
// What the form, dialog-screen and frame-base tests share: an install folder with the shipped
// font and colour tables, a menu definition of the fixture screens and the fixture screen
// libraries; a form that logs its virtual calls; a window that records the messages it gets.
//
// Fixture screens (testing/plugins): 9906 and 9916 are the logging dialog form (Scr9906, sizable
// and fixed size), 9907 the form with a nested form (Scr9907), 9911 a single-instance screen,
// 9912 a screen that may float ("T"), 9913 a background screen ("B"), 9914 a plain screen, 9998
// a screen whose library is missing.

#include <gtest/gtest.h>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/screens/ScreenLoader.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/ui/Window.h"

namespace formtest {

// One Menu.dat line: the fields padded to their columns.
inline std::string MenuLine(const std::string& number, const std::string& placement,
                            const std::string& title, const std::string& module,
                            const std::string& sizing, const std::string& single) {
    auto pad = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    return pad(number, 4) + pad("1000", 4) + "M" + pad(placement, 1) + pad("", 2) + pad(title, 35) +
           pad(title, 35) + pad(module, 20) + pad(sizing, 1) + pad(single, 1) + "0";
}

// The lines of the fixture screens in the menu definition.
inline std::string FixtureMenuLines() {
    return MenuLine("9906", "D", "Dialog", "Scr9906.dll", "1", "0") + "\n" +
           MenuLine("9916", "D", "FixedDialog", "Scr9906.dll", "0", "0") + "\n" +
           MenuLine("9907", "D", "Nested", "Scr9907.dll", "1", "0") + "\n" +
           MenuLine("9911", "N", "Single", "Scr9906.dll", "1", "1") + "\n" +
           MenuLine("9912", "T", "Floating", "Scr9906.dll", "1", "0") + "\n" +
           MenuLine("9913", "B", "Background", "Scr9906.dll", "1", "0") + "\n" +
           MenuLine("9914", "N", "Plain", "Scr9906.dll", "1", "0") + "\n" +
           MenuLine("9998", "N", "Missing", "Scr9998.dll", "1", "0") + "\n";
}

class TestInstall {
public:
    TestInstall() {
        namespace fs = std::filesystem;
        const fs::path root(dir_.path());
        fs::create_directories(root / "Data");
        fs::create_directories(root / "User" / "tester");
        for (const char* file : {"FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat"})
            fs::copy_file(fs::path(KX_RESOURCES_DIR) / "Data" / file, root / "Data" / file);
        // The shipped pictures too: the process-wide theme manager reads its pictures from the
        // install folder that is current when it is first used, which may be this one.
        fs::create_directory_symlink(fs::path(KX_RESOURCES_DIR) / "Image", root / "Image");
        fs::create_directory_symlink(fs::path(KX_FIXTURE_DIR) / "Screen", root / "Screen");
    }
    const std::string& path() const { return dir_.path(); }

private:
    kxtest::TempDir dir_;
};

// The process's fixture install folder, made current. The menu manager reads one file per
// process, maybe another test's: the fixture screens are added to it.
inline const TestInstall& UseTestInstall() {
    kxtest::TestApp();
    static TestInstall install;
    platform::SetAppPathForTesting(install.path());
    // Each test is a run of its own: a missing screen library is told of again.
    ScreenLoader::Instance().ForgetMissingTold();
    CMenuManager* menus = MenuManager();
    if (!menus->GetMenuInfo("9906")) {
        std::filesystem::create_directories(
            std::filesystem::path(menus->GetMenuFilePath()).parent_path());
        std::ofstream(menus->GetMenuFilePath(), std::ios::app) << "\n" << FixtureMenuLines();
        menus->LoadMenuFile();
    }
    EXPECT_NE(menus->GetMenuInfo("9906"), nullptr)
        << "the menu manager read " << menus->GetMenuFilePath();
    return install;
}

// The calls a fixture library's form logged.
inline QStringList CallsOf(const QWidget* form) {
    return form ? form->property("calls").toStringList() : QStringList();
}

// A form that logs the virtual operations the tests drive.
class LogForm : public CKXFormView {
public:
    std::vector<std::string> calls;

    void OnLinkDataEvent(const std::string& key, void* data) override {
        calls.push_back("link:" + key + (data ? ":data" : ":null"));
    }
    void OnLinkDataEvent(const std::string& key) override { calls.push_back("link:" + key); }
    void OnSelchangeCodeCombo(const std::string& pair) override { calls.push_back("pair:" + pair); }
    using CKXFormView::OnSelchangeCodeCombo;
    void OnRClickMenuEvent(const std::string& text) override { calls.push_back("rclick:" + text); }
    void OnCloseDialog(const std::string& screenNo, int32_t result) override {
        calls.push_back("close:" + screenNo + ":" + std::to_string(result));
    }
    void OnGridClickedButtonRowCol(QWidget*, int32_t row, int32_t col) override {
        calls.push_back("button:" + std::to_string(row) + "," + std::to_string(col));
    }
    void OnGridClickedHeader(QWidget*, int32_t row, int32_t col) override {
        calls.push_back("header:" + std::to_string(row) + "," + std::to_string(col));
    }
    void OnGridClickedSelectRowCol(QWidget*, int32_t row, int32_t col) override {
        calls.push_back("select:" + std::to_string(row) + "," + std::to_string(col));
    }
    void OnGridEditKillFocus(QWidget* grid) override {
        calls.push_back(std::string("killfocus:") + (grid ? "grid" : "null"));
    }
    void OnGridDoubleClickedRowCol(QWidget*, int32_t row, int32_t col) override {
        calls.push_back("double:" + std::to_string(row) + "," + std::to_string(col));
    }
};

// A window with a handle that records what it is sent; an open-dialog request is copied.
class RecordingHost : public QWidget {
public:
    struct Got {
        uint32_t message = 0;
        platform::WParam wParam = 0;
        platform::LParam lParam = 0;
    };

    RecordingHost()
        : binding_(this, [this](platform::Message& message) {
              Got got{message.message, message.wParam, message.lParam};
              if (message.message == kOpenDialogMessage && message.lParam)
                  dialogs.push_back(*reinterpret_cast<const KXOpenDialogInfo*>(message.lParam));
              received.push_back(got);
              return platform::MessageResult{0};
          }) {}

    platform::WindowHandle handle() const { return binding_.handle(); }

    std::vector<Got> received;
    std::vector<KXOpenDialogInfo> dialogs;

private:
    platform::ui::MessageWindowBinding binding_;
};

}  // namespace formtest
