#include "roster_template.h"

#include "narrow_path.h"
#include "roster.h"
#include "user_feedback.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

QString writeRosterTemplate(const QString &folder, UserFeedback &feedback)
{
    const QString path = QDir(folder).filePath(QStringLiteral("人员名单模板.xlsx"));
    const QString partPath = NarrowPath::sideFile(path);
    const auto fail = [&feedback, &path, &partPath]() {
        QFile::remove(partPath);
        feedback.showMessage(QStringLiteral("错误"),
                             QStringLiteral("人员名单模板写出失败：%1").arg(QDir::toNativeSeparators(path)),
                             MessageIcon::Error);
        return QString();
    };
    if (!QDir().mkpath(folder))
        return fail();
    const QByteArray part = NarrowPath::encode(partPath);
    lxw_workbook *workbook = part.isEmpty() ? nullptr : workbook_new(part.constData());
    if (!workbook)
        return fail();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "人员名单");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    const QStringList &titles = RosterList::titles();
    for (int c = 0; c < titles.size(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), bold);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), c >= 3 ? 14 : 12, nullptr);
    }
    worksheet_write_string(sheet, 0, 5, "说明", bold);
    worksheet_set_column(sheet, 5, 5, 44, nullptr);
    // Numbers and dates as text, so the sheet shows and keeps exactly what
    // was typed (leading zeros of a number included).
    const QList<QStringList> examples = {
        {QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("生产部"),
         QStringLiteral("2020-03-01"), QString(), QStringLiteral("在职：离职日期不填")},
        {QStringLiteral("0002"), QStringLiteral("李四"), QStringLiteral("生产部"),
         QStringLiteral("2026-11-16"), QString(), QStringLiteral("本月入职：入职前的日子不计旷工")},
        {QStringLiteral("0003"), QStringLiteral("王五"), QStringLiteral("销售部"),
         QStringLiteral("2024-07-01"), QStringLiteral("2026-11-10"),
         QStringLiteral("本月离职：离职后的日子不计旷工；工号与打卡机的考勤号码一致")},
    };
    for (int r = 0; r < examples.size(); ++r) {
        for (int c = 0; c < examples.at(r).size(); ++c) {
            if (!examples.at(r).at(c).isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c),
                                       examples.at(r).at(c).toUtf8().constData(), nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return fail();
    QFile::remove(path);
    if (!QFile::rename(partPath, path))
        return fail();
    return path;
}
