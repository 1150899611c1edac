/*
 * Loads screen libraries on demand and has them create screens. CreateScreen goes through
 * LoadLibrary, which turns the module name into a path, reuses a library already loaded from that
 * path or opens the file, and looks up its two exported functions. Failures pass through Fail,
 * which reports the technical detail; the returned result carries what UserMessage needs for the
 * text shown to the user. The loader owns the libraries while results hold bare pointers to them,
 * so Shutdown closes only those without live screens. Loading, creating and shutting down belong
 * on the UI thread.
 */
#include "KXCommonLib/screens/ScreenLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/core/AppPath.h"
#include "platform/core/UiThread.h"

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view ending) {
    // Must come first: with a shorter text, the start position computed below would lie before its
    // beginning.
    if (text.size() < ending.size())
        return false;
    return std::equal(ending.begin(), ending.end(), text.end() - ending.size(), [](char a, char b) {
        // Folds A to Z only, so the result does not depend on the locale; bytes of multibyte
        // characters must match exactly.
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        return lower(a) == lower(b);
    });
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The libraries whose CreateScreen fails silently: the chart screen, the order entry screen and
// the quick-order rate panel. Every other screen library's failed create shows
// "画面生成エラー\n".
bool CreatesSilently(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (EndsWithNoCase(name, ".so"))
        name.remove_suffix(3);
    static constexpr std::string_view kSilent[] = {"Scr2001", "Scr2006", "Scr3002"};
    return std::any_of(std::begin(kSilent), std::end(kSilent), [name](std::string_view silent) {
        // The sizes must agree too, or the ending test alone would also accept a longer name such
        // as "MyScr2001".
        return name.size() == silent.size() && EndsWithNoCase(name, silent);
    });
}

}  // namespace

// An empty string means that there is nothing to show, either because the screen was created or
// because the failure is a silent one. The detail line has already gone to the reporter by then,
// so silent failures still leave a trace there.
std::string ScreenLoadResult::UserMessage() const {
    switch (status) {
        case ScreenLoadStatus::UnsafeName:
            return "ファイルが見つかりません: " + path;
        case ScreenLoadStatus::FileMissing:
            // Said once per library and run: each later open of its screens is a silent no-op
            // instead of a box per attempt.
            if (toldBefore)
                return {};
            return "ファイルが見つかりません: " + path + "\nこの画面はご利用いただけません。";
        case ScreenLoadStatus::LoadFailed:
        case ScreenLoadStatus::NoCreateExport:
            return "読み込みエラー " + std::to_string(errorCode) + " : " + path;
        case ScreenLoadStatus::CreateFailed:
            if (CreatesSilently(path))
                return {};
            return "画面生成エラー\n";
        case ScreenLoadStatus::Created:
            break;
    }
    return {};
}

ScreenLoader::ScreenLoader(std::string screenFolder) : screenFolder_(std::move(screenFolder)) {}

ScreenLoader::~ScreenLoader() {
    Shutdown();
    // A library whose screens are still alive must outlive them (its code runs when they go):
    // it is left mapped, never closed.
    for (std::unique_ptr<ScreenLibrary>& library : libraries_)
        (void)library.release();
}

ScreenLoader& ScreenLoader::Instance() {
    // Never destroyed: unloading belongs before the application's end (Shutdown), not to the
    // static destructors at exit, when Qt may already be gone.
    static auto* loader = new ScreenLoader;
    return *loader;
}

void ScreenLoader::SetReporter(ScreenLoadReporter reporter) {
    reporter_ = std::move(reporter);
}

std::string ScreenLoader::ScreenFolder() const {
    // A folder given to the constructor wins; otherwise the path is built from the application
    // path at each call.
    if (!screenFolder_.empty())
        return screenFolder_;
    return platform::JoinPath(platform::GetAppPath(), platform::kScreenFolder);
}

void ScreenLoader::Report(const std::string& line) const {
    if (reporter_)
        reporter_(line);
    else
        std::cerr << "screen loader: " << line << '\n';
}

ScreenLoadResult ScreenLoader::Fail(ScreenLoadResult result) const {
    Report(result.detail);
    return result;
}

// Maps a module name to its file, whatever the case of its extension: "Scr2001.DLL" loses four
// characters and becomes "Scr2001.so", "Scr2001" gains ".so", and "Scr2001.so" stays as it is. An
// empty result means the name was refused, which LoadLibrary relies on.
std::string ScreenLoader::LibraryPath(std::string_view moduleName) const {
    if (!platform::IsSafePathComponent(moduleName))
        return {};
    std::string file(moduleName);
    if (EndsWithNoCase(file, ".dll"))
        file.resize(file.size() - 4);
    if (!EndsWithNoCase(file, ".so"))
        file += ".so";
    return platform::JoinPath(ScreenFolder(), file);
}

