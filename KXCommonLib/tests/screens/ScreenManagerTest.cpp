// The screen manager with real frames, real forms from a fixture screen library (Scr9908, whose
// form logs the calls it gets) and a real main frame: the open frames by number and in opening
// order, broadcasts, group operations, and layouts saved and restored.
#include "KXCommonLib/screens/CScreenManager.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/frames/CKXMDIFrameWnd.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "kxtest/CpuTime.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Repaint.h"
#include "platform/ui/WindowOps.h"

namespace fs = std::filesystem;
using platform::ui::Rect;

namespace {

// Screens of the tests: 9921 and 9923 plain screens, 9922 one the menu hides (kind "H").
std::string MenuLine(const std::string& number, char kind, const std::string& title) {
    auto pad = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    return pad(number, 4) + pad("1000", 4) + kind + "N" + pad("", 2) + pad(title, 35) +
           pad(title, 35) + pad("Scr9908.dll", 20) + "100";
}

// The install folder of these tests: the shipped tables and pictures, the fixture screens, a user
// folder.
class ManagerInstall {
public:
    ManagerInstall() {
        const fs::path root(dir_.path());
        fs::create_directories(root / "Data");
        for (const char* file : {"FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat"})
            fs::copy_file(fs::path(KX_RESOURCES_DIR) / "Data" / file, root / "Data" / file);
        fs::create_directory_symlink(fs::path(KX_FIXTURE_DIR) / "Screen", root / "Screen");
        // The theme manager is one per process and keeps the install folder it was made in: when
        // these frames make it first, the pictures must be there for the tests that come after.
        fs::create_directory_symlink(fs::path(KX_RESOURCES_DIR) / "Image", root / "Image");
    }
    std::string path(const std::string& relative = {}) const {
        return relative.empty() ? dir_.path() : dir_.path() + "/" + relative;
    }

private:
    kxtest::TempDir dir_;
};

const ManagerInstall& UseManagerInstall() {
    kxtest::TestApp();
    static ManagerInstall install;
    platform::SetAppPathForTesting(install.path());
    // The menu manager reads one file per process, maybe another test's: add these screens to it.
    CMenuManager* menus = MenuManager();
    if (!menus->GetMenuInfo("9921")) {
        fs::create_directories(fs::path(menus->GetMenuFilePath()).parent_path());
        std::ofstream(menus->GetMenuFilePath(), std::ios::app)
            << "\n"
            << MenuLine("9921", 'M', "First") << "\n"
            << MenuLine("9922", 'H', "Hidden") << "\n"
            << MenuLine("9923", 'M', "Third") << "\n";
        menus->LoadMenuFile();
    }
    EXPECT_NE(menus->GetMenuInfo("9922"), nullptr) << menus->GetMenuFilePath();
    return install;
}

// The calls the form logged, without their sequence numbers.
QStringList ScreenFormCallsOf(const CKXMDIChildWnd* frame) {
    QStringList calls;
    if (frame && frame->GetForm()) {
        for (const QString& entry : frame->GetForm()->property("calls").toStringList())
            calls << entry.section(' ', 1);
    }
    return calls;
}

// The sequence number of the form's last logged call that starts with call; 0 when none.
int SequenceOf(const CKXMDIChildWnd* frame, const QString& call) {
    const QStringList entries = frame->GetForm()->property("calls").toStringList();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->section(' ', 1).startsWith(call))
            return it->section(' ', 0, 0).toInt();
    }
    return 0;
}

class ScreenManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ManagerInstall& install = UseManagerInstall();
        userFolder = install.path("User/screens");
        fs::remove_all(userFolder);
        fs::remove(install.path("Data/ScreenLayoutinfo1.dat"));
        fs::remove(install.path("Data/ScreenLayoutinfo1_.ini"));
        manager = ScreenManager("screens");
        manager->SetReporter([this](const std::string& line) { reports.push_back(line); });
        main = std::make_unique<CKXMDIFrameWnd>();
        main->resize(1000, 700);
        main->show();
    }

    void TearDown() override {
        const std::vector<CKXMDIChildWnd*> open = manager->GetOpenFrames();
        for (CKXMDIChildWnd* frame : open)
            delete frame;
        main.reset();
        manager->SetReporter(nullptr);
    }

    CKXMDIChildWnd* Open(const std::string& screenNo) {
        CKXMDIChildWnd* frame = main->CreateScreen(screenNo, "");
        EXPECT_NE(frame, nullptr) << screenNo;
        EXPECT_TRUE(frame && frame->GetForm()) << screenNo;
        return frame;
    }

    // Closed frames delete themselves later; outside a running event loop that happens only
    // when deferred deletions are sent.
    bool WaitForOpenFrames(std::size_t count) {
        return kxtest::PumpUntil(
            [this, count] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return manager->GetOpenFrames().size() == count;
            },
            10000);
    }

    // A restore opens its screens one per turn of the event loop.
    bool WaitForRestore() {
        return kxtest::PumpUntil([this] { return !manager->IsRestoringLayout(); }, 20000);
    }

    bool CloseAllAndWait() {
        manager->AllScreenClose();
        return WaitForOpenFrames(0);
    }

    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner useBoxes{boxes};
    std::string userFolder;
    CScreenManager* manager = nullptr;
    std::unique_ptr<CKXMDIFrameWnd> main;
    std::vector<std::string> reports;
};

TEST_F(ScreenManagerTest, ScreenManagerKeepsItsLoginIdWhenGivenNone) {
    EXPECT_EQ(ScreenManager(), manager);
    EXPECT_EQ(ScreenManager("")->GetLoginID(), "screens");
    EXPECT_EQ(ScreenManager("other")->GetLoginID(), "other");
    ScreenManager("screens");
}

// Frames are kept by number and in opening order; a second frame of a number opened on the
// first one's place moves 15 pixels down and right, and to 0, 0 when that would leave the client.
TEST_F(ScreenManagerTest, FramesAreKeptByNumberAndOpeningOrderAndCascade) {
    CKXMDIChildWnd* first = Open("9921");
    CKXMDIChildWnd* other = Open("9923");
    CKXMDIChildWnd* second = Open("9921");
    ASSERT_TRUE(first && other && second);
    EXPECT_EQ(manager->GetOpenFrames(), (std::vector<CKXMDIChildWnd*>{first, other, second}));
    EXPECT_EQ(manager->GetChildFrm("9921", 0), first);
    EXPECT_EQ(manager->GetChildFrm("9921", 1), second);
    EXPECT_EQ(manager->GetChildFrm("9921", -1), second);
    EXPECT_EQ(manager->GetChildFrm("9921", 2), nullptr);
    EXPECT_EQ(manager->GetChildFrm("9921", -2), nullptr);
    EXPECT_EQ(manager->GetChildFrm("9999", -1), nullptr);
    EXPECT_EQ(manager->FindOnlyOneScreen("9921"), first);
    EXPECT_EQ(manager->FindOnlyOneScreen("9922"), nullptr);
    EXPECT_EQ(manager->Lookup(other->handle()), other);
    EXPECT_EQ(manager->Lookup(main->handle()), nullptr);

    const Rect firstRect = platform::ui::WindowRectInParent(first);
    const Rect secondRect = platform::ui::WindowRectInParent(second);
    EXPECT_EQ(secondRect.left, firstRect.left + 15);
    EXPECT_EQ(secondRect.top, firstRect.top + 15);

    // The last frame of the number near the client's right edge: the next one goes to 0, 0.
    const Rect area = main->GetMdiClient()->area();
    platform::ui::MoveWindowPosition(second, {area.right - secondRect.width() + 5, 20});
    platform::ui::MoveWindowPosition(first, {0, 0});
    CKXMDIChildWnd* third = Open("9921");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(platform::ui::WindowRectInParent(third).topLeft(), (platform::ui::Point{0, 0}));

    delete second;
    EXPECT_EQ(manager->GetOpenFrames(), (std::vector<CKXMDIChildWnd*>{first, other, third}));
    EXPECT_EQ(manager->GetChildFrm("9921", -1), third);
}

