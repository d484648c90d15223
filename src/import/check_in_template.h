// The example check-in sheet bundled with the program, and saving a copy of it
// where the user wants one ("打开签到表模板" on the sheet format page).
#pragma once

#include <QByteArray>
#include <QString>

class UserFeedback;

// Registers the import library's embedded files. A static library's resources
// are not registered on their own; checkInTemplateBytes() calls this itself.
void initImportResources();

// The bytes of the bundled example sheet (a legacy .xls workbook).
QByteArray checkInTemplateBytes();

// Writes the example sheet into `folder` as "签到表模板_" + three random digits
// + ".xls" (an equal name overwrites the earlier copy) and returns its path.
// On failure tells the user and returns an empty string.
QString writeCheckInTemplate(const QString &folder, UserFeedback &feedback);
