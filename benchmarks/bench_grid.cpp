// Times the summary grid with a large result: showing a table of many
// persons, scrolling through it, zooming it with Ctrl and the wheel, and
// printing it.
//
//   bench_grid [PERSONS] [PDF]
//
// Run it under a display (Xvfb) or with QT_QPA_PLATFORM=offscreen. PERSONS
// defaults to the most one run holds; PDF, when given, receives the printout.
// Times are the CPU time of the thread (which lays out and paints), so that
// other load on the machine does not count; the median step is printed too.

#include "summary_grid.h"
#include "summary_printer.h"
#include "summary_table.h"
#include "summary_table_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

SummaryTable largeTable(int persons)
{
    static const char *const departments[] = {"生产一部", "生产二部", "质检部", "仓储部", "销售部"};
    SummaryTable table;
    for (int p = 0; p < persons; ++p) {
        const int row = SummaryTable::FirstPersonRow + p;
        table.setText(row, 1, QStringLiteral("员工%1").arg(p + 1));
        table.setText(row, 2, QString::fromUtf8(departments[p % 5]));
        for (int c = 3; c <= 14; ++c)
            table.setText(row, c, QString::number((p * 7 + c) % 23));
        table.setText(row, 15,
                      QStringLiteral("%1:%2:00").arg(150 + p % 40).arg(p % 60, 2, 10, QLatin1Char('0')));
        table.setText(row, 16, QStringLiteral("%1:00:00").arg(p % 90));
        if (p % 3 == 0)
            table.setText(row, 17,
                          QStringLiteral("2026-11-05-08:41:12：外出拜访客户,2026-11-12-18:02:40：设备检修,"));
    }
    table.setLastPersonRow(SummaryTable::FirstPersonRow + persons - 1);
    table.setFramedRows(persons);
    return table;
}

// CPU time of this thread, in milliseconds.
double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

class StepTimer
{
public:
    void start() { m_start = cpuMilliseconds(); }
    double stop()
    {
        const double ms = cpuMilliseconds() - m_start;
        m_steps.push_back(ms);
        return ms;
    }
    double worst() const { return m_steps.empty() ? 0.0 : *std::max_element(m_steps.begin(), m_steps.end()); }
    double median() const
    {
        if (m_steps.empty())
            return 0.0;
        std::vector<double> sorted = m_steps;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
    std::size_t count() const { return m_steps.size(); }

private:
    double m_start = 0;
    std::vector<double> m_steps;
};

// Lets the grid lay out and paint what changed.
void settle(QWidget &widget)
{
    QCoreApplication::processEvents();
    widget.repaint();
    QCoreApplication::processEvents();
}

void verdict(const char *what, bool pass)
{
    std::printf("%s %s\n", pass ? "PASS" : "MISS", what);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int persons = argc > 1 ? std::clamp(atoi(argv[1]), 0, int(SummaryTable::MaxPersons))
                                 : int(SummaryTable::MaxPersons);
    SummaryTable table = largeTable(persons);

    SummaryGrid grid;
    grid.resize(1600, 900);
    grid.show();
    settle(grid);

    StepTimer show;
    show.start();
    grid.model()->setTable(&table);
    settle(grid);
    const double showMs = show.stop();

    // Page by page from the top to the bottom, each step painted.
    QScrollBar *bar = grid.bodyView()->verticalScrollBar();
    StepTimer scroll;
    for (int value = bar->minimum(); value <= bar->maximum(); value += std::max(1, bar->pageStep())) {
        scroll.start();
        bar->setValue(value);
        settle(grid);
        scroll.stop();
    }

    // Ctrl and the wheel over the rows, in and out again, each notch painted.
    QWidget *viewport = grid.bodyView()->viewport();
    const QPointF at(200, 200);
    StepTimer zoom;
    for (int notch = 0; notch < 20; ++notch) {
        const int delta = notch < 10 ? 120 : -120;
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        zoom.start();
        QCoreApplication::sendEvent(viewport, &wheel);
        settle(grid);
        zoom.stop();
    }

    // The printout, every page.
    QTemporaryDir dir;
    const QString pdfPath =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("grid.pdf"));
    QPdfWriter pdf(pdfPath);
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(8, 8, 8, 8), QPageLayout::Millimeter);
    QElapsedTimer timer;
    timer.start();
    const int pages = SummaryPrinter::paint(table, pdf);
    const double printMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("persons           %d\n", persons);
    std::printf("rows in the model %d\n", grid.model()->rowCount());
    std::printf("show table        %.1f ms\n", showMs);
    std::printf("scroll            %zu pages, median %.1f ms, worst %.1f ms\n", scroll.count(),
                scroll.median(), scroll.worst());
    std::printf("zoom              %zu notches, median %.1f ms, worst %.1f ms (zoom back at %d)\n",
                zoom.count(), zoom.median(), zoom.worst(), grid.zoom());
    std::printf("print             %d pages, %.1f s (wall clock)\n", pages, printMs / 1000);
    verdict("table shown within 200 ms", showMs <= 200);
    verdict("every scroll step within 50 ms", scroll.worst() <= 50);
    verdict("every zoom notch within 50 ms", zoom.worst() <= 50);
    return 0;
}
