/*
 * Implements the edit subcommand. It opens a statistics file session, finds the count column by
 * its header title and the person's row by name (and optionally department), and then applies the
 * correction through the session before saving the workbook and the statistics file. When names
 * and titles are matched, ASCII spaces and full-width spaces are ignored. Bad arguments and
 * unmatched names exit with ExitUsage, failures to open, apply or save exit with ExitFailure, and
 * an unchanged value still exits with ExitSuccess. On success, the workbook path and the
 * statistics file path are printed.
 */
#include "command.h"
#include "run_setup.h"
#include "statistics_file_edit.h"
#include "statistics_run.h"
#include "summary_edit.h"
#include "summary_table.h"
#include "user_feedback.h"

namespace {

// Row 2 holds the column titles.
constexpr int kHeaderRow = 2;

QString withoutSpaces(QString text)
{
    // Removes ASCII spaces and U+3000 ideographic spaces, so "迟 到" matches "迟到".
    return text.remove(QLatin1Char(' ')).remove(QChar(0x3000));
}

// A correction typed into a reopened statistics file, with the cell chosen by
// options: the same checks, the same workbook and the same saving of both
// files as the grid and "保存修改" of the desktop program.
class EditCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("edit"); }
    QString description() const override
    {
        return QStringLiteral("Correct a count in a statistics file and its pay workbook, then save both.");
    }

protected:
    void configure(QCommandLineParser &parser) override
    {
        parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Statistics file (.vrdq)."));
        parser.addOptions({
            {QStringLiteral("person"),
             QStringLiteral("The person's name as in the table (spaces may be left out)."),
             QStringLiteral("NAME")},
            {QStringLiteral("column"), QStringLiteral("The column title of the count, e.g. 迟到 or 未签到."),
             QStringLiteral("LABEL")},
            {QStringLiteral("value"), QStringLiteral("The corrected count."), QStringLiteral("TEXT")},
            {QStringLiteral("department"),
             QStringLiteral("The person's department, where the name stands in more than one row."),
             QStringLiteral("NAME")},
            {QStringLiteral("workbook"),
             QStringLiteral(
                 "The pay workbook to correct (default: found beside FILE as the desktop program finds "
                 "it)."),
             QStringLiteral("PATH")},
        });
        addSettingsOptions(parser);
    }

    int execute(const QCommandLineParser &parser) override
    {
        if (parser.positionalArguments().size() != 1) {
            printErr(QStringLiteral("edit: expected exactly one FILE\n"));
            return ExitUsage;
        }
        // QCommandLineParser has no required options, so these three are checked here.
        for (const char *option : {"person", "column", "value"}) {
            if (!parser.isSet(QLatin1String(option))) {
                printErr(QStringLiteral("edit: --%1 is required\n").arg(QLatin1String(option)));
                return ExitUsage;
            }
        }
        ConsoleFeedback feedback;
        const std::optional<RunSetup> setup = prepareSettings(parser, feedback, name());
        if (!setup)
            return ExitUsage;
        StatisticsFileSession session;
        if (!session.open(parser.positionalArguments().constFirst(), feedback))
            return ExitFailure;
        SummaryTable &table = session.table();

        // The column by its title in the header row.
        const QString label = withoutSpaces(parser.value(QStringLiteral("column")));
        QStringList counts;
        int column = 0;
        // Only the count columns 3 to 14 are searched, and their titles are collected for the
        // error message. If two titles match, the last one wins.
        for (int c = 3; c <= 14; ++c) {
            counts.append(table.text(kHeaderRow, c));
            if (withoutSpaces(table.text(kHeaderRow, c)) == label)
                column = c;
        }
        if (column == 0) {
            printErr(QStringLiteral("edit: no count column titled %1 (counts: %2)\n")
                         .arg(parser.value(QStringLiteral("column")), counts.join(QStringLiteral(", "))));
            return ExitUsage;
        }

        // The person's row; a name in two departments needs --department.
        const QString person = withoutSpaces(parser.value(QStringLiteral("person")));
        const QString department = parser.value(QStringLiteral("department"));
        QList<int> rows;
        QStringList departments;
        // Rows after session.editBound() are not searched. The department is compared exactly,
        // without removing spaces.
        for (int r = SummaryTable::FirstPersonRow; r <= session.editBound(); ++r) {
            if (withoutSpaces(table.text(r, 1)) != person)
                continue;
            if (!department.isEmpty() && table.text(r, 2) != department)
                continue;
            rows.append(r);
            departments.append(table.text(r, 2));
        }
        if (rows.isEmpty()) {
            printErr(QStringLiteral("edit: no person named %1%2 in %3\n")
                         .arg(parser.value(QStringLiteral("person")),
                              department.isEmpty() ? QString() : QStringLiteral(" in ") + department,
                              session.path()));
            return ExitUsage;
        }
        // For example, a name found in rows of two departments prints "stands in 2 rows
        // (departments: A, B)".
        if (rows.size() > 1) {
            printErr(
                QStringLiteral("edit: %1 stands in %2 rows (departments: %3); choose one with --department\n")
                    .arg(parser.value(QStringLiteral("person")))
                    .arg(rows.size())
                    .arg(departments.join(QStringLiteral(", "))));
            return ExitUsage;
        }

        // The workbook must be chosen before the edit is applied, so the correction goes to it.
        if (parser.isSet(QStringLiteral("workbook")))
            session.useWorkbook(parser.value(QStringLiteral("workbook")));
        SummaryEditRequest edit;
        edit.row = rows.constFirst();
        edit.column = column;
        edit.oldText = table.text(edit.row, column);
        edit.newText = parser.value(QStringLiteral("value"));
        // The edit is checked as if a run had just finished, the state in which the grid allows
        // count cells to be edited.
        edit.runState = StatisticsRun::finishedState();
        edit.editBound = session.editBound();
        // The typed value is compared in the form the cell would show; when it already matches,
        // nothing is written and both files are left untouched.
        if (summaryCountText(column, edit.newText) == edit.oldText) {
            printErr(QStringLiteral("edit: %1 is already %2; nothing changed\n")
                         .arg(table.text(kHeaderRow, column), edit.oldText));
            return ExitSuccess;
        }
        // As typed into the grid: the cell holds the new text until the
        // correction is taken or refused.
        table.setText(edit.row, column, edit.newText);
        if (!session.applyEdit(edit, setup->settings, feedback))
            return ExitFailure;
        // The workbook path is looked up from the row's department before the files are written
        // back.
        const QString workbook = session.workbookPath(table.text(edit.row, 2));
        if (!session.writeBack(feedback))
            return ExitFailure;
        printOut(workbook + QLatin1Char('\n') + session.path() + QLatin1Char('\n'));
        return ExitSuccess;
    }
};

} // namespace

// The factory called by Command::all.
std::unique_ptr<Command> makeEditCommand()
{
    return std::make_unique<EditCommand>();
}
