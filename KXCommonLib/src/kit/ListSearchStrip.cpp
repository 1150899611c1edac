/*
 * Runs the search strip of a list: two date pickers, a search button and a time label, where a
 * missing control is skipped. The constructor moves the pickers onto the strip, and ReadDates
 * turns them into codes and refuses a reversed range.
 */
#include "KXCommonLib/kit/ListSearchStrip.h"

#include <QDateTimeEdit>
#include <QWidget>

#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/kit/DialogButtonLook.h"
#include "KXCommonLib/kit/ListSearchTexts.h"

namespace {

// Moves a control onto the strip without moving it on the screen.
void PutOnStrip(QWidget* strip, QWidget* control) {
    if (!strip || !control || control->parentWidget() == strip)
        return;
    // Worked out before setParent, while the old parent is still known; that parent must be an
    // ancestor of the strip for mapFrom.
    const QPoint at = strip->mapFrom(control->parentWidget(), control->pos());
    control->setParent(strip);
    control->move(at);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    control->show();
}

std::string CodeOf(const QDateTimeEdit* picker) {
    // A missing picker gives a null date, whose code "00000" compares as 0.
    const QDate date = picker ? picker->date() : QDate();
    return ListDateCode(date.year(), date.month(), date.day());
}

}  // namespace

ListSearchStrip::ListSearchStrip(Controls controls) : m_controls(controls) {
    PutOnStrip(m_controls.strip, m_controls.from);
    PutOnStrip(m_controls.strip, m_controls.to);
    if (m_controls.search)
        ApplyDialogButtonLook(*m_controls.search);
}

void ListSearchStrip::SetDates(const QDate& date) {
    for (QDateTimeEdit* picker : {m_controls.from, m_controls.to}) {
        if (picker)
            picker->setDate(date);
    }
}

bool ListSearchStrip::ReadDates(std::string& from, std::string& to, const Refuse& refuse) const {
    const std::string fromCode = CodeOf(m_controls.from);
    const std::string toCode = CodeOf(m_controls.to);
    if (ListDatesReversed(fromCode, toCode)) {
        if (refuse)
            refuse(kListDateOrderErrorCode);
        return false;
    }
    // Written only once the order is accepted, so a refused range leaves the caller's values
    // unchanged.
    from = fromCode;
    to = toCode;
    return true;
}

void ListSearchStrip::ShowSearchTime(const std::tm& time) {
    if (m_controls.timeLabel)
        m_controls.timeLabel->SetWindowText(ListTimeLabelText(time));
}
