#include "command.h"
#include "run_report.h"
#include "run_setup.h"
#include "statistics_run.h"
#include "user_feedback.h"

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
        addSheetArguments(parser);
        addRunOptions(parser);
        addFormatOption(parser);
    }

    int execute(const QCommandLineParser &parser) override
    {
        if (!hasSheets(parser, name()))
            return ExitUsage;
        const std::optional<OutputFormat> format = outputFormat(parser, name());
        if (!format)
            return ExitUsage;

        const auto report = [&](StatisticsRun &run, const RunSetup &setup, ConsoleFeedback &feedback) {
            if (format == OutputFormat::Json)
                printOut(RunReport::json(run,
                                         ExceptionRules::fromSettings(setup.settings, setup.namedPersons),
                                         feedback.messages()));
            else if (format == OutputFormat::Tsv)
                printOut(RunReport::tsv(run));
            else
                printOut(RunReport::table(run));
            // What was read stands, but a script must be able to tell.
            return run.rowsLeftUncounted() ? ExitFailure : ExitSuccess;
        };
        return runAndReport(parser, name(), report);
    }
};

} // namespace

std::unique_ptr<Command> makeRunCommand()
{
    return std::make_unique<RunCommand>();
}
