#include "calendar_workbook.h"
#include "command.h"
#include "month_exceptions.h"
#include "run_report.h"
#include "run_setup.h"
#include "statistics_run.h"
#include "user_feedback.h"

namespace {

// The month's open exceptions of a check-in sheet, as the window's "异常"
// view lists them: a run as the run command does it (with --approvals),
// then every absent half-day, missing check-in, late arrival and early
// leave that remains, and the approvals that found nothing to settle.
class ExceptionsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("exceptions"); }
    QString description() const override
    {
        return QStringLiteral("List the open exceptions of a check-in sheet (absences, missing check-ins, "
                              "late arrivals, early leaves).");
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
            const QList<PersonCalendar> persons =
                CalendarWorkbook::calendarOfRun(run.summary(), run.remarks(), run.records());
            const ExceptionRules rules = ExceptionRules::fromSettings(setup.settings, setup.namedPersons);
            const QList<MonthException> exceptions =
                MonthExceptions::of(persons, rules, run.approvalOutcome());
            if (format == OutputFormat::Json)
                printOut(RunReport::exceptionsJson(
                    exceptions, persons, MonthExceptions::minutesOf(persons, rules), feedback.messages()));
            else if (format == OutputFormat::Tsv)
                printOut(RunReport::exceptionsTsv(exceptions));
            else
                printOut(RunReport::exceptionsTable(exceptions));
            return ExitSuccess;
        };
        return runAndReport(parser, name(), report);
    }
};

} // namespace

std::unique_ptr<Command> makeExceptionsCommand()
{
    return std::make_unique<ExceptionsCommand>();
}
