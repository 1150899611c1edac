#pragma once
// The date picker: a date edit with a drop-down calendar whose display format may hold literal
// text ("yyyy年MM月dd日", "'Week of' dd/MM"). Literal text goes into Qt's format between single
// quotes, a ' in it written '' (LiteralFormatText). UI thread only.

#include <QDateEdit>
#include <string>
#include <string_view>

namespace platform::ui {

// Text shown as it is in a Qt date format: 'text', each ' in it doubled.
QString LiteralFormatText(std::string_view text);

class DatePicker : public QDateEdit {
public:
    explicit DatePicker(QWidget* parent = nullptr);

    // The display format in Qt's date format letters, with literals made by LiteralFormatText.
    void setFormat(const QString& format) { setDisplayFormat(format); }
    // The date as "YYYYMMDD"; empty for an invalid date.
    std::string dateText() const;
    bool setDateText(std::string_view yyyymmdd);
};

}  // namespace platform::ui
