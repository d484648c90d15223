// The month's exceptions on the main window: builds the "异常" view's list
// from the table the grid shows (as the calendar does) when the view is shown
// or the table changes, shows a clicked exception's entry with its photos in
// the details pop-up, and gives the grid's 迟到 and 早退 cells the minutes
// behind them as a tooltip. Settling exceptions and editing the approvals
// table change the month's approvals in the data folder and run the sheet
// again, so the settled ones disappear and the grid and calendar follow.
#pragma once

#include "exceptions_view.h"
#include "month_exceptions.h"

#include <QObject>

class ShownResults;

class ExceptionCommands : public QObject
{
    Q_OBJECT

public:
    ExceptionCommands(ShownResults &shown, ExceptionsView &view);

    // The rules the minutes are measured by: the window's settings and the
    // named-person list of the run shown.
    ExceptionRules currentRules() const;
    // Rebuilds the view's list and the grid's minutes now.
    void refresh();
    // Rebuilds them once control is back in the event loop: the list only
    // while the view is the one chosen (otherwise when it is shown next),
    // the minutes always.
    void scheduleRefresh();
    // The late and early minutes of summary row `row` (3 onwards); zeros
    // for a row without a person.
    LatenessMinutes minutesOfRow(int row) const;

    // The approvals of the table shown: what its run (or statistics file)
    // made of them. Empty when it has none.
    ApprovalOutcome currentApprovals() const;
    // Whether the table shown is a finished run of a sheet, whose month's
    // approvals can be changed and run again.
    bool canSettle() const;
    // Registers one approval of `kind` (a leave kind, "出差" or "补卡") per
    // exception, as the view's buttons do, and runs the sheet again.
    void settle(const QList<MonthException> &exceptions, const QString &kind);
    // Keeps `list` as the month's approvals and runs the sheet again.
    void replaceApprovals(const ApprovalList &list);

private:
    void showException(const MonthException &exception, const QPoint &globalPosition);
    QString cellToolTip(int row, int column) const;
    void writeTemplate();
    // The month label of the run shown, empty when it cannot settle.
    QString settleMonth() const;

    ShownResults &m_shown;
    ExceptionsView &m_view;
    QList<LatenessMinutes> m_minutes; // per person of the table shown
    bool m_refreshQueued = false;
};
