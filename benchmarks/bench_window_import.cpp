// Times the import of a check-in sheet through the real main window
// (offscreen: progress bar, caption, event handling and the grid filled with
// the results) against the statistics run alone in the same process, with the
// same settings.
//
//   bench_window_import SHEET... [--set FIELD=TEXT]...
//
// Several sheets are one month in parts, imported together (as several files
// chosen in the dialog or dropped at once) and run together.
//
// The statistics period and the weekend list are those of the month of the
// sheet's first row (whole month, Saturdays and Sundays) unless --set gives
// them; --set changes any other settings field as the command-line tool does.
// Prints "window import: A s, engine: B s, ratio A/B", each the best of
// three, and below it the same for the processor time of the whole process
// (every thread), which a busy machine disturbs less.

#include "attendance_settings.h"
#include "check_in_sheet.h"
#include "main_window.h"
#include "memory_policy.h"
#include "quiet_feedback.h"
#include "shell_integration.h"
#include "statistics_run.h"
#include "user_feedback.h"
#include "window_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <optional>

namespace {

// The window's message boxes, without the boxes.
class RecordedMessages : public UserFeedback
{
public:
    void showMessage(const QString &title, const QString &text, MessageIcon) override
    {
        messages.append(title + QStringLiteral(": ") + text);
    }
    bool askQuestion(const QString &, const QString &) override { return true; }
    QStringList messages;
};

class NoDialogs : public WindowDialogs
{
public:
    QString chooseImportFile(QWidget *, const QString &) override { return {}; }
    QString chooseFolder(QWidget *, const QString &) override { return {}; }
    QString chooseWorkbookFile(QWidget *) override { return {}; }
    QStringList chooseDepartments(QWidget *, const QStringList &) override { return {}; }
    bool setUpPrinter(QWidget *, QPrinter &) override { return false; }
    void preview(QWidget *, QPrinter &, const std::function<void(QPrinter *)> &) override {}
};

class NoShell : public ShellIntegration
{
public:
    bool registerProgram(const ShellRegistration &) override { return true; }
    bool removeContextEntry(const ShellRegistration &) override { return true; }
    bool createDesktopShortcut(const DesktopShortcut &) override { return true; }
    bool openPath(const QString &) override { return true; }
};

// The date of the sheet's first data row.
std::optional<QDate> firstRowDate(const QString &path)
{
    CheckInSheet sheet;
    CheckInRow row;
    if (!sheet.open(path) || !sheet.checkHeader() || !sheet.nextRow(row))
        return std::nullopt;
    const QDate date = QDate::fromString(row.date.left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The whole month of `date` as the period, its Saturdays and Sundays as the
// weekend list (two dates a line, as the settings page writes them).
void useMonthOf(const QDate &date, AttendanceSettings &settings, UserFeedback &feedback)
{
    const QString month = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    QString weekends;
    int listed = 0;
    for (int day = 1; day <= date.daysInMonth(); ++day) {
        const QDate d(date.year(), date.month(), day);
        if (d.dayOfWeek() < 6)
            continue;
        if (listed > 0 && listed % 2 == 0)
            weekends += QStringLiteral("\r\n");
        weekends += month + QLatin1Char('-') + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')) +
                    QLatin1Char(',');
        ++listed;
    }
    const QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("二月天数框"), QString::number(QDate(date.year(), 2, 1).daysInMonth())},
        {QStringLiteral("签月1"), month},
        {QStringLiteral("签日1"), QStringLiteral("01")},
        {QStringLiteral("签月2"), month},
        {QStringLiteral("签日2"), QString::number(date.daysInMonth())},
    };
    settings.setText(QStringLiteral("周末编辑框"), weekends);
    for (const auto &[field, text] : fields) {
        settings.setText(field, text);
        settings.normalise(field, feedback);
    }
    settings.updateMonthLength(feedback);
}

// --set FIELD=TEXT, as if typed into the field and left.
bool applyAssignments(const QStringList &assignments, AttendanceSettings &settings, UserFeedback &feedback)
{
    for (const QString &assignment : assignments) {
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        const QString field = assignment.left(eq);
        if (eq <= 0 || !settings.hasField(field)) {
            std::fprintf(stderr, "unknown settings field in --set %s\n", qUtf8Printable(assignment));
            return false;
        }
        settings.setText(field, assignment.mid(eq + 1));
        settings.normalise(field, feedback);
        if (field == QStringLiteral("周末编辑框"))
            settings.updateMonthLength(feedback);
    }
    return true;
}

double secondsOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double processorSecondsSince(std::clock_t start)
{
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

void keepBest(int round, double seconds, double &best)
{
    if (round == 0 || seconds < best)
        best = seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program itself starts.
    MemoryPolicy::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    QStringList assignments;
    QStringList paths;
    bool usable = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--set") && i + 1 < args.size())
            assignments.append(args[++i]);
        else if (args[i].startsWith(QStringLiteral("--set=")))
            assignments.append(args[i].mid(6));
        else if (!args[i].startsWith(QStringLiteral("--")))
            paths.append(args[i]);
        else
            usable = false;
    }
    if (!usable || paths.isEmpty()) {
        std::fprintf(stderr, "usage: bench_window_import SHEET... [--set FIELD=TEXT]...\n");
        return 2;
    }
    const std::optional<QDate> month = firstRowDate(paths.constFirst());
    if (!month) {
        std::fprintf(stderr, "cannot read a dated first row from %s\n", qUtf8Printable(paths.constFirst()));
        return 1;
    }

    QTemporaryDir windowData;
    QTemporaryDir engineData;
    RecordedMessages messages;
    NoDialogs dialogs;
    NoShell shell;
    MainWindow window(WindowServices{messages, dialogs, shell, windowData.path(), {}, -1, [] {}});
    window.show();
    window.initialise();
    AttendanceSettings &settings = window.settings();
    useMonthOf(*month, settings, messages);
    if (!applyAssignments(assignments, settings, messages))
        return 2;
    // Leave the settings page for the grid, as the clerk does before importing.
    if (auto *button = window.findChild<QAbstractButton *>(QStringLiteral("设置按钮")))
        button->click();
    QCoreApplication::processEvents();

    QuietFeedback quiet;
    double windowBest = 0;
    double engineBest = 0;
    double windowProcessorBest = 0;
    double engineProcessorBest = 0;
    for (int round = 0; round < 3; ++round) {
        messages.messages.clear();
        QElapsedTimer timer;
        timer.start();
        std::clock_t processorStart = std::clock();
        window.importFiles(paths);
        // What the import left to draw (the grid with the results) is part of it.
        QCoreApplication::processEvents();
        keepBest(round, secondsOf(timer), windowBest);
        keepBest(round, processorSecondsSince(processorStart), windowProcessorBest);
        if (!messages.messages.contains(QStringLiteral("成功: 签到数据导入成功！"))) {
            std::fprintf(stderr, "window import failed: %s\n",
                         qUtf8Printable(messages.messages.join(QLatin1Char('\n'))));
            return 1;
        }

        StatisticsRun run(settings, quiet, engineData.path());
        timer.restart();
        processorStart = std::clock();
        const bool ok = run.run(paths);
        keepBest(round, secondsOf(timer), engineBest);
        keepBest(round, processorSecondsSince(processorStart), engineProcessorBest);
        if (!ok) {
            std::fprintf(stderr, "engine run failed: %s\n",
                         qUtf8Printable(quiet.messages.join(QLatin1Char('\n'))));
            return 1;
        }
    }

    std::printf("window import: %.3f s, engine: %.3f s, ratio %.2f\n", windowBest, engineBest,
                engineBest > 0 ? windowBest / engineBest : 0.0);
    std::printf("processor time: window import %.3f s, engine %.3f s, ratio %.2f\n", windowProcessorBest,
                engineProcessorBest, engineProcessorBest > 0 ? windowProcessorBest / engineProcessorBest : 0.0);
    return 0;
}
