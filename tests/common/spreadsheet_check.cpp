/*
 * Compares formula results with what the spreadsheet program computes, finding it as soffice on
 * the host and running it headless through HostTool. convert gives the program a fresh profile
 * under outDir, set to recalculate on load, and converts into outDir/converted. disagreements
 * converts a workbook back to xlsx that way, reads the original and the recalculated copy with
 * WorkbookCellEditor and compares every formula cell's stored value with the recomputed one.
 */
#include "spreadsheet_check.h"

#include "host_tool.h"
#include "workbook_cell_edit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

namespace SpreadsheetCheck {

QString program()
{
    return HostTool::find(QStringLiteral("soffice"));
}

QString convert(const QString &workbook, const QString &filter, const QString &outDir, QString *error)
{
    // A profile of our own that recalculates Office Open XML files on load.
    const QString profile = QDir(outDir).filePath(QStringLiteral("profile"));
    QDir().mkpath(profile + QStringLiteral("/user"));
    QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
    // If the profile settings cannot be written, the result is empty and `error` is left as it
    // was.
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    settings.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
        "oor:op=\"fuse\"><value>0</value></prop></item>\n"
        "</oor:items>\n");
    settings.close();
    const QString target = QDir(outDir).filePath(QStringLiteral("converted"));
    // Every path goes through hostPath, since under Wine the program is a host one; the profile is
    // passed as a file URL.
    const HostTool::Result run = HostTool::run(
        program(), {QStringLiteral("-env:UserInstallation=") +
                        QUrl::fromLocalFile(HostTool::hostPath(profile)).toString(),
                    QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                    QStringLiteral("--outdir"), HostTool::hostPath(target), HostTool::hostPath(workbook)});
    // The written file is predicted from the filter's part before the colon: a.b.xlsx with
    // "xlsx:Calc Office Open XML" gives converted/a.b.xlsx.
    const QString extension = filter.section(QLatin1Char(':'), 0, 0);
    const QString written =
        QDir(target).filePath(QFileInfo(workbook).completeBaseName() + QLatin1Char('.') + extension);
    // Success is judged by that file existing, not by the exit code.
    if (!QFileInfo::exists(written)) {
        if (error)
            *error = QStringLiteral("conversion failed: ") + QString::fromUtf8(run.err);
        return QString();
    }
    return written;
}

QStringList disagreements(const QString &workbook, const QString &workDir, QString *error)
{
    const QString recalculated =
        convert(workbook, QStringLiteral("xlsx:Calc Office Open XML"), workDir, error);
    if (recalculated.isEmpty())
        return {};
    WorkbookCellEditor ours;
    WorkbookCellEditor theirs;
    if (!ours.open(workbook) || !theirs.open(recalculated)) {
        *error = QStringLiteral("cannot read the workbooks");
        return {};
    }
    // Sheets are later matched by index, so their names and order must agree.
    if (ours.sheetNames() != theirs.sheetNames()) {
        *error = QStringLiteral("the sheets differ");
        return {};
    }
    QStringList out;
    int formulas = 0;
    for (int sheet = 0; sheet < ours.sheetNames().size(); ++sheet) {
        for (const WorkbookCellEditor::Row &row : ours.rows(sheet)) {
            for (const WorkbookCellEditor::Cell &cell : row.cells) {
                if (!cell.hasFormula)
                    continue;
                ++formulas;
                QString reference;
                // Turns the 1-based column number into letters: 28 gives (27 % 26) = B, then c =
                // 27 / 26 = 1 gives A, so AB.
                for (int c = cell.column; c > 0; c = (c - 1) / 26)
                    reference.prepend(QLatin1Char(char('A' + (c - 1) % 26)));
                reference += QString::number(cell.row);
                const QString computed = theirs.cellText(sheet, reference);
                bool storedOk = false;
                bool computedOk = false;
                const double a = cell.text.toDouble(&storedOk);
                const double b = computed.toDouble(&computedOk);
                // Both texts must parse as numbers and the stored cell must hold a value; they
                // then agree within 1e-9 times the computed value's size, or 1e-9 outright when
                // that is below 1.
                const bool agree = storedOk && computedOk && cell.hasValue &&
                                   std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
                if (!agree)
                    out.append(QStringLiteral("%1!%2: stored %3, computed %4")
                                   .arg(ours.sheetNames().at(sheet), reference,
                                        cell.hasValue ? cell.text : QStringLiteral("nothing"), computed));
            }
        }
    }
    // No formula at all sets `error` beside an empty list, so a check with nothing to compare is
    // told apart from one that passed.
    if (formulas == 0)
        *error = QStringLiteral("no formulas in %1").arg(workbook);
    return out;
}

} // namespace SpreadsheetCheck
