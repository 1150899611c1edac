// A screen form for the dialog-screen tests: a CKXFormView of 200 x 100 pixels that logs its
// virtual calls, in order, in its "calls" property (a QStringList), where the tests read them.
#include <QStringList>
#include <QVariant>

#include "KXCommonLib/forms/CKXFormView.h"

#define KX_SCREEN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class DialogForm : public CKXFormView {
public:
    void Log(const QString& call) {
        QStringList calls = property("calls").toStringList();
        calls << call;
        setProperty("calls", calls);
    }
    void OnInitialUpdate() override {
        CKXFormView::OnInitialUpdate();
        Log("OnInitialUpdate:" + QString::fromStdString(GetScreenParameter()));
    }
    void OnCloseDialog(const std::string& screenNo, int32_t result) override {
        Log(QString("OnCloseDialog:%1:%2").arg(QString::fromStdString(screenNo)).arg(result));
    }
    void OnLinkDataEvent(const std::string& key) override {
        Log("OnLinkDataEvent:" + QString::fromStdString(key));
    }
    void OnOpenScreenAfter() override {
        CKXFormView::OnOpenScreenAfter();
        Log("OnOpenScreenAfter");
    }
};

}  // namespace

KX_SCREEN_EXPORT int CreateScreen(void* parent, void** outScreen, const char* /*parameter*/) {
    auto* form = new DialogForm;
    if (!form->Create(static_cast<QWidget*>(parent), platform::ui::Rect{0, 0, 200, 100})) {
        delete form;
        return 0;
    }
    *outScreen = static_cast<CKXFormView*>(form);
    return 1;
}

KX_SCREEN_EXPORT int DestroyScreen(void* screen) {
    delete static_cast<CKXFormView*>(screen);
    return 1;
}
