/*
 * Prints the rows that the check-in sheet reader yields as tab-separated lines on stdout. execute
 * builds a RunSetup from --data-dir and the punch log options, then copies its folder, layout and
 * date order into PunchOptions for a CheckInSheetSeries. It then opens the series, checks the
 * header, reports unreadable punch records and reads rows until nextRow stops. Every error goes to
 * stderr as the sheet's error title and message.
 */
#include "check_in_sheet_series.h"
#include "command.h"
#include "data_folder.h"
#include "punch_log.h"
#include "run_setup.h"

namespace {

// Prints what the sheet reader sees: one line per data row, its 11 cells
// separated by tabs. Punch logs of other systems are read as run reads them
// (the same layouts, date order, roster and merging of several files).
class RowsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("rows"); }
    QString description() const override
    {
        return QStringLiteral("Print the data rows of a check-in sheet.");
    }

protected:
    void configure(QCommandLineParser &parser) override
    {
        addSheetArguments(parser);
        parser.addOption({QStringLiteral("data-dir"),
                          QStringLiteral("Data folder (saved layouts and date orders, the roster 花名册 that "
                                         "names a terminal log's numbers)."),
                          QStringLiteral("DIR")});
        addPunchLogOptions(parser);
    }

    int execute(const QCommandLineParser &parser) override
    {
        if (!hasSheets(parser, name()))
            return ExitUsage;
        RunSetup setup;
        setup.dataFolder = DataFolder::resolve(parser.value(QStringLiteral("data-dir")));
        if (!readPunchLogOptions(parser, setup, name()))
            return ExitUsage;
        PunchOptions options;
        options.dataFolder = setup.dataFolder;
        options.layout = setup.layout;
        options.dateOrder = setup.dateOrder;

        CheckInSheetSeries sheet(parser.positionalArguments());
        sheet.setPunchOptions(options);
        if (!sheet.open()) {
            printErr(sheet.errorTitle() + QStringLiteral(": ") + sheet.errorMessage() + QLatin1Char('\n'));
            return ExitFailure;
        }
        if (!sheet.checkHeader()) {
            printErr(sheet.errorTitle() + QStringLiteral(": ") + sheet.errorMessage() + QLatin1Char('\n'));
            // A header refused only because the date order is unknown gets its own exit through
            // dateOrderRefused; every other header problem is a usage error.
            if (sheet.dateOrderUnknown())
                return dateOrderRefused(name());
            return ExitUsage;
        }
        if (!sheet.unreadableRows().isEmpty()) {
            printErr(QStringLiteral("无法读取的打卡记录: ") +
                     PunchLog::unreadableList(sheet.unreadableRows(), 1000) + QLatin1Char('\n'));
            // Unreadable records are always listed on stderr; with skipUnreadable set, the
            // readable rows are printed anyway.
            if (!setup.skipUnreadable)
                return unreadableRefused(name());
        }
        CheckInRow row;
        while (sheet.nextRow(row)) {
            // The fixed fields come first, then one cell per photo link, so the number of cells on
            // a line follows the row's number of links.
            QStringList cells = {row.name, row.department, row.date, row.time, row.remark};
            for (const QString &link : row.photoLinks)
                cells.append(link);
            for (QString &cell : cells)
                cell = singleLine(cell);
            printOut(cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
        }
        // A later file that cannot be read makes the rows printed so far
        // no whole sheet; damage leaves rows unprinted.
        if (sheet.failed() || sheet.damaged()) {
            printErr(sheet.errorTitle() + QStringLiteral(": ") + sheet.errorMessage() + QLatin1Char('\n'));
            return ExitFailure;
        }
        return ExitSuccess;
    }

private:
    // Each tab, carriage return and line feed becomes one space, so a cell never splits a line or
    // a column: "a\r\nb" becomes "a  b" with two spaces.
    static QString singleLine(QString text)
    {
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return text;
    }
};

} // namespace

std::unique_ptr<Command> makeRowsCommand()
{
    return std::make_unique<RowsCommand>();
}
