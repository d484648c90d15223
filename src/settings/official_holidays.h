// The public holidays and make-up workdays the holiday fill works from: a
// table built into the program (converted from a maintained dataset by
// tools/convert_holidays.py) and, for the years that table does not know, an
// iCalendar file (.ics) the clerk imported into the data folder.
#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

class UserFeedback;

enum class OfficialDayKind {
    Statutory,     // a statutory holiday: work on it is holiday work
    RestDay,       // another day off of a holiday block: work on it is weekend work
    MakeUpWorkday, // a Saturday or Sunday worked in exchange for a day off
};

class OfficialHolidays
{
public:
    struct Day
    {
        OfficialDayKind kind = OfficialDayKind::Statutory;
        QString block;          // "春节"; the event's summary for a calendar file
        int statutoryDays = 0;  // of the block, as the table states it; 0 for a calendar file
    };

    // The table built into the program.
    static const OfficialHolidays &builtIn();
    // The table's text (the lines of the resource file); an unreadable line
    // is left out.
    static OfficialHolidays fromTable(const QString &text);
    // The days of an iCalendar file. An event whose summary contains "班"
    // (上班, 补班, "(班)") makes its days make-up workdays; every other
    // event's days are days off: its Mondays to Fridays statutory holidays,
    // its Saturdays and Sundays rest days. All-day events end the day before
    // their DTEND. Nothing when the text holds no event with a date.
    static std::optional<OfficialHolidays> fromICalendar(const QByteArray &text);

    // The imported file in the data folder.
    static QString importedFileName() { return QStringLiteral("holidays.ics"); }
    // The built-in table, with the imported calendar of `dataFolder` for the
    // years the table does not know.
    static OfficialHolidays forDataFolder(const QString &dataFolder);
    // Checks the file at `path` and keeps a copy in `dataFolder` (replacing
    // an earlier one). Reports the outcome through `feedback`; false when the
    // file is no calendar or could not be kept.
    static bool importICalendar(const QString &path, const QString &dataFolder, UserFeedback &feedback);

    bool knowsYear(int year) const { return m_years.contains(year); }
    QList<int> years() const;
    const QMap<QDate, Day> &days() const { return m_days; }
    std::optional<OfficialDayKind> kind(const QDate &date) const;

    // Takes over the years of `other` that this one does not know.
    void addYearsOf(const OfficialHolidays &other);

private:
    QSet<int> m_years;
    QMap<QDate, Day> m_days;
};
