/*
 * Writes a one-sheet template workbook with libxlsxwriter: a bold title row, column widths, and
 * example rows written as strings. The workbook is built in a side file and then renamed to the
 * target name.
 */
#include "template_workbook.h"

#include "narrow_path.h"
#include "user_feedback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

QString writeTemplateWorkbook(const QString &folder, const TemplateWorkbook &t, UserFeedback &feedback)
{
    const QString path = QDir(folder).filePath(t.fileName);
    const QString partPath = NarrowPath::sideFile(path);
    // Every failure removes the side file and reports the template by its file name without the
    // extension.
    const auto fail = [&]() {
        QFile::remove(partPath);
        feedback.showMessage(QStringLiteral("错误"),
                             QStringLiteral("%1写出失败：%2")
                                 .arg(QFileInfo(t.fileName).completeBaseName(), QDir::toNativeSeparators(path)),
                             MessageIcon::Error);
        return QString();
    };
    if (!QDir().mkpath(folder))
        return fail();
    const QByteArray part = NarrowPath::encode(partPath);
    // An empty encoded path leaves no workbook and is handled like a failed create.
    lxw_workbook *workbook = part.isEmpty() ? nullptr : workbook_new(part.constData());
    if (!workbook)
        return fail();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, t.sheetName.toUtf8().constData());
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    for (int c = 0; c < t.titles.size(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), t.titles.at(c).toUtf8().constData(), bold);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), t.columnWidths.value(c, 12), nullptr);
    }
    for (int r = 0; r < t.examples.size(); ++r) {
        for (int c = 0; c < t.examples.at(r).size(); ++c) {
            // Empty example cells are not written, so those cells stay blank.
            if (!t.examples.at(r).at(c).isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                                       t.examples.at(r).at(c).toUtf8().constData(), nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return fail();
    // The old file is removed first so that the rename has a free target name.
    QFile::remove(path);
    if (!QFile::rename(partPath, path))
        return fail();
    return path;
}
