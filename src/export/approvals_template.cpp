/*
 * Builds the approvals template workbook from the approvals list's own title row and four example
 * rows, then hands it to the shared template writer, which writes the file. The returned path is
 * the writer's result, so it is empty when the file could not be written.
 */
#include "approvals_template.h"

#include "approvals.h"
#include "template_workbook.h"

QString writeApprovalsTemplate(const QString &folder, UserFeedback &feedback)
{
    // The title row is ApprovalList::titles(), the same list the approvals reader looks for, so a
    // filled-in template reads back without renaming any column.
    TemplateWorkbook workbook{QStringLiteral("审批记录模板.xlsx"), QStringLiteral("审批记录"), ApprovalList::titles(),
                              {12, 12, 12, 20, 20}, {}};
    // Dates as text, so the sheet shows and keeps exactly what was typed.
    workbook.examples = {
        {QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("事假"), QStringLiteral("2026-11-05 上午"),
         QStringLiteral("2026-11-05 下午"), QStringLiteral("一整天")},
        {QStringLiteral("李四"), QString(), QStringLiteral("病假"), QStringLiteral("2026-11-06 下午"),
         QStringLiteral("2026-11-06 下午"), QStringLiteral("半天；姓名唯一时部门可不填")},
        {QStringLiteral("王五"), QStringLiteral("销售部"), QStringLiteral("出差"), QStringLiteral("2026-11-09 08:30"),
         QStringLiteral("2026-11-11 18:30"), QStringLiteral("类型：事假 病假 年假 婚假 丧假 产假 调休 出差 外出 补卡")},
        {QStringLiteral("赵六"), QStringLiteral("销售部"), QStringLiteral("补卡"), QStringLiteral("2026-11-12 12:01"),
         QString(), QStringLiteral("补卡只填开始时间")},
    };
    return writeTemplateWorkbook(folder, workbook, feedback);
}
