// 200 cycles of the If-Done-OCO confirmation as its opener runs it: the register block of three
// legs and the confirmation flag stored as link items, the dialog screen "2014" opened through
// RunDialogScreen (menu record, dialog window, screen loader, the form's table of the legs and
// the rows it leaves out), shown until its first paint has reached the window, then closed and
// the opener told. The reference is the same window written by hand with plain Qt widgets from
// the same data (HandWrittenConfirm.h), its table painted by a plain widget; opened on the same
// parent, shown and painted by the same runner, its answer given to the same opener. For
// information, the same hand-written window with Qt's table widget, and the program's dialog
// window with an empty form of the same size (Scr9932): what the dialog-screen machinery costs
// without content. All sides run in one process after a warm-up of each (the libraries mapped,
// fonts, themes and pictures loaded), interleaved round by round; prints min, median and max per
// cycle and the ratios of the medians. KX_BENCH_PICTURES=<folder> keeps a picture of each side's
// window there first.

#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "HandWrittenConfirm.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/CKXDialogWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Rounds.h"
#include "ShowPainted.h"
#include "platform/core/AppPath.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/Dialog.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCycles = 200;

struct Install {
    fs::path root;
    Install() {
        char pattern[] = "/tmp/kx-bench-confirm-XXXXXX";
        root = ::mkdtemp(pattern);
        fs::create_directories(root / "Data");
        fs::create_directories(root / "Screen");
        for (const char* file :
             {"FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat", "CodeInfo.dat", "ErrorMessage.dat",
              "DDEItemInfo.dat", "SoundInfo.ini", "SystemErrors.txt"})
            fs::copy_file(fs::path(KX_RESOURCES_DIR) / "Data" / file, root / "Data" / file);
        fs::create_directory_symlink(fs::path(KX_RESOURCES_DIR) / "Image", root / "Image");
        fs::create_symlink(fs::path(KX_DIST_SCREENS) / "Scr2014.so",
                           root / "Screen" / "Scr2014.so");
        // The libraries beside the program, as installed: a plug-in finds the screens' shared
        // code (and that library the others) in the folder above its own, here this install's.
        for (const fs::directory_entry& entry :
             fs::directory_iterator(fs::path(KX_DIST_SCREENS).parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("lib") && entry.path().extension() == ".so")
                fs::create_symlink(entry.path(), root / name);
        }
        fs::create_symlink(fs::path(KX_BENCH_SCREENS) / "Scr9932.so",
                           root / "Screen" / "Scr9932.so");
        auto pad = [](std::string text, std::size_t width) {
            text.resize(width, ' ');
            return text;
        };
        std::ofstream menu(root / "Data" / "Menu.dat");
        for (const auto& [number, module] :
             {std::pair{"2014", "Scr2014.dll"}, std::pair{"9932", "Scr9932.dll"}}) {
            menu << pad(number, 4) << pad("", 4) << "HD" << pad("", 2) << pad("Confirm", 35)
                 << pad("Confirm", 35) << pad(module, 20) << "010\n";
        }
    }
    ~Install() { fs::remove_all(root); }
};

// The opener: a form in a frame that only takes the dialog's answer.
class Opener : public CKXFormView {
public:
    void OnCloseDialog(const std::string& /*screenNo*/, int32_t result) override { last = result; }
    int32_t last = 0;
};

// Each modal run: the dialog shown and left to the window system until its first paint has
// reached it (offscreen, as on a desktop, a window is exposed by an event after it is shown, and
// a repaint before that paints nothing), then ended as "戻る" would end it.
class PaintOnceRunner final : public platform::ui::ModalRunner {
public:
    int32_t run(QDialog& dialog) override {
        if (kxbench::ShowPainted(dialog))
            ++runs;
        if (!pictureName.empty()) {
            dialog.grab().save(QString::fromStdString(pictureName));
            pictureName.clear();
        }
        dialog.hide();
        return platform::ui::kIdCancelButton;
    }
    int runs = 0;
    std::string pictureName;  // when set, the next run keeps a picture of its dialog there
};

struct World {
    Install install;
    platform::QtMessagePump pump;
    QWidget frame;
    Opener* opener = new Opener;  // owned by frame
    PaintOnceRunner runner;
    platform::ui::ScopedModalRunner useRunner{runner};
    CLinkRegisterOrderInfo block;
    World() {
        platform::SetAppPathForTesting(install.root.string());
        MenuManager()->LoadMenuFile();
        // The theme's colours and button pictures, as the program loads them at its start.
        ThemeManager()->ChangeThemeImage(0);
        MasterManager();
        frame.resize(600, 400);
        opener->Create(&frame, platform::ui::Rect{0, 0, 100, 100});
        frame.show();
        block.ClearAll();
        block.currencyPair = "EUR/JPY";
        block.compositeType = "5";
        block.orderType = "0";
        block.buySellType = "3";
        block.orderPrice = "162.5";
        block.orderQty = "3";
        block.expirationType = "0";
        block.isCloseOrder = "0";
        block.orderType2 = "0";
        block.buySellType2 = "1";
        block.orderPrice2 = "163.4";
        block.orderQty2 = "3";
        block.expirationType2 = "2";
        block.legOption2 = "1";
        block.orderType3 = "1";
        block.buySellType3 = "1";
        block.triggerPrice3 = "161.9";
        block.orderQty3 = "3";
        block.expirationType3 = "2";
        block.legOption3 = "1";
    }
};

