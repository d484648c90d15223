#include "command.h"
#include "export_run.h"
#include "gbk_text.h"
#include "record_files.h"
#include "run_setup.h"
#include "statistics_run.h"
#include "user_feedback.h"

#include <QDir>

namespace {

// The export of a completed run into `destination`, of the departments
// `wanted` names: the paths written, one a line, and the exit code.
int exportRun(StatisticsRun &run, const RunSetup &setup, ConsoleFeedback &feedback,
              const QString &destination, const QString &wanted)
{
    // Names are checked against the run's department list before
    // anything is written.
    const QStringList departments =
        ExportRules::splitDepartmentList(Gbk::readFile(run.records().departmentListPath()));
    const QStringList names =
        wanted == QLatin1String("all") ? departments : wanted.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList unknown;
    for (const QString &n : names) {
        if (!departments.contains(n))
            unknown.append(n);
    }
    if (!unknown.isEmpty()) {
        printErr(QStringLiteral("export: no department named %1 in this run (departments: %2)\n")
                     .arg(unknown.join(QStringLiteral(", ")), departments.join(QStringLiteral(", "))));
        return ExitUsage;
    }
    // Ticked lines are taken in list order, as in the selection window.
    const auto choose = [&](const QStringList &list) {
        QStringList chosen;
        for (const QString &d : list) {
            if (names.contains(d))
                chosen.append(d);
        }
        return chosen;
    };
    ExportRun exporter(setup.settings, run.records(), run.summary(), run.remarks(), feedback);
    exporter.setApprovals(run.approvalOutcome());
    exporter.setNamedPersons(setup.namedPersons);
    const bool ok = exporter.run(QDir(destination).absolutePath(), choose);
    if (!ok)
        return ExitFailure;
    printOut(exporter.workbookPath() + QLatin1Char('\n') + exporter.statisticsFilePath() + QLatin1Char('\n'));
    if (!exporter.calendarWorkbookPath().isEmpty())
        printOut(exporter.calendarWorkbookPath() + QLatin1Char('\n'));
    return run.rowsLeftUncounted() ? ExitFailure : ExitSuccess;
}

// A statistics run followed by the export, as the desktop program does it
// with its two dialogs answered by options: the destination folder and the
// departments.
class ExportCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("export"); }
    QString description() const override
    {
        return QStringLiteral("Run a check-in sheet and export the pay workbook and statistics file.");
    }

protected:
    void configure(QCommandLineParser &parser) override
    {
        addSheetArguments(parser);
        parser.addOptions({
            {QStringLiteral("to"), QStringLiteral("Destination folder; the export folder is made inside it."),
             QStringLiteral("DIR")},
            {QStringLiteral("departments"),
             QStringLiteral("Departments to export: all (default) or names separated by commas."),
             QStringLiteral("all|NAME,NAME..."), QStringLiteral("all")},
        });
        addRunOptions(parser);
    }

    int execute(const QCommandLineParser &parser) override
    {
        if (!hasSheets(parser, name()))
            return ExitUsage;
        const QString destination = parser.value(QStringLiteral("to"));
        if (destination.isEmpty()) {
            printErr(QStringLiteral("export: --to DIR is required\n"));
            return ExitUsage;
        }
        const QString wanted = parser.value(QStringLiteral("departments"));
        if (wanted.trimmed().isEmpty()) {
            printErr(QStringLiteral("export: --departments needs all or at least one name\n"));
            return ExitUsage;
        }

        const auto report = [&](StatisticsRun &run, const RunSetup &setup, ConsoleFeedback &feedback) {
            return exportRun(run, setup, feedback, destination, wanted);
        };
        return runAndReport(parser, name(), report);
    }
};

} // namespace

std::unique_ptr<Command> makeExportCommand()
{
    return std::make_unique<ExportCommand>();
}
