#include "approvals_template.h"

#include "approvals.h"
#include "narrow_path.h"
#include "user_feedback.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

QString writeApprovalsTemplate(const QString &folder, UserFeedback &feedback)
{
    const QString path = QDir(folder).filePath(QStringLiteral("审批记录模板.xlsx"));
    const QString partPath = NarrowPath::sideFile(path);
    const auto fail = [&feedback, &path, &partPath]() {
        QFile::remove(partPath);
        feedback.showMessage(QStringLiteral("错误"),
                             QStringLiteral("审批记录模板写出失败：%1").arg(QDir::toNativeSeparators(path)),
                             MessageIcon::Error);
        return QString();
    };
    if (!QDir().mkpath(folder))
        return fail();
    const QByteArray part = NarrowPath::encode(partPath);
    lxw_workbook *workbook = part.isEmpty() ? nullptr : workbook_new(part.constData());
    if (!workbook)
        return fail();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "审批记录");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    const QStringList &titles = ApprovalList::titles();
    for (int c = 0; c < titles.size(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), titles.at(c).toUtf8().constData(), bold);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), c == 3 || c == 4 ? 20 : 12, nullptr);
    }
    // Dates as text, so the sheet shows and keeps exactly what was typed.
    const QList<QStringList> examples = {
        {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("事假"), QStringLiteral("2026-11-05 上午"),
         QStringLiteral("2026-11-05 下午"), QStringLiteral("一整天")},
        {QStringLiteral("李四"), QString(), QStringLiteral("病假"), QStringLiteral("2026-11-06 下午"),
         QStringLiteral("2026-11-06 下午"), QStringLiteral("半天；姓名唯一时部门可不填")},
        {QStringLiteral("王五"), QStringLiteral("销售部"), QStringLiteral("出差"), QStringLiteral("2026-11-09 08:30"),
         QStringLiteral("2026-11-11 18:30"), QStringLiteral("类型：事假 病假 年假 婚假 丧假 产假 调休 出差 外出 补卡")},
        {QStringLiteral("赵六"), QStringLiteral("销售部"), QStringLiteral("补卡"), QStringLiteral("2026-11-12 12:01"),
         QString(), QStringLiteral("补卡只填开始时间")},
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
