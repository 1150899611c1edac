#pragma once
// Loading screen plug-ins by the module name of the menu definition.
//
// A module "ScrNNNN.dll" is the file Screen/ScrNNNN.so under the install folder. Making a screen
// goes through four steps, and the first that fails ends it with its own status, the file's path
// and the loader's text:
//   found            the module name is one plain file name and the file exists
//   loaded           dlopen accepted the file (every symbol resolved now)
//   exports resolved "CreateScreen" is exported ("DestroyScreen" is optional)
//   created          CreateScreen returned 1 and a form
// Every failure is reported through the loader's reporter (standard error by default) and the
// result carries the message for the user. A library without "CreateScreen" is unloaded at once;
// any other loaded library stays loaded, shared by the screens made from it, until Shutdown (or
// the loader's destruction), which unloads the libraries in reverse order of loading, each only
// after every screen it created was destroyed; one with screens still alive stays loaded and is
// reported.
//
// UI thread only. One instance per process (Instance()), never destroyed: the program calls
// Shutdown once every screen is closed, while its application object still lives. Tests make
// their own loaders.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "KXCommonLib/screens/ScreenLibrary.h"

enum class ScreenLoadStatus {
    Created,         // the form exists
    UnsafeName,      // the module name is not one plain file name; nothing was looked up
    FileMissing,     // no such file in the screen folder
    LoadFailed,      // the loader refused the file
    NoCreateExport,  // the library does not export "CreateScreen"; it was unloaded again
    CreateFailed,    // "CreateScreen" returned 0 or no form
};

struct ScreenLoadResult {
    ScreenLoadStatus status = ScreenLoadStatus::FileMissing;
    std::string path;                  // the library's path (the module name itself for UnsafeName)
    std::string detail;                // the loader's own text; empty after success
    int errorCode = 0;                 // errno after a failed load, else 0
    LoadedScreen screen;               // the form, after success
    ScreenLibrary* library = nullptr;  // the loaded library (also after CreateFailed)
    bool toldBefore = false;           // a missing library the user has already been told of

    bool ok() const { return status == ScreenLoadStatus::Created; }
    // The text shown to the user: "ファイルが見つかりません: <path>" for a name that is refused,
    // the same with "この画面はご利用いただけません。" on a second line for a file that is
    // missing (empty when the loader has already told of that file in this run), "読み込みエラー
    // <code> : <path>" for a file that does not load or lacks "CreateScreen", "画面生成エラー\n"
    // when its "CreateScreen" made no screen (the screen libraries leave that message to the
    // framework; the chart screen, order entry and rate panel libraries "Scr3002", "Scr2001"
    // and "Scr2006" fail silently, so theirs is empty); empty after success.
    std::string UserMessage() const;
};

using ScreenLoadReporter = std::function<void(const std::string& line)>;

class ScreenLoader {
public:
    // Libraries are looked for in screenFolder; empty = GetAppPath()/Screen, taken at each load.
    explicit ScreenLoader(std::string screenFolder = {});
    // Shutdown().
    ~ScreenLoader();
    ScreenLoader(const ScreenLoader&) = delete;
    ScreenLoader& operator=(const ScreenLoader&) = delete;

    // The process's loader, made on first use and never destroyed.
    static ScreenLoader& Instance();

    // Replaces the reporter of failures (null = standard error).
    void SetReporter(ScreenLoadReporter reporter);

    // The path of a module's library: "ScrNNNN.dll" (any case of ".dll") -> <folder>/ScrNNNN.so;
    // a name without that ending gets ".so" appended unless it has it. Empty when the name is not
    // one plain file name (platform::IsSafePathComponent).
    std::string LibraryPath(std::string_view moduleName) const;

    // Loads the module's library if needed and resolves its exports. On success status is
    // Created and library is set, screen is empty.
    ScreenLoadResult LoadLibrary(std::string_view moduleName);

    // LoadLibrary, then CreateScreen(parent, &form, parameter). parent is the hosting window.
    ScreenLoadResult CreateScreen(std::string_view moduleName, void* parent,
                                  const std::string& parameter);

    // The libraries loaded now, in loading order.
    std::vector<const ScreenLibrary*> LoadedLibraries() const;

    // Forgets which missing libraries the user has been told of, as at the start of a run (for
    // tests, which share one process's loader among many runs of the program's screens).
    void ForgetMissingTold() { missingTold_.clear(); }

    // Unloads every library whose screens are all gone, last loaded first; reports each one that
    // still has screens alive and keeps it loaded (its code must outlive its forms).
    void Shutdown();

private:
    std::string ScreenFolder() const;
    void Report(const std::string& line) const;
    ScreenLoadResult Fail(ScreenLoadResult result) const;

    std::string screenFolder_;
    ScreenLoadReporter reporter_;
    std::vector<std::unique_ptr<ScreenLibrary>> libraries_;  // loading order
    std::set<std::string> missingTold_;  // paths of missing libraries the user has been told of
};
