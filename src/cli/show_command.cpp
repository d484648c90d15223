/*
 * Implements the show command: reads one saved statistics file and prints its table and details as
 * TSV, a plain table or JSON. Only the JSON form measures late and early minutes against settings,
 * so only that form loads the scheme with its --set changes and an optional named-person list.
 */
#include "command.h"
#include "named_persons.h"
#include "run_report.h"
#include "run_setup.h"
#include "statistics_file.h"
#include "user_feedback.h"

namespace {

// Prints a statistics file (.vrdq): its summary table and the details behind
// every count, in the output forms of the run command.
class ShowCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("show"); }
    QString description() const override
    {
        return QStringLiteral("Print the table and details of a statistics file.");
    }

protected:
    void configure(QCommandLineParser &parser) override
    {
        parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Statistics file (.vrdq)."));
        addFormatOption(parser);
        parser.addOptions({
            {QStringLiteral("named"),
             QStringLiteral("Named-person list whose allowance the late and early minutes allow for."),
             QStringLiteral("FILE")},
        });
        // The settings measure the late and early minutes of the JSON output.
        addSettingsOptions(parser);
    }

    // The file is read before any settings, so an unreadable file ends with ExitFailure even when
    // the settings options are also wrong.
    int execute(const QCommandLineParser &parser) override
    {
        if (parser.positionalArguments().size() != 1) {
            printErr(QStringLiteral("show: expected exactly one FILE\n"));
            return ExitUsage;
        }
        const std::optional<OutputFormat> format = outputFormat(parser, name());
        if (!format)
            return ExitUsage;
        ConsoleFeedback feedback;
        const std::optional<StatisticsFileContents> contents =
            StatisticsFile::read(parser.positionalArguments().constFirst(), feedback);
        if (!contents)
            return ExitFailure;
        if (format == OutputFormat::Json) {
            // prepareSettings runs only for JSON; with the other formats a bad --scheme or --set
            // goes unreported.
            const std::optional<RunSetup> setup = prepareSettings(parser, feedback, name());
            if (!setup)
                return ExitUsage;
            bool namedOk = true;
            // Without --named an empty list is used, and the data folder's default list is not
            // looked for, unlike in prepareRun.
            const NamedPersons named =
                parser.isSet(QStringLiteral("named"))
                    ? NamedPersons::load(parser.value(QStringLiteral("named")), &namedOk)
                    : NamedPersons();
            if (!namedOk) {
                printErr(QStringLiteral("show: cannot read the named-person list %1\n")
                             .arg(parser.value(QStringLiteral("named"))));
                return ExitUsage;
            }
            printOut(RunReport::json(contents->table, contents->details,
                                     ExceptionRules::fromSettings(setup->settings, named),
                                     feedback.messages(), contents->approvals, contents->workDates));
        } else {
            // In both text forms the summary is followed by one newline and then the details as
            // TSV.
            printOut((format == OutputFormat::Tsv ? RunReport::tsv(contents->table)
                                                  : RunReport::table(contents->table)) +
                     QLatin1Char('\n') + RunReport::detailsTsv(contents->table, contents->details));
        }
        return ExitSuccess;
    }
};

} // namespace

std::unique_ptr<Command> makeShowCommand()
{
    return std::make_unique<ShowCommand>();
}
