/*
 * Keeps a date-keyed table of statutory holidays, days off in lieu and make-up workdays, together
 * with the set of years it covers. The built-in table is parsed once from a text resource. An
 * iCalendar file the clerk imports is parsed with libical, and its original bytes are saved into
 * the data folder. forDataFolder parses that file again and merges it into a copy of the built-in
 * table, but only for years the built-in table lacks.
 */
#include "official_holidays.h"

#include "file_io.h"
#include "user_feedback.h"

#include <QDir>
#include <QFile>

#include <libical/ical.h>

#include <algorithm>
#include <memory>

namespace {

// A null libical time gives an invalid date, which callers treat as no date; the time of day is
// dropped.
QDate dateOf(const icaltimetype &time)
{
    if (icaltime_is_null_time(time))
        return QDate();
    return QDate(time.year, time.month, time.day);
}

bool marksWorkday(const QString &summary)
{
    // "上班", "补班" and the "(班)" of holiday subscriptions all carry it.
    return summary.contains(QStringLiteral("班"));
}

} // namespace

const OfficialHolidays &OfficialHolidays::builtIn()
{
    // Built on first call and kept for the program's life. A resource that cannot be opened gives
    // an empty table that knows no year.
    static const OfficialHolidays table = [] {
        Q_INIT_RESOURCE(settings_resources);
        QFile file(QStringLiteral(":/settings/official_holidays.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return OfficialHolidays();
        return fromTable(QString::fromUtf8(file.readAll()));
    }();
    return table;
}

OfficialHolidays OfficialHolidays::fromTable(const QString &text)
{
    OfficialHolidays table;
    // Each line is either "years Y1 Y2 …" or "date kind block statutoryDays". simplified() lets
    // any run of whitespace separate the parts and drops a trailing carriage return.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        if (parts.value(0) == QStringLiteral("years")) {
            for (qsizetype i = 1; i < parts.size(); ++i) {
                // Only positive numbers count; a part that is not a number converts to 0 and is
                // skipped.
                if (const int year = parts.at(i).toInt(); year > 0)
                    table.m_years.insert(year);
            }
            continue;
        }
        // Lines with another number of parts, and kinds other than H, R and W, are skipped without
        // notice.
        if (parts.size() != 4)
            continue;
        const QDate date = QDate::fromString(parts.at(0), Qt::ISODate);
        Day day;
        if (parts.at(1) == QStringLiteral("H"))
            day.kind = OfficialDayKind::Statutory;
        else if (parts.at(1) == QStringLiteral("R"))
            day.kind = OfficialDayKind::RestDay;
        else if (parts.at(1) == QStringLiteral("W"))
            day.kind = OfficialDayKind::MakeUpWorkday;
        else
            continue;
        day.block = parts.at(2);
        // A count that is not a number is stored as 0.
        day.statutoryDays = parts.at(3).toInt();
        // An unreadable date drops the line, and a date listed twice keeps its last line. Days add
        // no years: only a years line makes a year known.
        if (date.isValid())
            table.m_days.insert(date, day);
    }
    return table;
}

