/*
 * Fills the holiday and weekend lists of a statistics period from an OfficialHolidays table.
 * fillOfficialHolidaysOfPeriod places the period's months in years through periodMonthsNear,
 * clamps its days, checks that every year is known and asks before replacing a holiday list.
 * applyOfficialHolidays then rewrites the holiday list with the statutory days inside the period.
 * It edits the weekend list through adjustedWeekendList, adding the days off in lieu and removing
 * the make-up workdays of the period's whole months. It ends by recomputing the month length with
 * feedback that shows nothing.
 */
#include "holiday_fill.h"

#include "attendance_settings.h"
#include "holiday_lists.h"
#include "official_holidays.h"
#include "user_feedback.h"

#include <QMap>
#include <QRegularExpression>

#include <optional>

namespace {

// Feedback that shows nothing and answers every question with no; used where a failure message
// from updateMonthLength must not reach the clerk.
class NoFeedback : public UserFeedback
{
public:
    void showMessage(const QString &, const QString &, MessageIcon) override {}
    bool askQuestion(const QString &, const QString &) override { return false; }
};

// Formats a date the way weekend list entries are written, so the add and remove sets compare
// equal to the list's own text.
QString monthDay(const QDate &date)
{
    return date.toString(QStringLiteral("MM-dd"));
}

// The weekend list with `add` put in and `remove` taken out. Entries of the
// period's months are ordered by date; others keep their place after them.
QString adjustedWeekendList(const QString &list, const QDate &firstMonth, const QDate &lastMonth,
                            const QSet<QString> &add, const QSet<QString> &remove)
{
    // The year of each month of the period, so entries sort across a year end.
    QMap<int, int> yearOfMonth;
    // Maps each month number of the period to its year: December 2024 to January 2025 gives {12:
    // 2024, 1: 2025}, so 01-05 sorts after 12-28. A month number can appear only once, so the loop
    // stops after twelve months.
    for (QDate m = firstMonth; m <= lastMonth && yearOfMonth.size() < 12; m = m.addMonths(1))
        yearOfMonth.insert(m.month(), m.year());
    QMap<QDate, QString> inPeriod;
    QStringList others;
    // An entry of a period month that makes a real date goes into a date-keyed map, which sorts
    // entries and merges duplicates. The rest (other months, or a day such as 02-30 that makes no
    // date) keep first-seen order without repeats.
    const auto place = [&](const QString &entry) {
        const int month = entry.left(2).toInt();
        const QDate date = yearOfMonth.contains(month)
                               ? QDate(yearOfMonth.value(month), month, entry.mid(3, 2).toInt())
                               : QDate();
        if (date.isValid())
            inPeriod.insert(date, entry);
        else if (!others.contains(entry))
            others.append(entry);
    };
    // Only MM-dd runs count as entries; the commas and line breaks between them are dropped and
    // written again below.
    static const QRegularExpression entryPattern(QStringLiteral("\\d\\d-\\d\\d"));
    for (auto it = entryPattern.globalMatch(list); it.hasNext();) {
        const QString entry = it.next().captured();
        // Removal compares the exact MM-dd text of each existing entry.
        if (!remove.contains(entry))
            place(entry);
    }
    // Additions are placed after removals, so an added date is in the list even if the remove set
    // holds it too.
    for (const QString &entry : add)
        place(entry);
    QStringList entries(inPeriod.cbegin(), inPeriod.cend());
    entries += others;
    QString out;
    // Same layout as the enter button: each entry ends with a comma, and a line break follows
    // every second entry.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        out += entries.at(i) + QLatin1Char(',');
        if ((i + 1) % 2 == 0)
            out += QStringLiteral("\r\n");
    }
    return out;
}

} // namespace

