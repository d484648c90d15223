// The month calendar's side of the main window: builds the calendar of the
// table the grid shows (a run's, with its work-date lists, or a reopened
// statistics file's) when the calendar is shown or the table changes, and
// shows a clicked day's entries in the details pop-up.
#pragma once

#include "calendar_view.h"

#include <QObject>

class ShownResults;

class CalendarCommands : public QObject
{
    Q_OBJECT

public:
    CalendarCommands(ShownResults &shown, CalendarView &view);

    // The calendar of the table the grid shows now.
    static CalendarContent contentOf(const ShownResults &shown);
    CalendarContent currentContent() const { return contentOf(m_shown); }
    // The persons of that table with the entries of detail lists `lists`
    // (1 to 12) only and no work dates: what a use of a few kinds needs (the
    // grid's late and early minutes), for a small part of the whole
    // calendar's cost.
    static QList<PersonCalendar> personsOf(const ShownResults &shown, const QList<int> &lists);
    // Rebuilds the view's content now.
    void refresh();
    // Rebuilds it once control is back in the event loop (the table may be
    // changing hands), and only while the calendar is on screen; otherwise
    // when it is shown next.
    void scheduleRefresh();
    void showDay(int row, const QString &date, const QPoint &globalPosition);

private:
    ShownResults &m_shown;
    CalendarView &m_view;
    bool m_stale = true;
    bool m_refreshQueued = false;
};
