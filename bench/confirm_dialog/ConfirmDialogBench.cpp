// 200 cycles of the If-Done-OCO confirmation as its opener runs it: the register block of three
// legs and the confirmation flag stored as link items, the dialog screen "2014" opened through
// RunDialogScreen (menu record, dialog window, screen loader, the form's table of the legs and
// the rows it leaves out), shown and painted once, then closed and the opener told. The reference
// runs the same dialog window with an empty form of the same size (Scr9932): the difference is
// the confirmation's own work. For information a third side runs the same window with the
// confirmation's kinds of widget as plain Qt widgets without content (Scr9933: a label, a scroll
// area where the table stands, two push buttons): what Qt spends on those widgets alone, the
// floor under the confirmation's figure. All sides run in one process after a warm-up of each (the
// libraries mapped, fonts, themes and pictures loaded), interleaved round by round; prints min,
// median and max per cycle and the ratios of the medians (over the reference).

#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/CKXDialogWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "Rounds.h"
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
        for (const char* module : {"Scr9932.so", "Scr9933.so"})
            fs::create_symlink(fs::path(KX_BENCH_SCREENS) / module, root / "Screen" / module);
        auto pad = [](std::string text, std::size_t width) {
            text.resize(width, ' ');
            return text;
        };
        std::ofstream menu(root / "Data" / "Menu.dat");
        for (const auto& [number, module] :
             {std::pair{"2014", "Scr2014.dll"}, std::pair{"9932", "Scr9932.dll"},
              std::pair{"9933", "Scr9933.dll"}}) {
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

// Each modal run: the dialog shown and painted once, then ended as "戻る" would end it.
class PaintOnceRunner final : public platform::ui::ModalRunner {
public:
    int32_t run(QDialog& dialog) override {
        dialog.show();
        dialog.repaint();
        ++runs;
        dialog.hide();
        return platform::ui::kIdCancelButton;
    }
    int runs = 0;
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
        ThemeManager();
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
bool ReferenceOnce() {
    return RunOnce("9932", false);
}
bool PlainWidgetsOnce() {
    return RunOnce("9933", false);
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    World instance;
    world = &instance;
    for (int i = 0; i < 20; ++i) {
        if (!OursOnce() || !ReferenceOnce() || !PlainWidgetsOnce()) {
            std::fprintf(stderr, "warm-up failed: a dialog screen does not open\n");
            return 1;
        }
    }
    bool failed = false;
    const auto cycles = [&failed](bool (*once)()) {
        return kxbench::TimedCycles(kCycles, failed, once);
    };
    kxbench::Rounds rounds("real time per open/paint/close cycle", "us", 1e6);
    rounds.keepProcessorTime(&kxbench::ProcessCpuSeconds);
    rounds.add("confirmation 2014", cycles(&OursOnce));
    rounds.add("empty dialog form", cycles(&ReferenceOnce));
    rounds.add("plain Qt widgets of the same kinds", cycles(&PlainWidgetsOnce));
    rounds.run(7);
    if (failed) {
        std::fprintf(stderr, "a cycle failed\n");
        return 1;
    }
    rounds.print();
    rounds.printRatio("confirmation 2014", "empty dialog form", "(goal <= 1.5)");
    // For information: what Qt spends on widgets of these kinds, against the same reference.
    rounds.printRatio("plain Qt widgets of the same kinds", "empty dialog form");
    rounds.printProcessorTime("confirmation 2014", "empty dialog form", kCycles);
    world = nullptr;
    return 0;
}
