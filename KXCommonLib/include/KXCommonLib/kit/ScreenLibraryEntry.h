#pragma once
// The two exports of a screen library, written once: a library names its form class with
//
//     KX_SCREEN_LIBRARY(Scr3005Form)
//
// in one of its source files and exports "CreateScreen" and "DestroyScreen" (ScreenLibrary.h).
// The form class is default-constructible and has
//     bool CreateForm(QWidget* parent)
// which makes its window as a visible child of parent (CKXFormView::Create with the screen's
// template or design size) and returns whether that worked.
//
// CreateScreen makes the form and its window. When the window is made, the form goes to the
// frame's screen pointer and the result is 1. Otherwise the form is deleted at once (nothing of
// it outlives the call), the frame's screen pointer is left as it was (the frames start with
// none) and the result is 0; the framework then tells the user "画面生成エラー\n" once
// (ScreenLoadResult::UserMessage), so the library shows nothing itself. The parameter text is
// not read: screens take their opening data from link data.
// DestroyScreen runs the form's teardown (CKXFormView::OnDestroy) and deletes it; a null form
// is nothing to do. Both return as the loader expects and run on the UI thread.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include <QWidget>
#include <memory>

#include "KXCommonLib/forms/CKXFormView.h"

namespace kxkit {

template <typename Form>
int CreateScreenForm(void* parent, void** outScreen) {
    if (outScreen == nullptr)
        return 0;
    auto form = std::make_unique<Form>();
    if (!form->CreateForm(static_cast<QWidget*>(parent)))
        return 0;  // the unique_ptr deletes the form whose window failed
    *outScreen = static_cast<CKXFormView*>(form.release());
    return 1;
}

inline int DestroyScreenForm(void* screen) {
    if (screen != nullptr) {
        auto* form = static_cast<CKXFormView*>(screen);
        form->OnDestroy();
        delete form;
    }
    return 1;
}

}  // namespace kxkit

// The entry points are weak: a plug-in holds one of each, and the screens' test program, which
// links every screen's objects, holds them all without a clash (it opens the plug-ins to call
// them).
#define KX_SCREEN_ENTRY extern "C" __attribute__((weak, visibility("default")))

#define KX_SCREEN_LIBRARY(FormClass)                                                              \
    KX_SCREEN_ENTRY int CreateScreen(void* parent, void** outScreen, const char* /*parameter*/) { \
        return ::kxkit::CreateScreenForm<FormClass>(parent, outScreen);                           \
    }                                                                                             \
    KX_SCREEN_ENTRY int DestroyScreen(void* screen) {                                             \
        return ::kxkit::DestroyScreenForm(screen);                                                \
    }
