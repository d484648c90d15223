#include "holiday_lists.h"

#include "attendance_settings.h"
#include "official_holidays.h"
#include "user_feedback.h"

#include <QDate>

namespace {

const QString &holidayList()
{
    static const QString name = QStringLiteral("节假日编辑框");
    return name;
}

const QString &weekendList()
{
    static const QString name = QStringLiteral("周末编辑框");
    return name;
}

bool clearList(const QString &listName, const QString &question, AttendanceSettings &settings,
               UserFeedback &feedback)
{
    if (!feedback.askQuestion(QStringLiteral("注意"), question))
        return false;
    settings.setText(listName, QString());
    return true;
}

// For settings changes whose month length cannot fail: a list this file
// wrote always starts with a month.
class NoFeedback : public UserFeedback
{
public:
    void showMessage(const QString &, const QString &, MessageIcon) override {}
    bool askQuestion(const QString &, const QString &) override { return false; }
};

QString monthName(const QDate &date)
{
    return QStringLiteral("%1年%2月").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0'));
}

} // namespace

void enterHoliday(AttendanceSettings &settings, UserFeedback &feedback)
{
    const QString day = QStringLiteral("法日");
    QString list = settings.text(holidayList());
    list += settings.text(QStringLiteral("法年")) + QLatin1Char('-') + settings.text(QStringLiteral("法月")) +
            QLatin1Char('-') + settings.text(day) + QLatin1Char(',');
    // Three holidays to a line keeps the list readable in its box.
    if (list.count(QLatin1Char(',')) % 3 == 0)
        list += QStringLiteral("\r\n");
    settings.setText(holidayList(), list);

    // The month is not advanced: a day past the end wraps to "01" and the
    // user sets the month by hand.
    settings.setText(day, QString::number(settings.value(day) + 1));
    settings.normalise(day, feedback);
}

void enterWeekendDay(AttendanceSettings &settings, UserFeedback &feedback)
{
    const QString day = QStringLiteral("周天");
    QString list = settings.text(weekendList());
    const bool firstEntry = !list.contains(QLatin1Char(','));
    list += settings.text(QStringLiteral("周月")) + QLatin1Char('-') + settings.text(day) + QLatin1Char(',');

    // Weekend days come in Saturday-Sunday pairs: after a day that directly
    // follows the previous entry the pair is complete and the next Saturday is
    // six days on; otherwise the Sunday is next. The previous entry's day is
    // read at a fixed distance from the end, so a line break there reads as 0
    // and starts a new pair.
    int step = 1;
    if (!firstEntry) {
        const int entered = settingTextToInt(list.right(3).chopped(1));
        const qsizetype previousAt = list.size() - 9;
        const int previous = previousAt >= 0 ? settingTextToInt(list.mid(previousAt, 2)) : 0;
        if (entered - previous - 1 == 0)
            step = 6;
    }
    settings.setText(day, QString::number(settings.value(day) + step));

    if (list.count(QLatin1Char(',')) % 2 == 0)
        list += QStringLiteral("\r\n");
    settings.setText(weekendList(), list);

    settings.normalise(day, feedback);
}

bool clearHolidays(AttendanceSettings &settings, UserFeedback &feedback)
{
    return clearList(holidayList(), QStringLiteral("您确定要全部清空输入的法定节假日吗？"), settings,
                     feedback);
}

bool clearWeekendDays(AttendanceSettings &settings, UserFeedback &feedback)
{
    return clearList(weekendList(), QStringLiteral("您确定要全部清空输入的周末吗？"), settings, feedback);
}

QString weekendListOfMonths(const QDate &first, const QDate &last, const OfficialHolidays *holidays)
{
    QString list;
    if (!first.isValid() || !last.isValid())
        return list;
    const QDate end(last.year(), last.month(), last.daysInMonth());
    int entries = 0;
    for (QDate day(first.year(), first.month(), 1); day <= end; day = day.addDays(1)) {
        // The days off in lieu of a holiday block are weekend days too; its
        // make-up workdays are not.
        const bool restDay = holidays && holidays->kind(day) == OfficialDayKind::RestDay;
        if (day.dayOfWeek() < Qt::Saturday && !restDay)
            continue;
        if (holidays && holidays->kind(day) == OfficialDayKind::MakeUpWorkday)
            continue;
        list += QStringLiteral("%1-%2,")
                    .arg(day.month(), 2, 10, QLatin1Char('0'))
                    .arg(day.day(), 2, 10, QLatin1Char('0'));
        if (++entries % 2 == 0)
            list += QStringLiteral("\r\n");
    }
    return list;
}

void setWeekendListOfMonths(AttendanceSettings &settings, const QDate &first, const QDate &last)
{
    // The month length of February is the field's; the list says which year.
    if (first.month() == 2)
        settings.setText(QStringLiteral("二月天数框"), QString::number(first.daysInMonth()));
    settings.setText(weekendList(), weekendListOfMonths(first, last));
    NoFeedback quiet;
    settings.updateMonthLength(quiet);
}

std::optional<PeriodMonths> periodMonthsNear(const AttendanceSettings &settings, const QDate &today)
{
    const int startMonth = settings.value(QStringLiteral("签月1"));
    const int endMonth = settings.value(QStringLiteral("签月2"));
    if (startMonth < 1 || startMonth > 12 || endMonth < 1 || endMonth > 12)
        return std::nullopt;
    // The fields hold no year. Attendance is counted for the month just
    // ended or the one running, now and then prepared for the next one.
    const QDate latestStart = today.addMonths(1);
    int year = latestStart.year();
    if (QDate(year, startMonth, 1) > latestStart)
        --year;
    // A period that ends in an earlier month runs into the next year.
    return PeriodMonths{QDate(year, startMonth, 1), QDate(endMonth < startMonth ? year + 1 : year, endMonth, 1)};
}

bool fillWeekendsOfPeriodMonths(AttendanceSettings &settings, UserFeedback &feedback, const QDate &today,
                                const OfficialHolidays *holidays)
{
    const std::optional<PeriodMonths> period = periodMonthsNear(settings, today);
    if (!period) {
        feedback.showMessage(QStringLiteral("设置错误"),
                             QStringLiteral("签到表统计时间段设置不正确：请检查修改！"), MessageIcon::Error);
        return false;
    }
    const QDate first = period->first;
    const QDate last = period->last;

    const QString months = first.month() == last.month() && first.year() == last.year()
                               ? monthName(first)
                               : monthName(first) + QStringLiteral("至") + monthName(last);
    if (!settings.text(weekendList()).trimmed().isEmpty() &&
        !feedback.askQuestion(
            QStringLiteral("注意"),
            QStringLiteral("周末列表中已有日期，是否替换为%1的全部周六、周日？").arg(months)))
        return false;
    // The month length of February is the field's; the list says which year.
    if (first.month() == 2)
        settings.setText(QStringLiteral("二月天数框"), QString::number(first.daysInMonth()));
    settings.setText(weekendList(), weekendListOfMonths(first, last, holidays));
    NoFeedback quiet;
    settings.updateMonthLength(quiet);
    return true;
}
