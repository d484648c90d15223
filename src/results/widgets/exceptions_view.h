// The month's exceptions ("异常") beside the summary grid and the calendar:
// one row per open exception (absent half-day, missing check-in, late
// arrival or early leave with its minutes), filtered by department, kind and
// person. A clerk selects rows and settles them with one button (请假 of the
// kind chosen beside it, 出差 or 补卡); a click on a row asks for its entry
// with the check-in photos. Under the list, the month's approvals as an
// editable table (approvals_table.h).
#pragma once

#include "month_exception.h"

#include <QAbstractTableModel>
#include <QPoint>
#include <QWidget>

class ApprovalsTable;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class ExceptionsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Department, Name, Date, Weekday, Kind, Time, Minutes, Photos, What, ColumnCount };

    explicit ExceptionsModel(QObject *parent = nullptr);

    void setExceptions(const QList<MonthException> &exceptions);
    const QList<MonthException> &exceptions() const { return m_all; }
    // Shows only the exceptions of `department`, of `kind` ("旷工", ...) and
    // whose person's name contains `person`; an empty text does not filter.
    void setFilter(const QString &department, const QString &kind, const QString &person);

    // The exception shown in row `row`, nullptr outside the rows.
    const MonthException *exception(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void applyFilter();

    QList<MonthException> m_all;
    QList<int> m_shown; // indexes into m_all
    QString m_department;
    QString m_kind;
    QString m_person;
};

class ExceptionsView : public QWidget
{
    Q_OBJECT

public:
    explicit ExceptionsView(QWidget *parent = nullptr);

    ExceptionsModel *model() const { return m_model; }
    QTableView *tableView() const { return m_table; }
    ApprovalsTable *approvalsTable() const { return m_approvals; }

    // Replaces the list; the filters stay as chosen where they still apply.
    void setExceptions(const QList<MonthException> &exceptions);
    // The exceptions of the selected rows, in row order.
    QList<MonthException> selectedExceptions() const;
    // The leave kind chosen beside "请假".
    QString leaveKind() const;
    // Whether the settle buttons may act (an approval list to register into).
    void setSettlingEnabled(bool enabled);

    // The leave kinds a clerk registers, "事假" first.
    static const QStringList &leaveKinds();

Q_SIGNALS:
    // A settle button was pressed on the selected rows: `kind` is the leave
    // kind, "出差" or "补卡".
    void settleRequested(const QList<MonthException> &exceptions, const QString &kind);
    // A row was clicked: its exception and where the mouse was.
    void exceptionClicked(const MonthException &exception, const QPoint &globalPosition);
    void contextMenuRequested(const QPoint &globalPosition);

private:
    void updateFilter();
    void updateButtons();
    void updateCount();

    ExceptionsModel *m_model;
    QTableView *m_table;
    QComboBox *m_department;
    QComboBox *m_kind;
    QLineEdit *m_person;
    QComboBox *m_leaveKind;
    QPushButton *m_leave;
    QPushButton *m_trip;
    QPushButton *m_checkIn;
    QLabel *m_count;
    ApprovalsTable *m_approvals;
    bool m_settlingEnabled = true;
};