TEST_F(ScreenManagerTest, ChangeScreenNoMovesTheFrameToItsNewNumber) {
    CKXMDIChildWnd* frame = Open("9921");
    ASSERT_NE(frame, nullptr);
    manager->ChangeScreenNo(frame, "9999", "");  // no menu record: nothing changes
    EXPECT_EQ(frame->GetScreenNo(), "9921");
    manager->ChangeScreenNo(frame, "9923", "");
    EXPECT_EQ(frame->GetScreenNo(), "9923");
    EXPECT_EQ(manager->FindOnlyOneScreen("9921"), nullptr);
    EXPECT_EQ(manager->FindOnlyOneScreen("9923"), frame);
}

// Every broadcast reaches every open form with its argument, in opening order.
TEST_F(ScreenManagerTest, BroadcastsReachEveryFormInOpeningOrder) {
    CKXMDIChildWnd* first = Open("9921");
    CKXMDIChildWnd* second = Open("9923");
    ASSERT_TRUE(first && second);

    struct Case {
        std::function<void()> broadcast;
        QString call;
    };
    const Case cases[] = {
        {[this] { manager->ChangeTheme(1); }, "ChangeTheme:1"},
        {[this] { manager->ChangeCurrencyList(); }, "OnChangeCurrencyList"},
        {[this] { manager->ChangeAutoNetting(); }, "OnChangeAutoNetting"},
        {[this] { manager->ChangeOrderConfirmNotUse(); }, "OnChangeOrderConfirmNotUse"},
        {[this] { manager->ChangeOrderLeaveNotUse(); }, "OnChangeOrderLeaveNotUse"},
        {[this] { manager->ChangeOrderQtyButton(); }, "OnOrderQtyButtonChange"},
        {[this] { manager->ChangeSlipPage(); }, "OnChangeSlipPage"},
        {[this] { manager->OnChangeUserInfo(7); }, "OnChangeUserInfo:7"},
        {[this] { manager->onRealTimeServiceStarted(); }, "onRealTimeServiceStarted"},
        {[this] { manager->TradingSessionStatus("CLOSED"); }, "TradingSessionStatus:CLOSED"},
        {[this] { manager->RemoveVodavoZeverInfo(); }, "RemoveVodavoZeverInfo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        c.broadcast();
        EXPECT_EQ(ScreenFormCallsOf(first).back(), c.call);
        EXPECT_EQ(ScreenFormCallsOf(second).back(), c.call);
        EXPECT_LT(SequenceOf(first, c.call), SequenceOf(second, c.call));
    }
}

// The font entry becomes current first; a frame with its own font-size button keeps its size.
TEST_F(ScreenManagerTest, ChangeFontSetsTheCurrentEntryAndSkipsFramesWithTheirOwnButton) {
    CKXMDIChildWnd* plain = Open("9921");
    CKXMDIChildWnd* ownSize = Open("9923");
    ASSERT_TRUE(plain && ownSize);
    ownSize->SetFontSizeButton(true);
    const int before = FontManager()->GetCurFontIndex();
    const int entry = before == 0 ? 1 : 0;
    manager->ChangeFont(entry);
    EXPECT_EQ(FontManager()->GetCurFontIndex(), entry);
    EXPECT_EQ(ScreenFormCallsOf(plain).back(), QString("ChangeFont:%1:0").arg(entry));
    EXPECT_FALSE(ScreenFormCallsOf(ownSize).join(',').contains("ChangeFont"));
    EXPECT_TRUE(plain->isVisible());
    FontManager()->ChangeFont(before);
}

TEST_F(ScreenManagerTest, AllScreenCloseClosesLastOpenedFirst) {
    std::vector<QObject*> destroyed;
    std::vector<QObject*> opened;
    QObject connections;  // ends the connections before destroyed goes
    for (const char* number : {"9921", "9923", "9921"}) {
        CKXMDIChildWnd* frame = Open(number);
        ASSERT_NE(frame, nullptr);
        opened.push_back(frame);
        QObject::connect(frame, &QObject::destroyed, &connections,
                         [&destroyed](QObject* gone) { destroyed.push_back(gone); });
    }
    ASSERT_TRUE(CloseAllAndWait());
    EXPECT_EQ(destroyed, (std::vector<QObject*>{opened[2], opened[1], opened[0]}));
}

// Only frames floating outside the main window are minimised, restored or closed as a group.
TEST_F(ScreenManagerTest, DesktopGroupsTouchOnlyFloatingFrames) {
    CKXMDIChildWnd* inside = Open("9921");
    CKXMDIChildWnd* outside = Open("9923");
    ASSERT_TRUE(inside && outside);
    outside->ChangeDesktopMode();
    ASSERT_TRUE(outside->IsDesktopMode());
    ASSERT_FALSE(inside->IsDesktopMode());

    manager->DesktopScreenMinimize();
    EXPECT_TRUE(outside->isMinimizedFrame());
    EXPECT_FALSE(inside->isMinimizedFrame());
    manager->DesktopScreenRestore();
    EXPECT_FALSE(outside->isMinimizedFrame());

    manager->AllDesktopScreenClose();
    ASSERT_TRUE(WaitForOpenFrames(1));
    EXPECT_EQ(manager->GetOpenFrames().front(), inside);
}

// A saved layout names the main window and every screen the menu does not hide, each screen's
// data under its key; restoring it reopens them where they were and activates the active one.
TEST_F(ScreenManagerTest, SavedLayoutRestoresScreensWhereTheyWere) {
    CKXMDIChildWnd* first = Open("9921");
    CKXMDIChildWnd* hidden = Open("9922");
    CKXMDIChildWnd* third = Open("9923");
    ASSERT_TRUE(first && hidden && third);
    platform::ui::MoveWindowTo(first, {10, 20, 410, 320});
    platform::ui::MoveWindowTo(third, {50, 60, 350, 260});
    first->activate();

    ASSERT_TRUE(manager->SaveScreenLayoutInfo(""));
    const std::string dataPath = userFolder + "/screens_ScreenLayoutinfo.dat";
    const std::string iniPath = userFolder + "/screens_ScreenLayoutinfo.ini";
    EXPECT_EQ(platform::IniFile(iniPath).GetSectionNames(), (std::vector<std::string>{"01", "02"}));
    const std::string text = kxtest::ReadFile(dataPath);
    const platform::ui::WindowPlacement placement = platform::ui::GetWindowPlacement(main.get());
    EXPECT_EQ(text,
              FormatScreenLayoutMainLine(placement.normal, static_cast<int32_t>(placement.state)) +
                  "01 9921 10 20 410 320 1 1 0\n"
                  "02 9923 50 60 350 260 1 0 0\n"
                  "#END\n");
    EXPECT_TRUE(ScreenFormCallsOf(first).contains(
        QString::fromStdString("SaveScreenData:" + iniPath + ":01")));
    EXPECT_TRUE(ScreenFormCallsOf(third).contains(
        QString::fromStdString("SaveScreenData:" + iniPath + ":02")));
    EXPECT_FALSE(ScreenFormCallsOf(hidden).join(',').contains("SaveScreenData"));

    ASSERT_TRUE(CloseAllAndWait());
    manager->CreateScreenLayout("", false);
    ASSERT_TRUE(WaitForRestore());
    ASSERT_EQ(manager->GetOpenFrames().size(), 2u);
    CKXMDIChildWnd* again = manager->FindOnlyOneScreen("9921");
    CKXMDIChildWnd* thirdAgain = manager->FindOnlyOneScreen("9923");
    ASSERT_TRUE(again && thirdAgain);
    EXPECT_EQ(platform::ui::WindowRectInParent(again), (Rect{10, 20, 410, 320}));
    EXPECT_EQ(platform::ui::WindowRectInParent(thirdAgain), (Rect{50, 60, 350, 260}));
    EXPECT_TRUE(ScreenFormCallsOf(again).contains(
        QString::fromStdString("LoadScreenData:" + iniPath + ":01")));
    EXPECT_EQ(main->GetMdiClient()->activeFrame(), again);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// Restoring a layout paints what each screen shows before the next screen is built: a change a
// screen marks for the next frame just after its first paint (its first prices) appears before
// the next screen is made, not after it. The screens still open in the layout's order.
TEST_F(ScreenManagerTest, LayoutPaintsEachScreenBeforeBuildingTheNext) {
    fs::create_directories(userFolder);
    std::ofstream(userFolder + "/screens_ScreenLayoutinfo.dat") << "00 0000 0 0 900 650 1 0 \n"
                                                                   "01 9921 0 0 300 200 1 0 0\n"
                                                                   "02 9923 20 20 320 220 1 0 0\n"
                                                                   "03 9921 40 40 340 240 1 1 0\n"
                                                                   "#END\n";

    // As each screen's frame is shown its form is marked for a frame, and once more from the
    // event loop as a price notice marks it (that mark waits for the next frame); the open
    // screens are counted at the form's first paint after the second mark.
    class Watch final : public QObject {
    public:
        explicit Watch(CScreenManager& manager) : manager_(manager) {}
        std::vector<QWidget*> forms;
        std::vector<bool> priced;
        std::vector<std::size_t> openAtPaint;

        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* frame = dynamic_cast<CKXMDIChildWnd*>(watched);
            if (event->type() == QEvent::Show && frame != nullptr && frame->GetForm() &&
                std::find(forms.begin(), forms.end(), frame->GetForm()) == forms.end()) {
                QWidget* form = frame->GetForm();
                const std::size_t at = forms.size();
                forms.push_back(form);
                priced.push_back(false);
                openAtPaint.push_back(0);
                platform::ui::InvalidateWindowForFrame(form);
                QMetaObject::invokeMethod(
                    form,
                    [this, form, at] {
                        priced[at] = true;
                        platform::ui::InvalidateWindowRectForFrame(form, {0, 0, 40, 20});
                    },
                    Qt::QueuedConnection);
            }
            if (event->type() == QEvent::Paint) {
                const auto it = std::find(forms.begin(), forms.end(), watched);
                const auto at = static_cast<std::size_t>(it - forms.begin());
                if (it != forms.end() && priced[at] && openAtPaint[at] == 0)
                    openAtPaint[at] = manager_.GetOpenFrames().size();
            }
            return false;
        }

    private:
        CScreenManager& manager_;
    };
    Watch watch(*manager);
    qApp->installEventFilter(&watch);
    manager->CreateScreenLayout("", false);
    const bool restored = WaitForRestore();
    const bool painted = kxtest::PumpUntil(
        [&] { return watch.openAtPaint.size() == 3 && watch.openAtPaint.back() != 0; }, 10000);
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(restored);
    ASSERT_TRUE(painted);

    std::vector<std::string> order;
    for (const CKXMDIChildWnd* frame : manager->GetOpenFrames())
        order.push_back(frame->GetScreenNo());
    EXPECT_EQ(order, (std::vector<std::string>{"9921", "9923", "9921"}));
    // Screen n painted its second mark while n screens were open.
    EXPECT_EQ(watch.openAtPaint, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(main->GetMdiClient()->activeFrame(), manager->GetOpenFrames()[2]);
}

// A layout file of 400 screens opens no more than the limit, reports the rest, and opens them
// without holding the event loop: the call returns before the screens are open, and input posted
// meanwhile is served between two screens. A new restore or closing every screen stops the old
// one.
TEST_F(ScreenManagerTest, LargeLayoutOpensAtMostTheLimitWithoutBlocking) {
    constexpr int kLines = 400;
    std::string text = "00 0000 0 0 900 650 1 0 \n";
    for (int i = 1; i <= kLines; ++i) {
        text += std::to_string(i) + " 9921 " + std::to_string(i % 50) + " " +
                std::to_string(i % 40) + " " + std::to_string(300 + i % 50) + " " +
                std::to_string(200 + i % 40) + " 1 " + (i == 10 ? "1" : "0") + " 0\n";
    }
    text += "#END\n";
    fs::create_directories(userFolder);
    std::ofstream(userFolder + "/screens_ScreenLayoutinfo.dat") << text;

    const std::size_t limit = CScreenManager::kMaxLayoutScreens;
    const auto cpu = kxtest::ThreadCpuTimeOf([&] { manager->CreateScreenLayout("", false); });
    EXPECT_LT(cpu, std::chrono::milliseconds(500));
    EXPECT_TRUE(manager->IsRestoringLayout());
    EXPECT_LT(manager->GetOpenFrames().size(), 2u);

    // An event posted now is served long before the last screen opens.
    std::size_t openWhenServed = 0;
    QTimer::singleShot(0, main.get(),
                       [&] { openWhenServed = manager->GetOpenFrames().size() + 1; });
    ASSERT_TRUE(WaitForRestore());
    EXPECT_GE(openWhenServed, 1u);
    EXPECT_LT(openWhenServed, limit / 2);
    ASSERT_EQ(manager->GetOpenFrames().size(), limit);
    EXPECT_EQ(main->GetMdiClient()->activeFrame(), manager->GetOpenFrames()[9]);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("400 screens"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find(std::to_string(limit)), std::string::npos) << reports[0];

    // Closing every screen while a restore runs ends it; so does a second restore.
    ASSERT_TRUE(CloseAllAndWait());
    manager->CreateScreenLayout("", false);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return manager->GetOpenFrames().size() >= 3; }, 10000));
    manager->AllScreenClose();
    EXPECT_FALSE(manager->IsRestoringLayout());
    ASSERT_TRUE(WaitForOpenFrames(0));
    bool served = false;
    QTimer::singleShot(0, main.get(), [&] { served = true; });
    ASSERT_TRUE(kxtest::PumpUntil([&] { return served; }));
    EXPECT_TRUE(manager->GetOpenFrames().empty());
}

