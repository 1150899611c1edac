// The update of "./demo.sh update", with the demo's own steps: a fresh install is a copy of the
// built install image (its version list and manifest as the build wrote them), the next release
// is every file of that image again (update_demo.py prepare), the update server serves it, and the
// launcher's window installs it against that server. Guards the image itself: two files of a
// folder with one archive name made every release of it fail, and the developers' scripts of
// resources/tools/ went out with every release.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KXDodivIdDlg.h"
#include "kxtest/PeerProcess.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "update/Manifest.h"
#include "update/VersionList.h"

namespace {

namespace fs = std::filesystem;
using namespace launcher::update;

constexpr int kDistUpdateDeadlineMs = 120000;
constexpr const char* kDistAccessValue = "20240401731qz-vodarenupdate";

TEST(LauncherDistUpdateTest, TheLauncherInstallsTheNextReleaseOfTheWholeBuiltImage) {
    kxtest::TempDir root;
    const std::string install = root.file("install");
    const std::string work = root.file("update");
    fs::copy(KX_DIST_DIR, install, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    ASSERT_TRUE(fs::exists(install + "/Data/Version.manifest")) << "the image has its manifest";
    const auto fresh = ReadInstallSerial(install);
    ASSERT_TRUE(fresh) << fresh.error().message;
    // The launcher of the image knows the image's release, with or without its manifest.
    EXPECT_EQ(*fresh, LauncherReleaseSerial());
    ASSERT_TRUE(kxtest::MakeTestCertificates(root.file("certs")));
    fs::copy_file(root.file("certs/ca.pem"), install + "/Data/g-cacert.pem");

    const kxtest::PythonResult prepared = kxtest::runPython(
        {std::string(KX_PEERS_DIR) + "/update_demo.py", "prepare", KX_DIST_DIR, install, work}, "",
        std::chrono::seconds(300));
    ASSERT_EQ(prepared.exitCode, 0) << prepared.errors;
    const std::string key = prepared.output.substr(0, prepared.output.find('\n'));
    kxtest::PeerProcess server("update_server.py",
                               {"--release", work + "/release", "--access", kDistAccessValue,
                                "--certs", root.file("certs"), "--lifetime", "300"});
    ASSERT_GT(server.port(), 0);
    const kxtest::PythonResult pointed =
        kxtest::runPython({std::string(KX_PEERS_DIR) + "/update_demo.py", "point", install,
                           std::to_string(server.port()), key},
                          "");
    ASSERT_EQ(pointed.exitCode, 0) << pointed.errors;

    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    std::vector<std::string> started;
    CKXDodivIdDlg dialog(install);
    dialog.SetDelayMs(10);
    dialog.SetProgramRunningCheck([] { return false; });
    dialog.SetProgramStarter([&](const std::string& program,
                                 const std::vector<std::string>& arguments, const std::string&) {
        started.push_back(program + (arguments.empty() ? "" : " " + arguments[0]));
        return true;
    });
    dialog.show();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !dialog.isVisible() && dialog.result() != 0; },
                                  kDistUpdateDeadlineMs));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].request.text;
    EXPECT_EQ(dialog.result(), platform::ui::kIdOkButton);
    // The release holds the launcher: the restart tool takes over.
    EXPECT_EQ(started, std::vector<std::string>{install + "/VARENDA VodazarEv /OK"});

    // Every file of the release is in place, byte for byte the image's; the new launcher waits
    // for the restart tool, vouched for by the installed manifest.
    auto list = ReadVersionList(install + "/Data/Version.dat");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->header1, "update-" + std::to_string(*fresh + 1));
    auto manifest = ReadInstallManifest(install, key);
    ASSERT_TRUE(manifest) << manifest.error().message;
    EXPECT_EQ(manifest->serial, *fresh + 1);
    std::size_t programs = 0;
    for (const CModuleInfo& module : list->modules) {
        const std::string relative = module.path.substr(1) + module.name;
        // The image holds what the installed program uses: the developers' scripts that write
        // the shipped data stay in the source tree.
        EXPECT_FALSE(relative.starts_with("tools/") || relative.ends_with(".py") ||
                     relative.ends_with(".tsv"))
            << relative << " is a developer tool in the release";
        if (module.path == "/" && module.name == "VARENDA DodivId") {
            // The release's launcher (the built one, marked) waits for the restart tool.
            const std::string waiting = install + "/TEMP_DOWNLOAD/" + module.name;
            EXPECT_TRUE(kxtest::ReadFile(waiting) == kxtest::ReadFile(work + "/" + module.name));
            const ManifestEntry* entry = manifest->FindFile("/", module.name);
            ASSERT_NE(entry, nullptr);
            const auto checked = CheckFileAgainst(*entry, waiting);
            EXPECT_TRUE(checked) << checked.error().message;
            continue;
        }
        const std::string built = std::string(KX_DIST_DIR) + "/" + relative;
        EXPECT_TRUE(kxtest::ReadFile(install + "/" + relative) == kxtest::ReadFile(built))
            << relative;
        if (module.path == "/" && (fs::status(install + "/" + relative).permissions() &
                                   fs::perms::owner_exec) != fs::perms::none)
            ++programs;
    }
    EXPECT_GE(list->modules.size(), 10u);
    EXPECT_GE(programs, 2u) << "programs stay executable";
}

}  // namespace
