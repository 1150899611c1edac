// The launcher replacing itself, end to end with the built programs: the launcher of an install
// installs a release that holds a new launcher, leaves that in TEMP_DOWNLOAD and starts the
// restart tool, which waits for the launcher to go, checks the new one against the installed
// manifest, renames it into place and starts the program; the next launcher then finds the
// install current.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <string>

#include "kxtest/PythonRunner.h"
#include "kxtest/TestApp.h"
#include "update/UpdateFixture.h"

namespace {

using namespace launcher::update::test;
namespace fs = std::filesystem;

constexpr int kProcessDeadlineMs = 60000;

// A program that writes its arguments to "<its name>.started" beside itself.
std::string RecordingProgram(const std::string& version) {
    return "#!/bin/sh\n# program " + version +
           "\necho \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.started\"\n";
}

ReleaseSpec ProgramRelease(const std::string& header) {
    ReleaseSpec spec;
    spec.header = header;
    spec.serial = std::stoi(header);
    spec.files = {{"/", "Quorvex Zentiq", RecordingProgram(header), header, 0755},
                  {"/Data/", "Menu.dat", "menu " + header, header, 0644}};
    return spec;
}

// Starts the program file of the install with the test's display, and waits for nothing.
void StartDetached(const std::string& program, const std::string& folder) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setProgram(QString::fromStdString(program));
    process.setWorkingDirectory(QString::fromStdString(folder));
    ASSERT_TRUE(process.startDetached());
}

TEST(LauncherSelfUpdateTest, TheRestartToolSwapsInTheNewLauncherAndTheNextStartIsCurrent) {
    UpdateWorld world;
    ASSERT_EQ(world.PublicKey().size(), 64u);
    ASSERT_TRUE(world.MakeInstall(ProgramRelease("1")));
    ASSERT_TRUE(world.Publish(ProgramRelease("1")));
    ASSERT_GT(world.Port(), 0);
    const std::string install = world.Install();
    fs::copy_file(KX_LAUNCHER_PROGRAM, install + "/VARENDA DodivId");
    fs::copy_file(KX_RESTART_PROGRAM, install + "/VARENDA VodazarEv");

    // Release 2: a new program and a new launcher (the built one with a mark at its end, which
    // a program file may carry).
    const std::string newLauncher = world.Root() + "/new-launcher";
    fs::copy_file(KX_LAUNCHER_PROGRAM, newLauncher);
    kxtest::WriteFile(newLauncher, kxtest::ReadFile(newLauncher) + "\nlauncher 2\n");
    std::string description = DescribeRelease(ProgramRelease("2"));
    const std::string filesKey = "\"files\": [";
    description.insert(
        description.find(filesKey) + filesKey.size(),
        "{\"folder\": \"/\", \"name\": \"VARENDA DodivId\", \"source\": " + JsonText(newLauncher) +
            ", \"versions\": [\"2\", \"0\", \"0\"], \"mode\": 493}, ");
    const kxtest::PythonResult built =
        kxtest::runPython({std::string(KX_PEERS_DIR) + "/update_release.py", "build", "--key",
                           world.Root() + "/key/release.key", "--out", world.Root() + "/release"},
                          description);
    ASSERT_EQ(built.exitCode, 0) << built.errors;

    StartDetached(install + "/VARENDA DodivId", install);
    const std::string started = install + "/Quorvex Zentiq.started";
    ASSERT_TRUE(kxtest::PumpUntil([&] { return fs::exists(started); }, kProcessDeadlineMs))
        << "the program was not started";
    EXPECT_EQ(kxtest::ReadFile(started), "/OK\n");
    EXPECT_NE(kxtest::ReadFile(install + "/Quorvex Zentiq").find("program 2"), std::string::npos);
    const std::string launcher = kxtest::ReadFile(install + "/VARENDA DodivId");
    EXPECT_EQ(launcher, kxtest::ReadFile(newLauncher)) << "the new launcher is in place";
    EXPECT_FALSE(fs::exists(install + "/TEMP_DOWNLOAD/VARENDA DodivId"));

    // The next start: the new launcher finds the headers equal and only starts the program.
    fs::remove(started);
    const int fetchedBefore = world.CountRequests("Quorvex");
    StartDetached(install + "/VARENDA DodivId", install);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return fs::exists(started); }, kProcessDeadlineMs));
    EXPECT_EQ(kxtest::ReadFile(started), "/OK\n");
    EXPECT_EQ(world.CountRequests("Quorvex"), fetchedBefore) << "nothing was fetched again";
}

}  // namespace
