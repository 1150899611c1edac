// Screen plug-ins through the loader: each step's failure with its path, text and report; shared
// libraries; and unloading only after every screen of a library is gone.
#include "KXCommonLib/screens/ScreenLoader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FixtureScreen.h"
#include "kxtest/TempDir.h"

namespace {

const std::string kFolder = std::string(KX_FIXTURE_DIR) + "/Screen";

std::string Library(const char* name) {
    return kFolder + "/" + name + ".so";
}

// Whether the process has the library mapped now.
bool IsMapped(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

struct LoaderFixture : ::testing::Test {
    LoaderFixture() {
        loader.SetReporter([this](const std::string& line) { reports.push_back(line); });
    }
    ScreenLoader loader{kFolder};
    std::vector<std::string> reports;
};

using ScreenLoaderTest = LoaderFixture;

TEST_F(ScreenLoaderTest, ModuleNamesMapToLibrariesInTheScreenFolderOnlyWhenPlain) {
    struct Case {
        const char* module;
        std::string path;
    };
    const Case cases[] = {
        {"Scr1234.dll", kFolder + "/Scr1234.so"},
        {"SCR1234.DLL", kFolder + "/SCR1234.so"},
        {"Scr1234", kFolder + "/Scr1234.so"},
        {"Scr1234.so", kFolder + "/Scr1234.so"},
        {"../x.dll", ""},
        {"sub/Scr1234.dll", ""},
        {"sub\\Scr1234.dll", ""},
        {"..", ""},
        {"", ""},
        {"Scr\n1.dll", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loader.LibraryPath(c.module), c.path) << c.module;
}

TEST_F(ScreenLoaderTest, GoodScreenIsCreatedWithItsParentAndParameterAndSharesItsLibrary) {
    int parent = 0;
    ScreenLoadResult first = loader.CreateScreen("Scr9901.dll", &parent, "PARAM=1");
    ASSERT_TRUE(first.ok()) << first.detail;
    EXPECT_EQ(first.path, Library("Scr9901"));
    EXPECT_TRUE(first.UserMessage().empty());
    auto* form = static_cast<FixtureForm*>(first.screen.form());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parent, &parent);
    EXPECT_STREQ(form->parameter, "PARAM=1");

    ScreenLoadResult second = loader.CreateScreen("Scr9901.DLL", nullptr, "");
    ASSERT_TRUE(second.ok()) << second.detail;
    EXPECT_EQ(second.library, first.library);
    EXPECT_EQ(loader.LoadedLibraries().size(), 1u);
    EXPECT_EQ(first.library->liveScreens(), 2);

    const int destroyedBefore = form->destroyCalls;
    first.screen.Destroy();
    EXPECT_FALSE(first.screen);
    EXPECT_EQ(form->destroyCalls, destroyedBefore + 1);
    second.screen.Destroy();
    EXPECT_EQ(form->destroyCalls, destroyedBefore + 2);
    EXPECT_EQ(second.library->liveScreens(), 0);
    EXPECT_TRUE(reports.empty());
}

// Every step that fails names its own status, keeps the path and the loader's text, reports one
// line and shows the user the system's message for it.
TEST_F(ScreenLoaderTest, EachFailingStepIsReportedWithPathAndLoaderText) {
    struct Case {
        const char* module;
        ScreenLoadStatus status;
        std::string path;
        std::string detailStart;
        std::string message;  // "" = none; "LOAD" = the load error with its code
        bool staysLoaded;
    };
    const Case cases[] = {
        {"../x.dll", ScreenLoadStatus::UnsafeName, "../x.dll", "refused module name \"../x.dll\"",
         "ファイルが見つかりません: ../x.dll", false},
        {"Scr0000.dll", ScreenLoadStatus::FileMissing, Library("Scr0000"), "no screen library ",
         "ファイルが見つかりません: " + Library("Scr0000") + "\nこの画面はご利用いただけません。",
         false},
        {"Scr9905.dll", ScreenLoadStatus::LoadFailed, Library("Scr9905"),
         "cannot load " + Library("Scr9905") + ": ", "LOAD", false},
        {"Scr9903.dll", ScreenLoadStatus::NoCreateExport, Library("Scr9903"),
         Library("Scr9903") + " does not export CreateScreen: ", "LOAD", false},
        {"Scr9904.dll", ScreenLoadStatus::CreateFailed, Library("Scr9904"),
         "CreateScreen of " + Library("Scr9904") + " returned 0", "画面生成エラー\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        reports.clear();
        int parent = 0;
        ScreenLoadResult result = loader.CreateScreen(c.module, &parent, "");
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(result.screen);
        EXPECT_EQ(result.path, c.path);
        EXPECT_EQ(result.detail.rfind(c.detailStart, 0), 0u) << result.detail;
        EXPECT_GT(result.detail.size(), c.detailStart.size()) << result.detail;
        if (c.message == "LOAD")
            EXPECT_EQ(result.UserMessage(),
                      "読み込みエラー " + std::to_string(result.errorCode) + " : " + c.path);
        else
            EXPECT_EQ(result.UserMessage(), c.message);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], result.detail);
        EXPECT_EQ(IsMapped(c.path), c.staysLoaded);
    }
    // Only the library whose create failed is kept; the one without CreateScreen was unloaded.
    ASSERT_EQ(loader.LoadedLibraries().size(), 1u);
    EXPECT_EQ(loader.LoadedLibraries()[0]->path(), Library("Scr9904"));
}

// Guards: the create-failure box also came for the chart screen, order entry and rate panel
// libraries, whose failed create is silent; every other screen library still shows it.
TEST_F(ScreenLoaderTest, OnlyTheSilentLibrariesShowNoCreateFailure) {
    kxtest::TempDir dir;
    const struct {
        const char* name;
        std::string message;
    } cases[] = {{"Scr2001", ""},
                 {"Scr2006", ""},
                 {"Scr3002", ""},
                 {"Scr3005", "画面生成エラー\n"},
                 {"Scr2024", "画面生成エラー\n"},
                 {"Scr20011", "画面生成エラー\n"}};
    for (const auto& c : cases) {
        // The fixture library whose CreateScreen returns 0, under the screen's own name.
        std::filesystem::copy_file(Library("Scr9904"), dir.path() + "/" + c.name + ".so");
    }
    ScreenLoader folder(dir.path());
    folder.SetReporter([](const std::string&) {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenLoadResult result = folder.CreateScreen(std::string(c.name) + ".dll", nullptr, "");
        EXPECT_EQ(result.status, ScreenLoadStatus::CreateFailed) << result.detail;
        EXPECT_EQ(result.UserMessage(), c.message);
    }
}

// A missing library is told to the user once per run, not on every attempt to open one of its
// screens (a receipt screen whose library was not installed gave a box after every order).
TEST_F(ScreenLoaderTest, AMissingLibraryIsToldOnce) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ScreenLoadResult result = loader.CreateScreen("Scr0001.dll", nullptr, "");
        EXPECT_EQ(result.status, ScreenLoadStatus::FileMissing);
        EXPECT_EQ(result.UserMessage().empty(), attempt > 0) << result.UserMessage();
    }
    EXPECT_FALSE(loader.CreateScreen("Scr0002.dll", nullptr, "").UserMessage().empty());
    EXPECT_EQ(reports.size(), 4u);  // the log still has every attempt
}

