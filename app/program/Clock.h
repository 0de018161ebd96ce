#pragma once

#include <QDate>
#include <QDateTime>

#include <chrono>

namespace mixyard {

// The date and time of day as the program sees them, and a monotonic time for waits: it never
// jumps, neither at midnight nor when the system time is set.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual std::chrono::nanoseconds monotonic() const = 0;
    QDate today() const { return now().date(); }
};

// The machine's local time.
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::chrono::nanoseconds monotonic() const override
    {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
};

// A clock that stands where it is put (a test sets it to midnight or a month start). Setting the
// time of day leaves the monotonic time alone; advancing moves both.
class SettableClock : public Clock {
public:
    explicit SettableClock(QDateTime now = QDateTime(QDate(2000, 1, 1), QTime(8, 0))) : now_(std::move(now)) {}
    QDateTime now() const override { return now_; }
    std::chrono::nanoseconds monotonic() const override { return monotonic_; }
    void set(const QDateTime& now) { now_ = now; }
    void advance(std::chrono::milliseconds by)
    {
        now_ = now_.addMSecs(by.count());
        monotonic_ += by;
    }

private:
    QDateTime now_;
    std::chrono::nanoseconds monotonic_{0};
};

// A QDate as the calendar type of the table layer.
inline std::chrono::year_month_day toYearMonthDay(const QDate& date)
{
    return std::chrono::year_month_day{std::chrono::year{date.year()},
                                       std::chrono::month{static_cast<unsigned>(date.month())},
                                       std::chrono::day{static_cast<unsigned>(date.day())}};
}

} // namespace mixyard