// A user without a layout gets the shipped default and a copy of its settings in the user's
// folder (an existing copy is kept); bad lines of the default are skipped and reported.
TEST_F(ScreenManagerTest, MissingLayoutFallsBackToTheDefaultWithACopyOfItsSettings) {
    const std::string appPath = platform::GetAppPath();
    std::ofstream(appPath + "/Data/ScreenLayoutinfo1.dat")
        << "/ shipped layout\n00 0000 0 0 800 600 1 0 \n01 9921 5 6 305 206 1 1 0\n01 9921 x\n";
    std::ofstream(appPath + "/Data/ScreenLayoutinfo1_.ini") << "[01]\nSHIPPED=1\n";

    std::vector<tagSCREENINFOITEM> items;
    EXPECT_EQ(manager->LoadScreenLayoutInfo(items, "", false), 1);
    const std::string userIni = userFolder + "/screens_ScreenLayoutinfo.ini";
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].screenNo, "9921");
    EXPECT_EQ(items[1].rect, (Rect{5, 6, 305, 206}));
    EXPECT_EQ(items[1].iniPath, userIni);
    EXPECT_EQ(kxtest::ReadFile(userIni), "[01]\nSHIPPED=1\n");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("ScreenLayoutinfo1.dat:4: "), std::string::npos) << reports[0];

    std::ofstream(userIni) << "[01]\nMINE=1\n";
    items.clear();
    EXPECT_EQ(manager->LoadScreenLayoutInfo(items, "", false), 1);
    EXPECT_EQ(kxtest::ReadFile(userIni), "[01]\nMINE=1\n");

    // Without the default either, nothing is read.
    fs::remove(appPath + "/Data/ScreenLayoutinfo1.dat");
    items.clear();
    EXPECT_EQ(manager->LoadScreenLayoutInfo(items, "", false), 0);
    EXPECT_TRUE(items.empty());
}

// Login ids and layout names that are not plain file names never become paths.
TEST_F(ScreenManagerTest, UnsafeLoginIdsAndLayoutNamesWriteNothing) {
    ASSERT_NE(Open("9921"), nullptr);
    const std::string appPath = platform::GetAppPath();
    EXPECT_FALSE(manager->SaveScreenLayoutInfo("../../escaped"));
    manager->SetLoginID("../screens");
    EXPECT_FALSE(manager->SaveScreenLayoutInfo(""));
    manager->SetLoginID("");
    EXPECT_FALSE(manager->SaveScreenLayoutInfo(""));
    manager->SetLoginID("screens");
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_FALSE(fs::exists(appPath + "/escaped.dat"));
    EXPECT_FALSE(fs::exists(appPath + "/User/screens_ScreenLayoutinfo.dat"));
    EXPECT_FALSE(fs::exists(appPath + "/User/_screens_ScreenLayoutinfo.dat"));
}

}  // namespace
