// The start-up log of the launcher-to-price benchmark, loaded into the launcher and every process
// it starts (LD_PRELOAD), never shipped. With KX_BENCH_PAINT_LOG naming a file, each Qt process
// of the install folder appends to it, on the monotonic clock the benchmark reads:
//   exec <program> <ns>         a process of the run starts a program (execve, execv)
//   loaded <program> <ns>       the program and its libraries are loaded (before its main)
//   app <program> <ns>          the process's QApplication is being made
//   first-paint <program> <ns>  the first paint event of one of its widgets
// and in the program it loads the paint probe (KX_BENCH_PAINT_PROBE, a library), which logs the
// login dialog, the main window and each screen's first painted price. Lines are written whole
// with one write() to a file opened for appending, so the processes' lines never mix.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TimedLog.h"

namespace {

int g_log = -1;
std::string g_program;

void Log(const std::string& what) {
    launcher_price::AppendTimedLine(g_log, what, "bench start-up log");
}

// The file name of this process's program, spaces kept ("Quorvex Zentiq").
std::string ProgramName() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string exe(path, static_cast<size_t>(n));
    return exe.substr(exe.rfind('/') + 1);
}

std::string Token(std::string name) {
    for (char& c : name) {
        if (c == ' ')
            c = '_';
    }
    return name;
}

class FirstPaint final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            Log("first-paint " + Token(g_program));
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return false;
    }
};

template <class Exec>
Exec RealExec(const char* name) {
    return reinterpret_cast<Exec>(::dlsym(RTLD_NEXT, name));
}

// The log file, opened for this process (the start-up log's own descriptor closes on exec).
int OpenLog() {
    const char* path = std::getenv("KX_BENCH_PAINT_LOG");
    if (path == nullptr || *path == '\0')
        return -1;
    return ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

// In the child of a fork (or vfork) before its exec: no allocation, one write().
void LogExec(const char* path) {
    if (g_log < 0)
        return;
    const long long now = launcher_price::MonotonicNs();
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    char line[512];
    size_t n = 0;
    for (const char* c = "exec "; *c != '\0'; ++c)
        line[n++] = *c;
    for (const char* c = name; *c != '\0' && n < 400; ++c)
        line[n++] = *c == ' ' ? '_' : *c;
    line[n++] = ' ';
    char digits[24];
    size_t d = 0;
    for (long long v = now; v > 0 && d < sizeof digits; v /= 10)
        digits[d++] = static_cast<char>('0' + v % 10);
    while (d > 0)
        line[n++] = digits[--d];
    line[n++] = '\n';
    if (::write(g_log, line, n) < 0)
        return;
}

__attribute__((constructor)) void Loaded() {
    g_log = OpenLog();
    if (g_log >= 0)
        Log("loaded " + Token(ProgramName()));
}

void LoadProbe() {
    const char* probe = std::getenv("KX_BENCH_PAINT_PROBE");
    if (probe == nullptr || *probe == '\0')
        return;
    void* library = ::dlopen(probe, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "bench start-up log: %s\n", ::dlerror());
        return;
    }
    using Install = void (*)(int);
    const auto install = reinterpret_cast<Install>(::dlsym(library, "KxBenchInstallPaintProbe"));
    if (install == nullptr) {
        std::fprintf(stderr, "bench start-up log: %s has no KxBenchInstallPaintProbe\n", probe);
        return;
    }
    install(g_log);
}

void Start() {
    if (g_log < 0)
        return;
    g_program = ProgramName();
    Log("app " + Token(g_program));
    auto* firstPaint = new FirstPaint;
    firstPaint->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(firstPaint);
    if (g_program == "Quorvex Zentiq")
        LoadProbe();
}

}  // namespace

// The process starts a program: logged in the process that starts it, just before the start.
extern "C" int execve(const char* path, char* const argv[], char* const envp[]) {
    using Exec = int (*)(const char*, char* const[], char* const[]);
    LogExec(path);
    return RealExec<Exec>("execve")(path, argv, envp);
}

extern "C" int execv(const char* path, char* const argv[]) {
    using Exec = int (*)(const char*, char* const[]);
    LogExec(path);
    return RealExec<Exec>("execv")(path, argv);
}

// Run by QCoreApplication's constructor in every Qt process the library is loaded into.
Q_COREAPP_STARTUP_FUNCTION(Start)
