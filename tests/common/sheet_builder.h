// Writes small check-in sheets (.xlsx) for engine and command-line tests, laid
// out as the attendance service exports them: two title rows, the eleven
// titles in row 3, one check-in per row from row 4.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct SheetRow
{
    QString name;
    QString department;
    QString date;
    QString time;
    QString remark = QString();
    QStringList photoLinks = QStringList(); // up to six hyperlinks
};

// The eleven titles of row 3 in their usual order.
QStringList checkInTitles();

// false when the file could not be written. `titleRow` is the text of A1.
bool writeCheckInSheet(const QString &path, const QList<SheetRow> &rows,
                       const QStringList &titles = checkInTitles(),
                       const QString &titleRow = QStringLiteral("考勤签到记录"));
