/*
 * Hosts one form and keeps it the size of the bar. Create takes the height from the form, and
 * later resizes pass the bar's size on to it.
 */
#include "statusbar/CDialogBarExt.h"

#include <QPainter>
#include <QResizeEvent>

#include "KXCommonLib/theme/CThemeManager.h"
#include "platform/ui/PainterContext.h"

CDialogBarExt::CDialogBarExt(QWidget* parent) : QWidget(parent) {}

bool CDialogBarExt::Create(const std::function<QWidget*(QWidget* parent)>& makeForm) {
    m_pForm = makeForm ? makeForm(this) : nullptr;
    if (m_pForm == nullptr)
        return false;
    // Makes the bar the form's Qt owner whatever parent the factory used. Reparenting hides a
    // widget, so show() has to come later.
    m_pForm->setParent(this);
    // The bar is as tall as the form was made.
    resize(width(), m_pForm->height());
    // Qt holds back a hidden widget's resize event until it is shown, so the form is placed
    // directly here.
    m_pForm->setGeometry(rect());
    m_pForm->show();
    return true;
}

void CDialogBarExt::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    platform::ui::PainterContext dc(painter, {0, 0, width(), height()});
    dc.fillRect({0, 0, width(), height()}, ThemeManager()->GetColor(kBackgroundColorIndex));
}

void CDialogBarExt::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pForm != nullptr)
        m_pForm->setGeometry(0, 0, event->size().width(), event->size().height());
}
