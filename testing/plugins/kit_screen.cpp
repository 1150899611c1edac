// A screen library made with the kit's entry macro. Its form counts the forms alive in the
// library (KitFormsAlive, exported for the tests); built twice: Scr9909 makes its window, and
// Scr9910 (KX_KIT_SCREEN_FAILS) is a form whose window cannot be made.
#include "KXCommonLib/kit/ScreenLibraryEntry.h"

namespace {

int g_nAlive = 0;

class KitForm : public CKXFormView {
public:
    KitForm() { ++g_nAlive; }
    ~KitForm() override { --g_nAlive; }
    bool CreateForm(QWidget* parent) {
#ifdef KX_KIT_SCREEN_FAILS
        (void)parent;
        return false;
#else
        return Create(parent, platform::ui::Rect{0, 0, 160, 90});
#endif
    }
};

}  // namespace

KX_SCREEN_PLUGIN(KitForm)

extern "C" __attribute__((visibility("default"))) int KitFormsAlive() {
    return g_nAlive;
}
