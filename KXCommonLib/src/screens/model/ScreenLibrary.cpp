/*
 * Ends a loaded screen's hold on its library: Destroy first hands the form to the library's
 * destroy function, if there is one, while Release leaves the form alone.
 */
#include "KXCommonLib/screens/ScreenLibrary.h"

LoadedScreen& LoadedScreen::operator=(LoadedScreen&& other) noexcept {
    if (this != &other) {
        Destroy();
        library_ = std::exchange(other.library_, nullptr);
        form_ = std::exchange(other.form_, nullptr);
    }
    return *this;
}

void LoadedScreen::Destroy() {
    if (!library_)
        return;
    ScreenLibrary* library = std::exchange(library_, nullptr);
    void* form = std::exchange(form_, nullptr);
    if (DestroyScreenFunction* destroy = library->destroyFunction())
        destroy(form);
    // Counted out last, because the destroy function's code lives in this library.
    library->removeScreen();
}

void LoadedScreen::Release() {
    if (!library_)
        return;
    std::exchange(library_, nullptr)->removeScreen();
    form_ = nullptr;
}
