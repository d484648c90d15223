/*
 * Lays out a check-in workbook with libxlsxwriter: the title text in A1, a fixed export line in
 * A2, the titles in row 3 and one row per SheetRow below it, with photo links as hyperlink cells
 * showing 查看图片. The workbook is first written to a side file and is renamed over `path` only once
 * it has closed without error.
 */
#include "sheet_builder.h"

#include "narrow_path.h"

#include <QFile>

#include <xlsxwriter.h>

QStringList checkInTitles()
{
    return {QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("日期"), QStringLiteral("时间"),
            QStringLiteral("备注"), QStringLiteral("图1"),  QStringLiteral("图2"),  QStringLiteral("图3"),
            QStringLiteral("图4"),  QStringLiteral("图5"),  QStringLiteral("图6")};
}

bool writeCheckInSheet(const QString &path, const QList<SheetRow> &rows, const QStringList &titles,
                       const QString &titleRow)
{
    // Written under a name the library can open (on Windows the code page
    // may not spell a Chinese name), then renamed.
    const QString partPath = NarrowPath::sideFile(path);
    lxw_workbook *workbook = workbook_new(NarrowPath::encode(partPath).constData());
    if (!workbook)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    const auto put = [sheet](int row, int column, const QString &text) {
        // Empty text leaves the cell blank, so an empty remark, link-free row or empty titleRow
        // writes nothing there.
        if (!text.isEmpty())
            worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), nullptr);
    };
    put(0, 0, titleRow);
    put(1, 0, QStringLiteral("导出时间：2026-12-01 09:00"));
    for (int c = 0; c < titles.size(); ++c)
        put(2, c, titles.at(c));
    for (int i = 0; i < rows.size(); ++i) {
        const SheetRow &r = rows.at(i);
        // Row indexes are zero-based here: the first SheetRow (i = 0) lands at index 3, the
        // sheet's fourth row.
        const int row = i + 3;
        put(row, 0, r.name);
        put(row, 1, r.department);
        put(row, 2, r.date);
        put(row, 3, r.time);
        put(row, 4, r.remark);
        // Links past the sixth are dropped; the six fill columns 5 to 10.
        for (int p = 0; p < r.photoLinks.size() && p < 6; ++p)
            worksheet_write_url_opt(sheet, lxw_row_t(row), lxw_col_t(5 + p), r.photoLinks.at(p).toUtf8().constData(),
                                    nullptr, "查看图片", nullptr);
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        QFile::remove(partPath);
        return false;
    }
    // Any earlier file at `path` is removed first, as QFile::rename does not overwrite.
    QFile::remove(path);
    return QFile::rename(partPath, path);
}
