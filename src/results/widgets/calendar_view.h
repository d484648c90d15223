// The month calendar ("月历") beside the summary grid: persons down the side
// in summary order, the days of the period across, each cell the day's marks
// in the colour of its most serious mark, weekend and holiday columns shaded,
// the legend underneath. The names and the date header stay in place while
// the days scroll; Ctrl and the wheel zoom it as they zoom the grid. A click
// on a cell asks for that person's entries of that day.
#pragma once

#include "attendance_calendar.h"

#include <QAbstractTableModel>
#include <QPoint>
#include <QWidget>

class QLabel;
class QTableView;

// Everything a calendar shows.
struct CalendarContent
{
    QString title; // "2026年11月考勤月历"
    QList<PersonCalendar> persons;
    QStringList dates;
    QString holidayList;
    QString weekendList;
};

class CalendarModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CalendarModel(QObject *parent = nullptr);

    void setContent(const CalendarContent &content);
    const CalendarContent &content() const { return m_content; }
    void setFontPixelSize(int size);

    // The person of row `row` and the date of column `column` (0-based).
    const PersonCalendar *person(int row) const;
    QString date(int column) const;
    // Empty for a day without entries.
    CalendarDay day(int row, int column) const;
    // The shade of a date column: weekend, holiday or none (0xFFFFFF).
    unsigned shade(int column) const;
    // The widest marks text of any day (at least 1).
    int widestMarks() const { return m_widestMarks; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    CalendarContent m_content;
    QList<unsigned> m_shades;
    int m_widestMarks = 1;
    int m_fontPixelSize = 13;
};

class CalendarView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultZoom = 100;
    static constexpr int MinimumZoom = 10;
    static constexpr int MaximumZoom = 500;

    explicit CalendarView(QWidget *parent = nullptr);

    CalendarModel *model() const { return m_model; }
    QTableView *tableView() const { return m_table; }
    QWidget *legendBar() const { return m_legend; }

    void setContent(const CalendarContent &content);
    int zoom() const { return m_zoom; }
    void setZoom(int zoom);

Q_SIGNALS:
    void zoomChanged(int zoom);
    // A cell was clicked: its row (person, 0-based), its date and where the mouse was.
    void dayClicked(int row, const QString &date, const QPoint &globalPosition);
    void wheelTurned();
    void contextMenuRequested(const QPoint &globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLayout();
    // Up to the usual zoom the whole month fits the table's width, the marks
    // of a day wrapping into a second line where its column is too narrow
    // for them; zoomed in beyond it, the days keep their size and scroll.
    void fitDaysToWidth();

    CalendarModel *m_model;
    QTableView *m_table;
    QWidget *m_legend;
    QLabel *m_title;
    QPoint m_lastClick;
    int m_zoom = DefaultZoom;
    int m_fontPixels = 0;
    int m_markWidth = 0;
    int m_fullColumnWidth = 0; // a day with the most marks on one line
};