World* world = nullptr;

bool RunOnce(const char* screenNo, bool handOver) {
    if (handOver) {
        world->opener->SetLinkDataItemPtr("LINK_REGISTORDER_INFO", &world->block, 1, 0);
        world->opener->SetLinkDataItem("ORDER_CONFIRM_ACCEPT", "1", 1, 0);
    }
    const int before = world->runner.runs;
    RunDialogScreen(&world->frame, MenuManager()->GetMenuInfo(screenNo),
                    KXOpenDialogInfo::Make(world->opener->GetSafeHwnd(), screenNo, "",
                                           kDialogCentredInWorkArea, nullptr, -1, -1),
                    DialogWindowKind::ByMenuRecord);
    return world->runner.runs == before + 1 && world->opener->last == 2;
}

bool OursOnce() {
    return RunOnce("2014", true);
}
bool EmptyFormOnce() {
    return RunOnce("9932", false);
}
// The hand-written dialog, run as its opener would run it: the block handed to it directly, the
// runner standing in for exec(), the answer given to the opener.
bool HandWrittenOnce(HandWrittenConfirm::Table table) {
    const int before = world->runner.runs;
    int32_t result = 0;
    {
        HandWrittenConfirm dialog(&world->frame, world->block, QStringLiteral("Confirm"), table);
        result = world->runner.run(dialog);
    }
    world->opener->OnCloseDialog("2014", result);
    return world->runner.runs == before + 1 && world->opener->last == 2;
}
bool HandWrittenPaintedOnce() {
    return HandWrittenOnce(HandWrittenConfirm::Table::Painted);
}
bool HandWrittenItemsOnce() {
    return HandWrittenOnce(HandWrittenConfirm::Table::ItemWidget);
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    World instance;
    world = &instance;
    for (int i = 0; i < 20; ++i) {
        if (!OursOnce() || !HandWrittenPaintedOnce() || !HandWrittenItemsOnce() ||
            !EmptyFormOnce()) {
            std::fprintf(stderr, "warm-up failed: a dialog screen does not open\n");
            return 1;
        }
    }
    // With KX_BENCH_PICTURES set to a folder, a picture of each side's window is kept there, so
    // that the sides can be seen to show the same window.
    if (const char* folder = std::getenv("KX_BENCH_PICTURES")) {
        const std::pair<const char*, bool (*)()> sides[] = {
            {"confirm-2014", &OursOnce},
            {"confirm-hand-written-painted", &HandWrittenPaintedOnce},
            {"confirm-hand-written-items", &HandWrittenItemsOnce},
            {"confirm-empty-form", &EmptyFormOnce}};
        for (const auto& [name, once] : sides) {
            instance.runner.pictureName = std::string(folder) + "/" + name + ".png";
            once();
        }
    }
    bool failed = false;
    const auto cycles = [&failed](bool (*once)()) {
        return kxbench::TimedCycles(kCycles, failed, once);
    };
    kxbench::Rounds rounds("real time per open/paint/close cycle", "us", 1e6);
    rounds.keepProcessorTime(&kxbench::ProcessCpuSeconds);
    rounds.add("confirmation 2014", cycles(&OursOnce));
    rounds.add("hand-written, table painted", cycles(&HandWrittenPaintedOnce));
    rounds.add("hand-written, QTableWidget", cycles(&HandWrittenItemsOnce));
    rounds.add("empty dialog form", cycles(&EmptyFormOnce));
    rounds.run(7);
    if (failed) {
        std::fprintf(stderr, "a cycle failed\n");
        return 1;
    }
    rounds.print();
    // The goal stands against the cheaper of the two hand-written tables.
    rounds.printRatio("confirmation 2014", "hand-written, table painted", "(goal <= 1.5)");
    // For information: against Qt's table widget, and against the program's dialog window
    // without content.
    rounds.printRatio("confirmation 2014", "hand-written, QTableWidget");
    rounds.printRatio("confirmation 2014", "empty dialog form");
    rounds.printProcessorTime("confirmation 2014", "hand-written, table painted", kCycles);
    world = nullptr;
    return 0;
}