bool applyOfficialHolidays(AttendanceSettings &settings, const QDate &first, const QDate &last,
                           const OfficialHolidays &holidays, int *unknownYear)
{
    // All checks run before any field is written, so a false return leaves the settings untouched.
    if (!first.isValid() || !last.isValid() || last < first)
        return false;
    // Days off in lieu and make-up workdays are taken over the whole months; statutory days only
    // from first to last.
    const QDate firstMonth(first.year(), first.month(), 1);
    const QDate lastMonth(last.year(), last.month(), last.daysInMonth());
    for (int year = firstMonth.year(); year <= lastMonth.year(); ++year) {
        if (!holidays.knowsYear(year)) {
            if (unknownYear)
                *unknownYear = year;
            return false;
        }
    }

    QString holidayList;
    int entries = 0;
    QSet<QString> restDays;
    QSet<QString> workdays;
    // The walk relies on days() being ordered by date: it starts at the first day of the first
    // month and stops after the last day of the last month.
    for (auto it = holidays.days().lowerBound(firstMonth); it != holidays.days().cend() && it.key() <= lastMonth;
         ++it) {
        switch (it->kind) {
        case OfficialDayKind::Statutory:
            if (it.key() < first || it.key() > last)
                break;
            holidayList += it.key().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(',');
            // A line break after every third entry, as enterHoliday writes the list.
            if (++entries % 3 == 0)
                holidayList += QStringLiteral("\r\n");
            break;
        case OfficialDayKind::RestDay:
            restDays.insert(monthDay(it.key()));
            break;
        case OfficialDayKind::MakeUpWorkday:
            workdays.insert(monthDay(it.key()));
            break;
        }
    }
    // The holiday list is replaced outright, while the weekend list is only edited, so entries
    // outside the period's months stay.
    settings.setText(QStringLiteral("节假日编辑框"), holidayList);
    settings.setText(QStringLiteral("周末编辑框"),
                     adjustedWeekendList(settings.text(QStringLiteral("周末编辑框")), firstMonth, lastMonth,
                                         restDays, workdays));
    NoFeedback quiet;
    // The result is not checked; on failure the previous month length stays and no message
    // appears.
    settings.updateMonthLength(quiet);
    return true;
}

QString unknownHolidayYearTitle()
{
    return QStringLiteral("节假日");
}

QString unknownHolidayYearText(int year)
{
    return QStringLiteral("内置节假日表中没有%1年的节假日：请导入%1年的节假日日历文件（.ics）后再填入，"
                          "或手动输入节假日。")
        .arg(year);
}

bool fillOfficialHolidaysOfPeriod(AttendanceSettings &settings, UserFeedback &feedback, const QDate &today,
                                  const OfficialHolidays &holidays)
{
    const std::optional<PeriodMonths> months = periodMonthsNear(settings, today);
    if (!months) {
        feedback.showMessage(QStringLiteral("设置错误"),
                             QStringLiteral("签到表统计时间段设置不正确：请检查修改！"), MessageIcon::Error);
        return false;
    }
    // The days of the period; a day past its month's end stands for that end.
    const auto clamped = [](const QDate &month, int day) {
        // A day past its month's end becomes that end, and a day below 1 becomes the 1st: 签日2 = 31
        // with February 2025 gives 2025-02-28.
        return QDate(month.year(), month.month(), std::clamp(day, 1, month.daysInMonth()));
    };
    const QDate first = clamped(months->first, settings.value(QStringLiteral("签日1")));
    const QDate last = clamped(months->last, settings.value(QStringLiteral("签日2")));
    // Years are checked here as well, so the clerk sees the warning before being asked to replace
    // anything.
    for (int year = first.year(); year <= last.year(); ++year) {
        if (!holidays.knowsYear(year)) {
            feedback.showMessage(unknownHolidayYearTitle(), unknownHolidayYearText(year), MessageIcon::Warning);
            return false;
        }
    }
    // Asks only when the holiday list holds more than whitespace; a no leaves both lists
    // unchanged.
    if (!settings.text(QStringLiteral("节假日编辑框")).trimmed().isEmpty()
        && !feedback.askQuestion(QStringLiteral("注意"),
                                 QStringLiteral("节假日列表中已有日期，是否替换为%1至%2的法定节假日？")
                                     .arg(first.toString(QStringLiteral("yyyy-MM-dd")),
                                          last.toString(QStringLiteral("yyyy-MM-dd")))))
        return false;
    return applyOfficialHolidays(settings, first, last, holidays);
}
