// A screen form that holds another form: the outer form is 300 x 200 pixels, the inner one
// (object name "inner", 100 x 50 at 10, 10) is a form of its own inside it. Both log their
// context-menu and dialog-closed calls in their "calls" property (a QStringList).
#include <QStringList>
#include <QVariant>

#include "KXCommonLib/forms/CKXFormView.h"

#define KX_SCREEN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class LoggingForm : public CKXFormView {
public:
    void Log(const QString& call) {
        QStringList calls = property("calls").toStringList();
        calls << call;
        setProperty("calls", calls);
    }
    void OnRClickMenuEvent(const std::string& text) override {
        Log("OnRClickMenuEvent:" + QString::fromStdString(text));
    }
    void OnCloseDialog(const std::string& screenNo, int32_t result) override {
        Log(QString("OnCloseDialog:%1:%2").arg(QString::fromStdString(screenNo)).arg(result));
    }
};

}  // namespace

KX_SCREEN_EXPORT int CreateScreen(void* parent, void** outScreen, const char* /*parameter*/) {
    auto* outer = new LoggingForm;
    if (!outer->Create(static_cast<QWidget*>(parent), platform::ui::Rect{0, 0, 300, 200})) {
        delete outer;
        return 0;
    }
    auto* inner = new LoggingForm;
    inner->setObjectName("inner");
    inner->Create(outer, platform::ui::Rect{10, 10, 110, 60});
    *outScreen = static_cast<CKXFormView*>(outer);
    return 1;
}

KX_SCREEN_EXPORT int DestroyScreen(void* screen) {
    delete static_cast<CKXFormView*>(screen);
    return 1;
}