std::optional<OfficialHolidays> OfficialHolidays::fromICalendar(const QByteArray &text)
{
    // libical wants a terminated string; a stray NUL would end it early, which
    // only drops what follows.
    const QByteArray terminated = text + '\0';
    const std::unique_ptr<icalcomponent, void (*)(icalcomponent *)> root(
        icalparser_parse_string(terminated.constData()), icalcomponent_free);
    // Text that libical cannot parse at all gives no calendar.
    if (!root)
        return std::nullopt;

    OfficialHolidays calendar;
    const auto addEvent = [&calendar](icalcomponent *event) {
        const icaltimetype start = icalcomponent_get_dtstart(event);
        const QDate first = dateOf(start);
        // An event without a start date adds nothing.
        if (!first.isValid())
            return;
        QDate last = first;
        const icaltimetype end = icalcomponent_get_dtend(event);
        if (const QDate endDate = dateOf(end); endDate.isValid()) {
            // All-day events and events ending at midnight end the day before.
            const bool exclusive = end.is_date || (end.hour == 0 && end.minute == 0 && end.second == 0);
            // For example, an all-day event starting 2025-10-01 with DTEND 2025-10-09 covers the
            // 1st to the 8th.
            last = exclusive ? endDate.addDays(-1) : endDate;
        }
        // An end before the start shrinks the event to its first day.
        if (last < first)
            last = first;
        // A holiday block lasts days, not months: a longer event is no holiday.
        if (first.daysTo(last) > 60)
            return;
        const QString summary = QString::fromUtf8(icalcomponent_get_summary(event));
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            Day day;
            day.block = summary;
            // A summary with 班 makes every day of the event a make-up workday. Otherwise Saturdays
            // and Sundays become days off in lieu and weekdays statutory holidays.
            if (marksWorkday(summary))
                day.kind = OfficialDayKind::MakeUpWorkday;
            else
                day.kind = d.dayOfWeek() >= Qt::Saturday ? OfficialDayKind::RestDay : OfficialDayKind::Statutory;
            // A make-up workday wins over a day off named on the same date.
            if (const auto known = calendar.m_days.constFind(d);
                known != calendar.m_days.cend() && known->kind == OfficialDayKind::MakeUpWorkday)
                continue;
            // Otherwise a later event replaces the date. A year becomes known only through a day
            // that is actually stored.
            calendar.m_days.insert(d, day);
            calendar.m_years.insert(d.year());
        }
    };

    icalcomponent *top = root.get();
    // A root that is itself an event is read as that event alone.
    if (icalcomponent_isa(top) == ICAL_VEVENT_COMPONENT) {
        addEvent(top);
    } else {
        // The events stand in a VCALENDAR, which a file may wrap once more.
        for (icalcomponent *c = icalcomponent_get_first_component(top, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(top, ICAL_ANY_COMPONENT)) {
            if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT) {
                addEvent(c);
                continue;
            }
            // Children that are not events are searched one level deeper; events nested further
            // down are not reached.
            for (icalcomponent *e = icalcomponent_get_first_component(c, ICAL_VEVENT_COMPONENT); e;
                 e = icalcomponent_get_next_component(c, ICAL_VEVENT_COMPONENT))
                addEvent(e);
        }
    }
    // A calendar with no usable day counts as unreadable, so importing it fails.
    if (calendar.m_days.isEmpty())
        return std::nullopt;
    return calendar;
}

OfficialHolidays OfficialHolidays::forDataFolder(const QString &dataFolder)
{
    // Starts from a copy of the built-in table. An imported file that is missing, unreadable or
    // not a calendar is passed over silently, leaving only the built-in years.
    OfficialHolidays holidays = builtIn();
    const QString path = QDir(dataFolder).filePath(importedFileName());
    if (QFile::exists(path)) {
        if (const std::optional<QByteArray> bytes = FileIo::readAll(path)) {
            if (const std::optional<OfficialHolidays> imported = fromICalendar(*bytes))
                holidays.addYearsOf(*imported);
        }
    }
    return holidays;
}

bool OfficialHolidays::importICalendar(const QString &path, const QString &dataFolder, UserFeedback &feedback)
{
    const std::optional<QByteArray> bytes = FileIo::readAll(path);
    const std::optional<OfficialHolidays> calendar = bytes ? fromICalendar(*bytes) : std::nullopt;
    if (!calendar) {
        feedback.showMessage(QStringLiteral("错误"),
                             QStringLiteral("节假日文件无法读取：请选择iCalendar（.ics）格式的节假日文件！"),
                             MessageIcon::Error);
        return false;
    }
    // The raw file bytes are saved, not the parsed table, so forDataFolder parses them again at
    // every load.
    if (!QDir().mkpath(dataFolder)
        || !FileIo::writeAtomically(QDir(dataFolder).filePath(importedFileName()), *bytes)) {
        feedback.showMessage(QStringLiteral("失败"), QStringLiteral("节假日文件保存失败：请重试！"),
                             MessageIcon::Error);
        return false;
    }
    QStringList years;
    // The years come back sorted, so the message lists them in ascending order.
    for (int year : calendar->years())
        years.append(QString::number(year));
    feedback.showMessage(QStringLiteral("成功"),
                         QStringLiteral("节假日文件导入成功：%1年。内置节假日表没有的年份将按此文件填入。")
                             .arg(years.join(QStringLiteral("、"))),
                         MessageIcon::Information);
    return true;
}

QList<int> OfficialHolidays::years() const
{
    // The years are kept in a set, so they are sorted here.
    QList<int> years(m_years.cbegin(), m_years.cend());
    std::sort(years.begin(), years.end());
    return years;
}

std::optional<OfficialDayKind> OfficialHolidays::kind(const QDate &date) const
{
    const auto it = m_days.constFind(date);
    // A date the table does not list has no kind; whether its year is covered is a separate
    // question.
    if (it == m_days.cend())
        return std::nullopt;
    return it->kind;
}

void OfficialHolidays::addYearsOf(const OfficialHolidays &other)
{
    for (auto it = other.m_days.cbegin(); it != other.m_days.cend(); ++it) {
        // A year this table already knows keeps its own days whole, and the other table fills in
        // only the other years. The years are merged after the loop, so this check sees only this
        // table's own years.
        if (!m_years.contains(it.key().year()))
            m_days.insert(it.key(), it.value());
    }
    m_years.unite(other.m_years);
}
