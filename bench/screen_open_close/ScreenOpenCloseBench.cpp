// 200 open/close cycles of a tiny screen (an empty 300 x 200 form) through the screen manager:
// the main frame opens it by number (menu record, child frame, screen loader, per-screen
// settings read, registration, tab), AllScreenClose closes it (per-screen settings written,
// DestroyScreen, removal). The reference does the bare minimum for the same widget: dlopen,
// dlsym, CreateScreen into a plain parent widget, DestroyScreen, dlclose. Each cycle of either
// side ends by handing out the events it posted, as the program's event loop does between a
// user's opens: left queued, they piled up over the run, and every widget destroyed searched the
// whole pile (both sides' figures were mostly that search). Both sides run in one
// process, after a warm-up of each (so the library is mapped and fonts and themes are loaded for
// both), interleaved round by round; prints min, median and max per cycle and the ratios of the
// medians (ours over the reference), in real and in processor time.

#include <dlfcn.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GbenchRounds.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/frames/CKXMDIFrameWnd.h"
#include "KXCommonLib/menus/CMenuManager.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "Rounds.h"
#include "platform/core/AppPath.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCycles = 200;
constexpr const char* kScreenNo = "9930";

using CreateFn = int(void*, void**, const char*);
using DestroyFn = int(void*);

struct Install {
    fs::path root;
    Install() {
        char pattern[] = "/tmp/kx-bench-screens-XXXXXX";
        root = ::mkdtemp(pattern);
        fs::create_directories(root / "Data");
        fs::create_directories(root / "User" / "bench");
        for (const char* file : {"FontInfo.dat", "ColorInfo.dat", "ImageInfo.dat"})
            fs::copy_file(fs::path(KX_RESOURCES_DIR) / "Data" / file, root / "Data" / file);
        fs::create_directory_symlink(KX_BENCH_SCREENS, root / "Screen");
        auto pad = [](std::string text, std::size_t width) {
            text.resize(width, ' ');
            return text;
        };
        std::ofstream(root / "Data" / "Menu.dat")
            << pad(kScreenNo, 4) << pad("1000", 4) << "MN" << pad("", 2) << pad("Tiny", 35)
            << pad("Tiny", 35) << pad("Scr9930.dll", 20) << "100\n";
    }
    ~Install() { fs::remove_all(root); }
};

struct World {
    Install install;
    std::unique_ptr<CKXMDIFrameWnd> main;
    QWidget plainParent;
    std::string library;
    World() {
        platform::SetAppPathForTesting(install.root.string());
        MenuManager()->LoadMenuFile();
        ScreenManager("bench");
        main = std::make_unique<CKXMDIFrameWnd>();
        main->resize(1000, 700);
        main->show();
        plainParent.resize(300, 200);
        plainParent.show();
        library = (install.root / "Screen" / "Scr9930.so").string();
    }
};

World* world = nullptr;

bool OursOnce() {
    CKXMDIChildWnd* frame = world->main->CreateScreen(kScreenNo, "");
    if (!frame)
        return false;
    ScreenManager()->AllScreenClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    return ScreenManager()->GetOpenFrames().empty();
}

bool ReferenceOnce() {
    void* handle = ::dlopen(world->library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    auto* create = reinterpret_cast<CreateFn*>(::dlsym(handle, "CreateScreen"));
    auto* destroy = reinterpret_cast<DestroyFn*>(::dlsym(handle, "DestroyScreen"));
    void* form = nullptr;
    const bool ok = create && destroy && create(&world->plainParent, &form, "") == 1 && form;
    if (form)
        destroy(form);
    ::dlclose(handle);
    QCoreApplication::sendPostedEvents();
    return ok;
}

void BM_ScreenManagerOpenClose(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kCycles; ++i) {
            if (!OursOnce()) {
                state.SkipWithError("the screen did not open or close");
                return;
            }
        }
    }
}

// For information: the same without a login id, so no per-screen settings file is read or
// written; what is left is the framework's own work.
void BM_ScreenManagerOpenCloseNoSettings(benchmark::State& state) {
    ScreenManager()->SetLoginID("");
    for (auto _ : state) {
        for (int i = 0; i < kCycles; ++i) {
            if (!OursOnce()) {
                state.SkipWithError("the screen did not open or close");
                break;
            }
        }
    }
    ScreenManager()->SetLoginID("bench");
}

void BM_BareDlopenWidget(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kCycles; ++i) {
            if (!ReferenceOnce()) {
                state.SkipWithError("the reference failed");
                return;
            }
        }
    }
}

// Processor time is the whole process's: the screen manager's side waits on the disk (its
// per-screen settings are written and flushed at every close), which the real time shows and
// the processor time leaves out.
BENCHMARK(BM_ScreenManagerOpenClose)->Iterations(2)->MeasureProcessCPUTime();
BENCHMARK(BM_ScreenManagerOpenCloseNoSettings)->Iterations(2)->MeasureProcessCPUTime();
BENCHMARK(BM_BareDlopenWidget)->Iterations(2)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    World instance;
    world = &instance;
    // Warm-up: the library mapped, fonts, themes and settings files touched on both sides.
    for (int i = 0; i < 20; ++i) {
        if (!OursOnce() || !ReferenceOnce()) {
            std::fprintf(stderr, "warm-up failed: the tiny screen does not open\n");
            return 1;
        }
    }
    // One iteration is kCycles cycles; the figures are per cycle.
    std::vector<double> cpu[3];
    const auto perCycle = [](std::function<double()> round) {
        return [round] { return round() / kCycles; };
    };
    kxbench::Rounds rounds("real time per open/close cycle", "us", 1e6);
    rounds.add("screen manager", perCycle(kxbench::Gbench("BM_ScreenManagerOpenClose", &cpu[0])));
    rounds.add("bare dlopen + widget", perCycle(kxbench::Gbench("BM_BareDlopenWidget", &cpu[1])));
    rounds.add("screen manager without settings files",
               perCycle(kxbench::Gbench("BM_ScreenManagerOpenCloseNoSettings", &cpu[2])));
    rounds.run(7);
    rounds.print();
    rounds.printRatio("screen manager", "bare dlopen + widget");
    rounds.printRatio("screen manager without settings files", "bare dlopen + widget");
    // The warm-up round's figures are not counted.
    std::printf("processor time per cycle (the whole process):\n");
    const char* names[] = {"screen manager", "bare dlopen + widget",
                           "screen manager without settings files"};
    double medians[3];
    for (int i = 0; i < 3; ++i) {
        cpu[i].erase(cpu[i].begin());
        for (double& seconds : cpu[i])
            seconds /= kCycles;
        medians[i] = kxbench::SpreadOf(cpu[i]).median;
        kxbench::Rounds::PrintSpread(names[i], kxbench::SpreadOf(cpu[i]), 1e6, "us", 37);
    }
    std::printf("  ratio of medians screen manager/bare dlopen + widget: %.3f\n",
                medians[1] > 0 ? medians[0] / medians[1] : 0.0);
    world->main.reset();
    world = nullptr;
    benchmark::Shutdown();
    return 0;
}
