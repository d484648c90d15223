#include "command.h"

#include "attendance_settings.h"
#include "data_folder.h"
#include "named_persons.h"
#include "run_report.h"
#include "scheme_store.h"
#include "statistics_run.h"
#include "user_feedback.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

// The statistics run as the import command of the desktop application does
// it, with the settings of a stored scheme, and the result printed.
class RunCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("run"); }
    QString description() const override
    {
        return QStringLiteral("Compute the attendance results of a check-in sheet.");
    }

protected:
    void configure(QCommandLineParser &parser) override
    {
        parser.addPositionalArgument(QStringLiteral("SHEET"), QStringLiteral("Check-in sheet (.xls or .xlsx)."));
        parser.addOptions({
            {QStringLiteral("data-dir"), QStringLiteral("Data folder (schemes, record files)."), QStringLiteral("DIR")},
            {QStringLiteral("scheme"), QStringLiteral("Use the stored scheme of this name."), QStringLiteral("NAME")},
            {QStringLiteral("set"), QStringLiteral("Set a settings field for this run, e.g. 迟范围=10 (repeatable)."),
             QStringLiteral("FIELD=TEXT")},
            {QStringLiteral("named"),
             QStringLiteral("Named-person list (first line the allowance in minutes, then one name per line)."),
             QStringLiteral("FILE")},
            {QStringLiteral("format"), QStringLiteral("Output: table (default), tsv or json."), QStringLiteral("FORMAT"),
             QStringLiteral("table")},
        });
    }

    int execute(const QCommandLineParser &parser) override
    {
        if (parser.positionalArguments().size() != 1) {
            printErr(QStringLiteral("run: expected exactly one SHEET\n"));
            return ExitUsage;
        }
        const QString format = parser.value(QStringLiteral("format"));
        if (format != QLatin1String("table") && format != QLatin1String("tsv") && format != QLatin1String("json")) {
            printErr(QStringLiteral("run: --format must be table, tsv or json\n"));
            return ExitUsage;
        }

        ConsoleFeedback feedback;
        const QString dataFolder = DataFolder::resolve(parser.value(QStringLiteral("data-dir")));
        AttendanceSettings settings;
        SchemeStore schemes(dataFolder, feedback);
        const QDate today = QDate::currentDate();
        schemes.load(settings, today);
        if (parser.isSet(QStringLiteral("scheme"))) {
            const int index = schemes.schemeNames().indexOf(parser.value(QStringLiteral("scheme")));
            if (index < 0) {
                printErr(QStringLiteral("run: no scheme named %1 (stored: %2)\n")
                             .arg(parser.value(QStringLiteral("scheme")), schemes.schemeNames().join(QStringLiteral(", "))));
                return ExitUsage;
            }
            schemes.pick(index, settings, today);
        }
        for (const QString &assignment : parser.values(QStringLiteral("set"))) {
            const qsizetype eq = assignment.indexOf(QLatin1Char('='));
            const QString field = assignment.left(eq);
            if (eq <= 0 || !settings.hasField(field)) {
                printErr(QStringLiteral("run: unknown settings field in --set %1\n").arg(assignment));
                return ExitUsage;
            }
            // As if typed into the field and left: the field's own rule applies.
            settings.setText(field, assignment.mid(eq + 1));
            settings.normalise(field, feedback);
            // The month length follows the weekend list, as after a settings load.
            if (field == QLatin1String("周末编辑框"))
                settings.updateMonthLength(feedback);
        }

        bool namedOk = true;
        const QString namedPath = parser.isSet(QStringLiteral("named"))
                                      ? parser.value(QStringLiteral("named"))
                                      : QDir(dataFolder).filePath(NamedPersons::defaultFileName());
        const NamedPersons named = NamedPersons::load(namedPath, &namedOk);
        if (!namedOk || (parser.isSet(QStringLiteral("named")) && !QFileInfo::exists(namedPath))) {
            printErr(QStringLiteral("run: cannot read the named-person list %1 (first line: allowance in minutes)\n")
                         .arg(namedPath));
            return ExitUsage;
        }

        StatisticsRun run(settings, feedback, dataFolder, named);
        if (!run.run(parser.positionalArguments().constFirst()))
            return ExitFailure;
        if (format == QLatin1String("json"))
            printOut(RunReport::json(run, feedback.messages()));
        else if (format == QLatin1String("tsv"))
            printOut(RunReport::tsv(run));
        else
            printOut(RunReport::table(run));
        return ExitSuccess;
    }
};

} // namespace

std::unique_ptr<Command> makeRunCommand()
{
    return std::make_unique<RunCommand>();
}