// Created here means only that the library is ready: result.library is set and result.screen is
// not, which is left to CreateScreen. A failed load adds nothing to libraries_, so a later call
// tries the file again.
ScreenLoadResult ScreenLoader::LoadLibrary(std::string_view moduleName) {
    KX_CHECK_UI_THREAD();
    ScreenLoadResult result;
    result.path = LibraryPath(moduleName);
    if (result.path.empty()) {
        result.status = ScreenLoadStatus::UnsafeName;
        // The path is empty at this point, so the refused name takes its place for the messages.
        result.path = std::string(moduleName);
        result.detail = "refused module name \"" + result.path + "\": not a plain file name";
        return Fail(std::move(result));
    }

    // Reusing the entry keeps one ScreenLibrary per path, and so one count of live screens for
    // Shutdown to look at.
    for (const std::unique_ptr<ScreenLibrary>& library : libraries_) {
        if (library->path() == result.path) {
            result.status = ScreenLoadStatus::Created;
            result.library = library.get();
            return result;
        }
    }

    if (!IsRegularFile(result.path)) {
        result.status = ScreenLoadStatus::FileMissing;
        result.detail = "no screen library " + result.path;
        // The insertion fails when the path is already in the set, so toldBefore is false the
        // first time and true from then on.
        result.toldBefore = !missingTold_.insert(result.path).second;
        return Fail(std::move(result));
    }

    // Cleared so that the code read after a failed open cannot be left over from an earlier call.
    errno = 0;
    platform::SharedLibrary shared = platform::SharedLibrary::open(result.path);
    if (!shared.isLoaded()) {
        result.errorCode = errno;
        result.status = ScreenLoadStatus::LoadFailed;
        result.detail = shared.error();
        return Fail(std::move(result));
    }

    auto* create = shared.function<CreateScreenFunction>("CreateScreen");
    if (!create) {
        // Useless without it: unload now rather than keep dead code mapped until shutdown.
        result.status = ScreenLoadStatus::NoCreateExport;
        result.detail = shared.error() + " (unloaded)";
        if (!shared.close())
            result.detail += "; " + shared.error();
        return Fail(std::move(result));
    }
    auto* destroy = shared.function<DestroyScreenFunction>("DestroyScreen");
    // A missing DestroyScreen does not fail the load: LoadedScreen::Destroy skips the call when
    // the pointer is null.
    if (!destroy)
        Report(shared.error() + ": its forms are left to their windows");

    // Each library sits behind its own pointer, so the addresses handed out in results and held by
    // screens stay valid when the vector grows.
    libraries_.push_back(std::make_unique<ScreenLibrary>(std::move(shared), create, destroy));
    result.status = ScreenLoadStatus::Created;
    result.library = libraries_.back().get();
    return result;
}

ScreenLoadResult ScreenLoader::CreateScreen(std::string_view moduleName, void* parent,
                                            const std::string& parameter) {
    ScreenLoadResult result = LoadLibrary(moduleName);
    if (!result.ok())
        return result;

    void* form = nullptr;
    const int created = result.library->createFunction()(parent, &form, parameter.c_str());
    // Success takes both a nonzero return value and a form; either one alone counts as a failure.
    if (created == 0 || !form) {
        // A form handed back with a failure would be an orphan nobody destroys.
        if (form)
            LoadedScreen(result.library, form).Destroy();
        result.status = ScreenLoadStatus::CreateFailed;
        result.detail = "CreateScreen of " + result.path + " returned " + std::to_string(created) +
                        (form ? "" : " and no form");
        return Fail(std::move(result));
    }
    result.screen = LoadedScreen(result.library, form);
    return result;
}

std::vector<const ScreenLibrary*> ScreenLoader::LoadedLibraries() const {
    std::vector<const ScreenLibrary*> loaded;
    for (const std::unique_ptr<ScreenLibrary>& library : libraries_)
        loaded.push_back(library.get());
    return loaded;
}

// Closes libraries in the reverse of their loading order. One with live screens is reported and
// kept, so a later call can close it once those screens are gone. A failed close is reported as
// well, but its entry is removed all the same.
void ScreenLoader::Shutdown() {
    KX_CHECK_UI_THREAD();
    for (auto it = libraries_.rbegin(); it != libraries_.rend();) {
        ScreenLibrary& library = **it;
        if (library.liveScreens() > 0) {
            Report(library.path() + " stays loaded: " + std::to_string(library.liveScreens()) +
                   " screen(s) still alive");
            ++it;
            continue;
        }
        if (!library.library().close())
            Report(library.library().error());
        // The base of the next reverse iterator is the forward iterator to the current element.
        // With A, B and C loaded, erasing C returns the end, and the reverse iterator made from it
        // points at B, so no library is skipped.
        it = decltype(it)(libraries_.erase(std::next(it).base()));
    }
}
