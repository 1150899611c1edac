/*
 * A date field with a calendar popup that displays yyyy/MM/dd but exchanges its value as yyyyMMdd
 * text.
 */
#include "platform/ui/DatePicker.h"

#include "QtText.h"

namespace platform::ui {

// Quotes text so that a Qt date format shows it literally: o'clock becomes 'o''clock'.
QString LiteralFormatText(std::string_view text) {
    QString quoted = Q(text);
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
}

std::string DatePicker::dateText() const {
    return date().isValid() ? date().toString(QStringLiteral("yyyyMMdd")).toStdString() : "";
}

// An impossible date such as 20230230 returns false and leaves the current one in place.
bool DatePicker::setDateText(std::string_view yyyymmdd) {
    const QDate parsed = QDate::fromString(Q(yyyymmdd), QStringLiteral("yyyyMMdd"));
    if (!parsed.isValid())
        return false;
    setDate(parsed);
    return true;
}

}  // namespace platform::ui