TEST_F(ScreenLoaderTest, LibraryWithoutDestroyScreenLeavesItsFormsToTheirWindows) {
    ScreenLoadResult result = loader.CreateScreen("Scr9902.dll", nullptr, "");
    ASSERT_TRUE(result.ok()) << result.detail;
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(Library("Scr9902") + " does not export DestroyScreen"),
              std::string::npos)
        << reports[0];
    EXPECT_FALSE(result.library->hasDestroyScreen());
    result.screen.Destroy();
    EXPECT_EQ(result.library->liveScreens(), 0);
    loader.Shutdown();
    EXPECT_FALSE(IsMapped(Library("Scr9902")));
}

// A library is unloaded at shutdown only after every screen it made is gone: its code runs when
// they are destroyed. Unloading really happens: loading it again starts its statics afresh.
TEST_F(ScreenLoaderTest, ShutdownKeepsLibrariesWithLiveScreensAndUnloadsTheRest) {
    ScreenLoadResult good = loader.CreateScreen("Scr9901.dll", nullptr, "");
    ASSERT_TRUE(good.ok()) << good.detail;
    ASSERT_TRUE(loader.LoadLibrary("Scr9904.dll").ok());
    ScreenLoadResult released = loader.CreateScreen("Scr9902.dll", nullptr, "");
    ASSERT_TRUE(released.ok()) << released.detail;
    released.screen.Release();
    reports.clear();

    loader.Shutdown();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], Library("Scr9901") + " stays loaded: 1 screen(s) still alive");
    EXPECT_TRUE(IsMapped(Library("Scr9901")));
    EXPECT_FALSE(IsMapped(Library("Scr9902")));
    EXPECT_FALSE(IsMapped(Library("Scr9904")));
    auto* form = static_cast<FixtureForm*>(good.screen.form());
    EXPECT_EQ(form->destroyCalls, 0);

    good.screen.Destroy();
    EXPECT_EQ(form->destroyCalls, 1);
    loader.Shutdown();
    EXPECT_TRUE(loader.LoadedLibraries().empty());
    EXPECT_FALSE(IsMapped(Library("Scr9901")));

    ScreenLoadResult again = loader.CreateScreen("Scr9901.dll", nullptr, "");
    ASSERT_TRUE(again.ok()) << again.detail;
    EXPECT_EQ(static_cast<FixtureForm*>(again.screen.form())->createCalls, 1);
}

}  // namespace
