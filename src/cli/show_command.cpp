#include "command.h"

#include "run_report.h"
#include "statistics_file.h"
#include "user_feedback.h"

namespace {

// Prints a statistics file (.vrdq): its summary table and the details behind
// every count, in the output forms of the run command.
class ShowCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("show"); }
    QString description() const override { return QStringLiteral("Print the table and details of a statistics file."); }

protected:
    void configure(QCommandLineParser &parser) override
    {
        parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Statistics file (.vrdq)."));
        parser.addOptions({
            {QStringLiteral("format"), QStringLiteral("Output: table (default), tsv or json."), QStringLiteral("FORMAT"),
             QStringLiteral("table")},
        });
    }

    int execute(const QCommandLineParser &parser) override
    {
        if (parser.positionalArguments().size() != 1) {
            printErr(QStringLiteral("show: expected exactly one FILE\n"));
            return ExitUsage;
        }
        const QString format = parser.value(QStringLiteral("format"));
        if (format != QLatin1String("table") && format != QLatin1String("tsv") && format != QLatin1String("json")) {
            printErr(QStringLiteral("show: --format must be table, tsv or json\n"));
            return ExitUsage;
        }
        ConsoleFeedback feedback;
        const std::optional<StatisticsFileContents> contents =
            StatisticsFile::read(parser.positionalArguments().constFirst(), feedback);
        if (!contents)
            return ExitFailure;
        if (format == QLatin1String("json")) {
            printOut(RunReport::json(contents->table, contents->details, feedback.messages(), contents->approvals));
        } else {
            printOut((format == QLatin1String("tsv") ? RunReport::tsv(contents->table)
                                                     : RunReport::table(contents->table))
                     + QLatin1Char('\n') + RunReport::detailsTsv(contents->table, contents->details));
        }
        return ExitSuccess;
    }
};

} // namespace

std::unique_ptr<Command> makeShowCommand()
{
    return std::make_unique<ShowCommand>();
}
