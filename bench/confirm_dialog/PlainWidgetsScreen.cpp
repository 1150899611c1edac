// For information beside the benchmark's reference: the confirmation's widgets as plain Qt
// widgets in a form of the same size, with no content or behaviour (a label with the title, a
// scroll area where the table stands, two push buttons), placed where the confirmation places
// them once its order-number row is left out. What Qt itself spends to make, show and destroy
// widgets of that kind is the floor under the confirmation's figure.
#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>

#include "KXCommonLib/forms/CKXFormView.h"

#define KX_SCREEN_EXPORT extern "C" __attribute__((visibility("default")))

KX_SCREEN_EXPORT int CreateScreen(void* parent, void** outScreen, const char* /*parameter*/) {
    auto* form = new CKXFormView;
    if (!form->Create(static_cast<QWidget*>(parent), platform::ui::Rect{0, 0, 434, 259})) {
        delete form;
        return 0;
    }
    auto* title = new QLabel(
        QStringLiteral("下記の注文内容が正しければ、注文ボタンを押してください。"), form);
    title->setGeometry(3, 2, 428, 24);
    auto* table = new QAbstractScrollArea(form);
    table->setGeometry(3, 27, 430, 201);
    auto* ok = new QPushButton(QStringLiteral("注文"), form);
    ok->setGeometry(6, 233, 80, 24);
    auto* back = new QPushButton(QStringLiteral("戻る"), form);
    back->setGeometry(91, 233, 80, 24);
    *outScreen = form;
    return 1;
}

KX_SCREEN_EXPORT int DestroyScreen(void* screen) {
    auto* form = static_cast<CKXFormView*>(screen);
    form->OnDestroy();
    delete form;
    return 1;
}
