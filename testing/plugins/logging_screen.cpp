// A screen form for the screen manager tests: a CKXFormView of 300 x 200 pixels that logs the
// virtual calls the manager and its frame make, in order, in its "calls" property (a
// QStringList), and saves one key of its own data. Each entry is "<n> <call>", n counting the calls
// of every form of the library, so the tests see the order across forms too.
#include <QStringList>
#include <QVariant>

#include "KXCommonLib/forms/CKXFormView.h"
#include "platform/core/IniFile.h"

#define KX_SCREEN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int callCount = 0;

class LoggingForm : public CKXFormView {
public:
    void Log(const QString& call) {
        QStringList calls = property("calls").toStringList();
        calls << QString("%1 %2").arg(++callCount).arg(call);
        setProperty("calls", calls);
    }
    static QString Q(const std::string& text) { return QString::fromStdString(text); }

    void ChangeFont(int32_t entry, bool scale) override {
        Log(QString("ChangeFont:%1:%2").arg(entry).arg(scale));
    }
    void ChangeTheme(int32_t theme) override { Log(QString("ChangeTheme:%1").arg(theme)); }
    void OnChangeCurrencyList() override { Log("OnChangeCurrencyList"); }
    void OnChangeAutoNetting() override { Log("OnChangeAutoNetting"); }
    void OnChangeOrderConfirmNotUse() override { Log("OnChangeOrderConfirmNotUse"); }
    void OnChangeOrderLeaveNotUse() override { Log("OnChangeOrderLeaveNotUse"); }
    void OnOrderQtyButtonChange() override { Log("OnOrderQtyButtonChange"); }
    void OnChangeSlipPage() override { Log("OnChangeSlipPage"); }
    void OnChangeUserInfo(int32_t kind) override { Log(QString("OnChangeUserInfo:%1").arg(kind)); }
    void onRealTimeServiceStarted() override { Log("onRealTimeServiceStarted"); }
    void TradingSessionStatus(const std::string& status) override {
        Log("TradingSessionStatus:" + Q(status));
    }
    void RemoveVodavoZeverInfo() override {
        CKXFormView::RemoveVodavoZeverInfo();
        Log("RemoveVodavoZeverInfo");
    }
    void SaveScreenData(const std::string& iniPath, const std::string& section) override {
        Log("SaveScreenData:" + Q(iniPath) + ":" + Q(section));
        platform::IniFile(iniPath).WriteString(section, "SAVED", "1");
    }
    bool LoadScreenData(const std::string& iniPath, const std::string& section) override {
        Log("LoadScreenData:" + Q(iniPath) + ":" + Q(section));
        return true;
    }
    bool LoadScreenActiveData(int32_t active) override {
        Log(QString("LoadScreenActiveData:%1").arg(active));
        return true;
    }
};

}  // namespace

KX_SCREEN_EXPORT int CreateScreen(void* parent, void** outScreen, const char* /*parameter*/) {
    auto* form = new LoggingForm;
    if (!form->Create(static_cast<QWidget*>(parent), platform::ui::Rect{0, 0, 300, 200})) {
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
