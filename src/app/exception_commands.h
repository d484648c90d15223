// The month's exceptions on the main window: builds the "异常" view's list
// from the table the grid shows (as the calendar does) when the view is shown
// or the table changes, shows a clicked exception's entry with its photos in
// the details pop-up, and gives the grid's 迟到 and 早退 cells the minutes
// behind them as a tooltip.
#pragma once

#include "exceptions_view.h"

#include <QObject>

class CalendarCommands;
class MainWindow;
class ResultCommands;

class ExceptionCommands : public QObject
{
    Q_OBJECT

public:
    ExceptionCommands(MainWindow &window, ResultCommands &results, CalendarCommands &calendar,
                      ExceptionsView &view);

    // The rules the minutes are measured by: the window's settings and the
    // named-person list of the run shown.
    ExceptionRules currentRules() const;
    // Rebuilds the view's list and the grid's minutes now.
    void refresh();
    // Rebuilds them once control is back in the event loop.
    void scheduleRefresh();
    // The late and early minutes of summary row `row` (3 onwards); zeros
    // for a row without a person.
    LatenessMinutes minutesOfRow(int row) const;

private:
    void showException(const MonthException &exception, const QPoint &globalPosition);
    QString cellToolTip(int row, int column) const;

    MainWindow &m_window;
    ResultCommands &m_results;
    CalendarCommands &m_calendar;
    ExceptionsView &m_view;
    QList<LatenessMinutes> m_minutes; // per person of the table shown
    bool m_refreshQueued = false;
};
