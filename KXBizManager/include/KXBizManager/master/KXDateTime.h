#pragma once
// A calendar date and time with a status, as the server time and the business dates are kept:
// a value is valid only when its fields name a real moment (years 100 to 9999); any other value
// is invalid, and its fields then read as -1.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <ctime>

#pragma GCC visibility push(default)

class CKXDateTime {
public:
    enum class Status { Valid, Invalid };

    // An invalid value.
    CKXDateTime() = default;
    // The given moment; invalid when a field is out of its range or the day does not exist.
    CKXDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                int32_t second);

    // The local wall clock now (whole seconds).
    static CKXDateTime Now();

    Status GetStatus() const { return status_; }
    bool IsValid() const { return status_ == Status::Valid; }

    int32_t GetYear() const { return IsValid() ? year_ : -1; }
    int32_t GetMonth() const { return IsValid() ? month_ : -1; }
    int32_t GetDay() const { return IsValid() ? day_ : -1; }
    int32_t GetHour() const { return IsValid() ? hour_ : -1; }
    int32_t GetMinute() const { return IsValid() ? minute_ : -1; }
    int32_t GetSecond() const { return IsValid() ? second_ : -1; }

    // The same time of day the given number of days later (earlier when negative); an invalid
    // value stays invalid, and so does a result outside the valid years.
    CKXDateTime AddDays(int32_t days) const;

    // The fields as the C library's broken-down time (years since 1900, months from 0); the
    // weekday, the day of the year and the daylight-saving flag are left 0.
    std::tm ToTm() const;

    bool operator==(const CKXDateTime& other) const;

private:
    Status status_ = Status::Invalid;
    int32_t year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0;
};

#pragma GCC visibility pop
