// 200 open/close cycles of a tiny screen (an empty 300 x 200 form) through the screen manager:
// the main frame opens it by number (menu record, child frame, screen loader, per-screen
// settings read, registration, tab), AllScreenClose closes it (per-screen settings written,
// DestroyScreen, removal). The reference does the same work in plain Qt Widgets: the screen
// library loaded (dlopen, dlsym) at its first open and kept, as the screen loader keeps it, the
// screen's settings file read, a frame window placed where the file says and shown (a QFrame in
// the work area of a plain QMainWindow, with a caption and a close button over the screen), a tab
// for it in a QTabBar, CreateScreen into it; on close the settings text made from the frame's
// place, the file rewritten (QSaveFile: a temporary file synced and renamed over it) only when
// that text differs from what it holds, as ours rewrites only a changed file, the tab removed,
// DestroyScreen, the frame deleted. For information a third side, ours without a login id,
// reads and writes no settings file. Goal: ours at most 2 times the plain Qt reference, in real and
// in processor time. Each cycle of either side ends by handing out the events it posted, as the
// program's event loop does between a user's opens: left queued, they piled up over the run, and
// every widget destroyed searched the whole pile (both sides' figures were mostly that search).
// Both sides run in one process, after a warm-up of each (so the library is mapped and fonts and
// themes are loaded for both), interleaved round by round; prints min, median and max per cycle and
// the ratios of the medians (ours over the reference), in real and in processor time, with the
// machine's load. The process is kept on the processor it starts on (see SameCpu.h).

#include <dlfcn.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSaveFile>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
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
#include "SameCpu.h"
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

// The reference's main window in plain Qt Widgets: a tab bar over a work area. (Qt's own MDI
// child, QMdiSubWindow, is not used: it builds a system menu with its icons read from the style's
// images for every window, which made one open about ten times our whole open and close; a
// frame of plain widgets is the cheapest honest frame.)
struct PlainMain {
    QMainWindow window;
    QTabBar* tabs = new QTabBar;
    QWidget* area = new QWidget;
    PlainMain() {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(tabs);
        layout->addWidget(area);
        window.setCentralWidget(central);
        window.resize(1000, 700);
        window.show();
    }
};

struct World {
    Install install;
    std::unique_ptr<CKXMDIFrameWnd> main;
    PlainMain plain;
    std::string library;
    QString plainSettings;
    World() {
        platform::SetAppPathForTesting(install.root.string());
        MenuManager()->LoadMenuFile();
        ScreenManager("bench");
        main = std::make_unique<CKXMDIFrameWnd>();
        main->resize(1000, 700);
        main->show();
        library = (install.root / "Screen" / "Scr9930.so").string();
        plainSettings = QString::fromStdString((install.root / "User" / "plain-9930.ini").string());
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

// The frame's place as the reference's settings file holds it.
QByteArray PlainSettingsText(const QRect& place) {
    return QStringLiteral("[POS]\nLEFT=%1\nTOP=%2\n[SIZE]\nWIDTH=%3\nHEIGHT=%4\n")
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height())
        .toUtf8();
}

// The place a settings text holds (the default when it holds none).
QRect PlainSettingsPlace(const QByteArray& text) {
    QRect place(0, 0, 320, 240);
    for (const QByteArray& line : text.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals);
        const int value = line.mid(equals + 1).toInt();
        if (key == "LEFT")
            place.moveLeft(value);
        else if (key == "TOP")
            place.moveTop(value);
        else if (key == "WIDTH")
            place.setWidth(value);
        else if (key == "HEIGHT")
            place.setHeight(value);
    }
    return place;
}

// The screen library, loaded at the first open and kept, as the screen loader keeps the
// libraries it has loaded.
struct PlainLibrary {
    void* handle = nullptr;
    CreateFn* create = nullptr;
    DestroyFn* destroy = nullptr;
};

