/*
 * Implements the template command: writes one example file into the given folder, creating the
 * folder when needed, and prints the written path.
 */
#include "command.h"

#include "approvals_template.h"
#include "check_in_template.h"
#include "roster_template.h"
#include "user_feedback.h"

#include <QDir>
#include <QFileInfo>

namespace {

class TemplateCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("template"); }
    QString description() const override
    {
        return QStringLiteral(
            "Write the example check-in sheet (or, with --approvals or --roster, the approvals or "
            "roster template) into a folder.");
    }

protected:
    void configure(QCommandLineParser &parser) override
    {
        parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("Folder to write the sheet into."));
        parser.addOption({QStringLiteral("approvals"),
                          QStringLiteral("Write the approvals template (审批记录模板.xlsx) instead.")});
        parser.addOption({QStringLiteral("roster"),
                          QStringLiteral("Write the roster template (人员名单模板.xlsx) instead.")});
    }

    int execute(const QCommandLineParser &parser) override
    {
        if (parser.positionalArguments().size() != 1) {
            printErr(QStringLiteral("template: expected exactly one DIR\n"));
            return ExitUsage;
        }
        ConsoleFeedback feedback;
        const QString folder = parser.positionalArguments().constFirst();
        // A folder not there yet is made, as the export makes its own.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            printErr(QStringLiteral("template: cannot create the folder %1\n").arg(QDir::toNativeSeparators(folder)));
            return ExitFailure;
        }
        // --approvals is checked first, so when both flags are given only the approvals template
        // is written.
        const QString path =
            parser.isSet(QStringLiteral("approvals")) ? writeApprovalsTemplate(folder, feedback)
            : parser.isSet(QStringLiteral("roster"))  ? writeRosterTemplate(folder, feedback)
                                                      : writeCheckInTemplate(folder, feedback);
        // An empty path from the writer counts as failure; no further message is printed here.
        if (path.isEmpty())
            return ExitFailure;
        // Only the written path goes to standard output, using native separators.
        printOut(QDir::toNativeSeparators(path) + QLatin1Char('\n'));
        return ExitSuccess;
    }
};

} // namespace

std::unique_ptr<Command> makeTemplateCommand()
{
    return std::make_unique<TemplateCommand>();
}
