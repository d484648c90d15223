#include "roster_template.h"

#include "roster.h"
#include "template_workbook.h"

QString writeRosterTemplate(const QString &folder, UserFeedback &feedback)
{
    // The roster's titles, then a note on each example.
    TemplateWorkbook workbook{QStringLiteral("人员名单模板.xlsx"), QStringLiteral("人员名单"),
                              RosterList::titles() + QStringList{QStringLiteral("说明")}, {12, 12, 12, 14, 14, 44}, {}};
    // Numbers and dates as text, so the sheet shows and keeps exactly what
    // was typed (leading zeros of a number included).
    workbook.examples = {
        {QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("生产部"),
         QStringLiteral("2020-03-01"), QString(), QStringLiteral("在职：离职日期不填")},
        {QStringLiteral("0002"), QStringLiteral("李四"), QStringLiteral("生产部"),
         QStringLiteral("2026-11-16"), QString(), QStringLiteral("本月入职：入职前的日子不计旷工")},
        {QStringLiteral("0003"), QStringLiteral("王五"), QStringLiteral("销售部"),
         QStringLiteral("2024-07-01"), QStringLiteral("2026-11-10"),
         QStringLiteral("本月离职：离职后的日子不计旷工；工号与打卡机的考勤号码一致")},
    };
    return writeTemplateWorkbook(folder, workbook, feedback);
}
