// Turns stored cell values into the text a spreadsheet shows for them; shared
// by the .xlsx and .xls readers so both give the same text for the same cell.
#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

enum class NumberFormatKind : quint8 {
    General, // any format that is not a date or a time
    Date,
    Time,
    DateTime,
};

// Kind of a built-in number format (a format id without its own format code).
NumberFormatKind builtInNumberFormatKind(int formatId);

// Kind of a format code such as "yyyy-mm-dd" or "[Red]0.00".
NumberFormatKind numberFormatKind(QStringView formatCode);

// A number as General shows it: "3", "2.5", "0.3", "1.5E-06".
QString generalNumberText(double value);

// A number under a format of the given kind. Dates and times come out as
// "YYYY-MM-DD", "HH:MM:SS" or "YYYY-MM-DD HH:MM:SS", rounded to the second.
QString numberText(double value, NumberFormatKind kind, bool date1904);

// Same for a number still in its stored decimal form; text that is no number
// is returned as it stands.
QString numberText(std::string_view stored, NumberFormatKind kind, bool date1904);
