// The calendar workbook ("考勤日历") written beside the pay workbook: one
// sheet per exported department with the persons down the side, the days of
// the period across, each day's marks in the colour of the calendar view,
// weekend and holiday columns shaded, the name column and the header frozen
// and the legend under the persons; after the days the minutes each person
// was late and left early over the month. Also the calendar of a finished run, which
// adds the work-date lists of the run's record files to the detail texts.
#pragma once

#include "attendance_calendar.h"
#include "month_exceptions.h"

#include <QList>
#include <QString>
#include <QStringList>

class AttendanceSettings;
class RecordFiles;
class RemarkTexts;
class SummaryTable;
class UserFeedback;

namespace CalendarWorkbook {

// The workbook's file name: month label + "考勤日历.xlsx".
QString fileName(const QString &monthLabel);

// The calendars of a run's persons, in summary order.
QList<PersonCalendar> calendarOfRun(const SummaryTable &summary, const RemarkTexts &remarks,
                                    const RecordFiles &records);

// The statistics period of the settings and their holiday and weekend lists.
CalendarPeriod periodOf(const AttendanceSettings &settings);
// The same with the dates the run fixed, when `records` has them.
CalendarPeriod periodOf(const AttendanceSettings &settings, const RecordFiles &records);

struct Content
{
    QString monthLabel;
    QList<PersonCalendar> persons;
    QStringList dates; // the columns, AttendanceCalendar::columnDates()
    QString holidayList;
    QString weekendList;
    // The minutes late and early of each person, in the order of `persons`,
    // shown in two columns after the days; none when empty.
    QList<LatenessMinutes> minutes;
};

// Writes the sheets of `departments` (in that order; a department's persons
// in the order of `content.persons`) to `path`, through a side file renamed
// over it. false with the message shown when it cannot be written.
bool write(const QString &path, const Content &content, const QStringList &departments,
           UserFeedback &feedback);

} // namespace CalendarWorkbook
