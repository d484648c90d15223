// One data row of a check-in sheet as the statistics run takes it: the texts
// of its cells, and its date and time as numbers worked out once.
#pragma once

#include <QString>

#include <array>

struct CheckInRow
{
    int sheetRow = 0; // 1-based row number in the sheet
    QString name;
    QString department;
    QString date;
    QString time;
    QString remark;
    std::array<QString, 6> photoLinks; // hyperlink addresses of 图1..图6, empty when none

    // The date and time as numbers, worked out once from the texts above by
    // readDateAndTime(); the reader does it for every row it hands out. The
    // parts convert as setting texts do (anything not a number gives 0).
    int dateNumber = 0;      // YYYYMMDD: characters 1-4, 6-7 and 9-10 of the date
    int minute = 0;          // check-in minute: characters 1-2 × 60 + characters 4-5 of the time
    qint64 second = 0;       // row second: the time split at ":" as H × 3600 + M × 60 + S; a time
                             // without a third part stands for the first second of its minute
    bool hasSeconds = false; // the time splits at ":" into three parts or more
    bool dateAndTimeRead = false;

    // Of several files read as one sheet, the one the row stands in (0-based).
    int sheetFile = 0;

    void readDateAndTime();
};