const PlainLibrary* PlainLoad(const std::string& path) {
    static std::map<std::string, PlainLibrary> loaded;
    if (const auto found = loaded.find(path); found != loaded.end())
        return &found->second;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    PlainLibrary library{handle, reinterpret_cast<CreateFn*>(::dlsym(handle, "CreateScreen")),
                         reinterpret_cast<DestroyFn*>(::dlsym(handle, "DestroyScreen"))};
    return &loaded.emplace(path, library).first->second;
}

bool ReferenceOnce() {
    const PlainLibrary* library = PlainLoad(world->library);
    if (!library)
        return false;
    CreateFn* create = library->create;
    DestroyFn* destroy = library->destroy;
    QByteArray saved;
    if (QFile file(world->plainSettings); file.open(QIODevice::ReadOnly))
        saved = file.readAll();
    auto* frame = new QFrame(world->plain.area);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* layout = new QVBoxLayout(frame);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Tiny")), 1);
    auto* close = new QToolButton;
    close->setText(QStringLiteral("x"));
    bar->addWidget(close);
    layout->addLayout(bar);
    auto* holder = new QWidget;
    holder->setFixedSize(300, 200);
    layout->addWidget(holder);
    frame->setGeometry(PlainSettingsPlace(saved));
    frame->show();
    const int tab = world->plain.tabs->addTab(QStringLiteral("Tiny"));
    void* form = nullptr;
    bool ok = create && destroy && create(holder, &form, "") == 1 && form;
    const QByteArray text = PlainSettingsText(frame->geometry());
    if (text != saved) {
        QSaveFile file(world->plainSettings);
        ok = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit() &&
             ok;
    }
    world->plain.tabs->removeTab(tab);
    if (form)
        destroy(form);
    delete frame;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    return ok && world->plain.tabs->count() == 0 &&
           world->plain.area->findChildren<QFrame*>(Qt::FindDirectChildrenOnly).empty();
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

void BM_PlainQtFrameTabSettings(benchmark::State& state) {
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
BENCHMARK(BM_PlainQtFrameTabSettings)->Iterations(2)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    const int processor = kxbench::KeepOnCurrentCpu();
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
    rounds.add("plain Qt frame + tab + settings",
               perCycle(kxbench::Gbench("BM_PlainQtFrameTabSettings", &cpu[1])));
    rounds.add("screen manager without settings files",
               perCycle(kxbench::Gbench("BM_ScreenManagerOpenCloseNoSettings", &cpu[2])));
    rounds.run(7);
    if (processor >= 0)
        std::printf("every side runs on processor %d\n", processor);
    rounds.print();
    const double realRatio =
        rounds.printRatio("screen manager", "plain Qt frame + tab + settings", "(goal: at most 2)");
    rounds.printRatio("screen manager without settings files", "plain Qt frame + tab + settings");
    // The warm-up round's figures are not counted.
    std::printf("processor time per cycle (the whole process):\n");
    const char* names[] = {"screen manager", "plain Qt frame + tab + settings",
                           "screen manager without settings files"};
    double medians[3];
    for (int i = 0; i < 3; ++i) {
        cpu[i].erase(cpu[i].begin());
        for (double& seconds : cpu[i])
            seconds /= kCycles;
        medians[i] = kxbench::SpreadOf(cpu[i]).median;
        kxbench::Rounds::PrintSpread(names[i], kxbench::SpreadOf(cpu[i]), 1e6, "us", 37);
    }
    const double cpuRatio = medians[1] > 0 ? medians[0] / medians[1] : 0.0;
    std::printf(
        "  ratio of medians screen manager/plain Qt frame + tab + settings: %.3f (goal: at most "
        "2)\n",
        cpuRatio);
    std::printf("goal (at most 2 in real and in processor time): %s\n",
                realRatio <= 2 && cpuRatio <= 2 ? "met" : "NOT met");
    world->main.reset();
    world = nullptr;
    benchmark::Shutdown();
    return 0;
}
