#pragma once
// One screen plug-in library and the screens it created.
//
// A screen library (Screen/ScrNNNN.so) exports two C functions by name:
//   int CreateScreen(void* parent, void** outScreen, const char* parameter)
//       makes the screen's form as a visible child of parent (the hosting window, a QWidget*),
//       stores it in *outScreen (a CKXFormView*) and returns 1; on failure returns 0.
//   int DestroyScreen(void* screen)
//       destroys the form when it is not null; returns 1.
// A library is loaded once and shared by every screen made from it. It stays loaded while any
// screen it created lives; ScreenLoader unloads it at shutdown only (ScreenLoader.h).
//
// UI thread only.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>
#include <utility>

#include "platform/core/SharedLibrary.h"

using CreateScreenFunction = int(void* parent, void** outScreen, const char* parameter);
using DestroyScreenFunction = int(void* screen);

class ScreenLibrary {
public:
    // Takes a loaded library and its resolved exports (destroy may be null: such a library's
    // forms are then left to their parent window).
    ScreenLibrary(platform::SharedLibrary library, CreateScreenFunction* create,
                  DestroyScreenFunction* destroy)
        : library_(std::move(library)), create_(create), destroy_(destroy) {}
    ScreenLibrary(const ScreenLibrary&) = delete;
    ScreenLibrary& operator=(const ScreenLibrary&) = delete;

    const std::string& path() const { return library_.path(); }
    bool hasDestroyScreen() const { return destroy_ != nullptr; }
    // Forms created by this library that were neither destroyed nor released.
    int liveScreens() const { return liveScreens_; }

    platform::SharedLibrary& library() { return library_; }
    CreateScreenFunction* createFunction() const { return create_; }
    DestroyScreenFunction* destroyFunction() const { return destroy_; }
    void addScreen() { ++liveScreens_; }
    void removeScreen() { --liveScreens_; }

private:
    platform::SharedLibrary library_;
    CreateScreenFunction* create_ = nullptr;
    DestroyScreenFunction* destroy_ = nullptr;
    int liveScreens_ = 0;
};

// A form made by a screen library. It owns the form in the library's sense: destroying this
// object (or calling Destroy) calls the library's DestroyScreen with the form. Move-only.
class LoadedScreen {
public:
    LoadedScreen() = default;
    LoadedScreen(ScreenLibrary* library, void* form) : library_(library), form_(form) {
        library_->addScreen();
    }
    ~LoadedScreen() { Destroy(); }
    LoadedScreen(LoadedScreen&& other) noexcept
        : library_(std::exchange(other.library_, nullptr)),
          form_(std::exchange(other.form_, nullptr)) {}
    LoadedScreen& operator=(LoadedScreen&& other) noexcept;
    LoadedScreen(const LoadedScreen&) = delete;
    LoadedScreen& operator=(const LoadedScreen&) = delete;

    explicit operator bool() const { return form_ != nullptr; }
    void* form() const { return form_; }
    // The library that made the form; null when empty.
    const ScreenLibrary* library() const { return library_; }

    // Calls DestroyScreen(form) when the library exports it (a library without it leaves the
    // form to its parent window), then forgets the form. Nothing when empty. The library stays
    // loaded.
    void Destroy();
    // Forgets the form without DestroyScreen: its parent window destroys it (a dialog screen's
    // form dies with its dialog). The caller makes sure that happens before shutdown.
    void Release();

private:
    ScreenLibrary* library_ = nullptr;
    void* form_ = nullptr;
};
