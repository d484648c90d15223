// The templates a clerk fills in or hands to HR (approvals, the roster): a
// workbook of one sheet with a bold title row and example rows, every value
// written as text so the sheet keeps exactly what is typed into it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class UserFeedback;

struct TemplateWorkbook
{
    QString fileName;  // "审批记录模板.xlsx"; its failure says "审批记录模板写出失败"
    QString sheetName;
    QStringList titles;
    QList<double> columnWidths; // one a title; a missing one is 12
    QList<QStringList> examples;
};

// Writes the template into `folder` (created when missing; the file written
// beside it and renamed) and returns its path; empty, with the failure
// reported, when it cannot be written.
QString writeTemplateWorkbook(const QString &folder, const TemplateWorkbook &workbook, UserFeedback &feedback);
