/*
 * Shows or replaces the roster kept in the data folder. execute resolves the data folder from
 * --data-dir, then dispatches on the positional arguments. show loads the stored roster through
 * RosterStore and prints it in the chosen output format. import reads the named file into a
 * RosterList and saves it through RosterStore. dateText and print turn a RosterList into the
 * aligned table, the tab-separated text or the JSON text.
 */
#include "command.h"

#include "data_folder.h"
#include "roster.h"
#include "run_report.h"
#include "user_feedback.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An invalid or null QDate becomes empty text, so the table and TSV show an empty cell and JSON an
// empty string.
QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// pelvanti-cli roster show | roster import FILE: the roster kept in the data folder.
class RosterCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("roster"); }
    QString description() const override
    {
        return QStringLiteral(
            "Show the roster kept in the data folder, or import one (.xlsx, .xls, .csv) into it.");
    }

protected:
    void configure(QCommandLineParser &parser) override
    {
        parser.addPositionalArgument(
            QStringLiteral("ACTION"),
            QStringLiteral("show: print the kept roster; import FILE: keep FILE's persons "
                           "(titles 工号 姓名 部门 入职日期 离职日期) as the roster."));
        parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to import."),
                                     QStringLiteral("[FILE]"));
        parser.addOption({QStringLiteral("data-dir"), QStringLiteral("Data folder (schemes, roster)."),
                          QStringLiteral("DIR")});
        addFormatOption(parser);
    }

    int execute(const QCommandLineParser &parser) override
    {
        const QStringList args = parser.positionalArguments();
        const QString action = args.value(0);
        const QString dataFolder = DataFolder::resolve(parser.value(QStringLiteral("data-dir")));
        ConsoleFeedback feedback;
        // show takes no further argument and import takes exactly one; any other count, such as
        // show FILE or import alone, falls through to the usage error below. Only the show branch
        // reads --format.
        if (action == QLatin1String("show") && args.size() == 1) {
            const std::optional<OutputFormat> format = outputFormat(parser, QStringLiteral("roster"));
            if (!format)
                return ExitUsage;
            print(RosterStore::load(dataFolder, &feedback), *format);
            return ExitSuccess;
        }
        if (action == QLatin1String("import") && args.size() == 2) {
            QString why;
            // readFile can succeed and still fill why; that text is then printed as a warning and
            // the import goes on, while a failed read stops before anything is saved.
            const std::optional<RosterList> list = RosterList::readFile(args.at(1), &why);
            if (!list) {
                printErr(QStringLiteral("roster: cannot read %1: %2\n")
                             .arg(QDir::toNativeSeparators(args.at(1)), why));
                return ExitFailure;
            }
            if (!why.isEmpty())
                printErr(QStringLiteral("roster: %1\n").arg(why));
            // A failed save ends with ExitFailure and prints nothing on stdout.
            if (!RosterStore::save(dataFolder, *list, feedback))
                return ExitFailure;
            printOut(QStringLiteral("%1 persons kept in %2\n")
                         .arg(list->persons.size())
                         .arg(QDir::toNativeSeparators(RosterStore::path(dataFolder))));
            return ExitSuccess;
        }
        printErr(QStringLiteral("roster: expected show, or import FILE\n"));
        return ExitUsage;
    }

private:
    static void print(const RosterList &list, OutputFormat format)
    {
        // The header row comes first, and each person row holds number, name, department, joined
        // and left in that order. The JSON branch builds its own objects from the persons and does
        // not use these rows.
        QList<QStringList> rows{RosterList::titles()};
        for (const RosterPerson &p : list.persons)
            rows.append({p.number, p.name, p.department, dateText(p.joined), dateText(p.left)});
        if (format == OutputFormat::Json) {
            QJsonArray persons;
            for (const RosterPerson &p : list.persons)
                persons.append(QJsonObject{{QStringLiteral("number"), p.number},
                                           {QStringLiteral("name"), p.name},
                                           {QStringLiteral("department"), p.department},
                                           {QStringLiteral("joined"), dateText(p.joined)},
                                           {QStringLiteral("left"), dateText(p.left)}});
            printOut(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("persons"), persons}})
                                           .toJson(QJsonDocument::Indented)));
        } else if (format == OutputFormat::Tsv) {
            QString out;
            for (const QStringList &row : rows)
                out += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
            printOut(out);
        } else {
            printOut(RunReport::alignedRows(rows));
        }
    }
};

} // namespace

std::unique_ptr<Command> makeRosterCommand()
{
    return std::make_unique<RosterCommand>();
}
