/*
 * Turns stored spreadsheet numbers into the text a viewer shows. Built-in format ids and format
 * codes are classed as general, date, time or date-time. A number is then written either as
 * "YYYY-MM-DD", "HH:MM:SS" or both, or in General style with at most 15 significant digits. The
 * string overload of numberText passes short plain integers through unchanged and otherwise parses
 * the text as a double; text that does not parse comes back as stored. Dates follow either the
 * 1900 system, with its day 0 and 29 February 1900, or the 1904 system.
 */
#include "cell_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Largest serial a spreadsheet shows as a date (9999-12-31 in the 1900 system).
constexpr double kLastDateSerial = 2958465.0;

// Proleptic Gregorian date of a day count since 1970-01-01.
void civilFromDays(std::int64_t days, int &year, int &month, int &day)
{
    days += 719468;
    // The era is floored, so negative day counts fall into earlier eras. The rest works on the
    // unsigned day within the era.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    // Months are counted from March within the shifted year, so January and February get one added
    // to their year below.
    month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = int(std::int64_t(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0));
}

char *putDigits(char *out, int value, int width)
{
    // Writes right to left and zero-pads to `width`, with no terminator. Years stay within four
    // digits because numberText stops at kLastDateSerial.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

QString dateTimeText(double serial, NumberFormatKind kind, bool date1904)
{
    // The value is rounded to whole seconds before being split into days. A fraction just below a
    // whole day therefore rolls over to 00:00:00 of the next day. For example, 45000.75 gives
    // 3888064800 seconds, which is day 45000 and second 64800 (18:00:00).
    const auto totalSeconds = std::int64_t(std::llround(serial * 86400.0));
    const std::int64_t dayNumber = totalSeconds / 86400;
    const int secondOfDay = int(totalSeconds % 86400);

    int year = 0;
    int month = 0;
    int day = 0;
    if (date1904) {
        civilFromDays(dayNumber - 24107, year, month, day); // 1904-01-01 is day 0
    } else if (dayNumber == 0) {
        // Day 0 and the 29th of February 1900 do not exist, but the 1900
        // system counts both and spreadsheets show them this way.
        year = 1900, month = 1, day = 0;
    } else if (dayNumber == 60) {
        year = 1900, month = 2, day = 29;
    } else {
        // From day 61 on, the offset is one larger, which absorbs the 29 February 1900 that the
        // 1900 system counts as day 60.
        civilFromDays(dayNumber - (dayNumber < 60 ? 25568 : 25569), year, month, day);
    }

    // Holds at most 19 characters, as in "YYYY-MM-DD HH:MM:SS".
    char buffer[20];
    char *out = buffer;
    // Date writes only the date, Time only the time, and DateTime both, joined by a space.
    if (kind != NumberFormatKind::Time) {
        out = putDigits(out, year, 4);
        *out++ = '-';
        out = putDigits(out, month, 2);
        *out++ = '-';
        out = putDigits(out, day, 2);
    }
    if (kind == NumberFormatKind::DateTime)
        *out++ = ' ';
    if (kind != NumberFormatKind::Date) {
        out = putDigits(out, secondOfDay / 3600, 2);
        *out++ = ':';
        out = putDigits(out, secondOfDay / 60 % 60, 2);
        *out++ = ':';
        out = putDigits(out, secondOfDay % 60, 2);
    }
    return QString::fromLatin1(buffer, out - buffer);
}

bool isElapsedToken(QStringView bracketed, char16_t letter)
{
    // True only when every character inside the brackets is the same letter in either case. "[hh]"
    // and "[M]" match; "[Red]" and "[$-409]" do not.
    if (bracketed.isEmpty())
        return false;
    for (QChar c : bracketed) {
        if (c.toLower().unicode() != letter)
            return false;
    }
    return true;
}

} // namespace

// Ids outside the listed ranges, including the plain number and currency ids, are General.
NumberFormatKind builtInNumberFormatKind(int formatId)
{
    if ((formatId >= 14 && formatId <= 17) || formatId == 22) // 17 is "mmm-yy"
        return formatId == 22 ? NumberFormatKind::DateTime : NumberFormatKind::Date;
    if ((formatId >= 18 && formatId <= 21) || (formatId >= 45 && formatId <= 47))
        return NumberFormatKind::Time;
    // East Asian builds (the ones that write check-in sheets) reserve these
    // ids for their localised date and time formats.
    if ((formatId >= 27 && formatId <= 31) || formatId == 36 || (formatId >= 50 && formatId <= 54) ||
        formatId == 57 || formatId == 58)
        return NumberFormatKind::Date;
    if ((formatId >= 32 && formatId <= 35) || formatId == 55 || formatId == 56)
        return NumberFormatKind::Time;
    return NumberFormatKind::General;
}

NumberFormatKind numberFormatKind(QStringView formatCode)
{
    bool hasYearOrDay = false;
    bool hasMonthOrMinute = false;
    bool hasHourOrSecond = false;

    const qsizetype size = formatCode.size();
    // Quoted text, escaped characters and bracketed parts are skipped, so letters inside them do
    // not count as date or time parts.
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = formatCode[i].unicode();
        switch (c) {
        case u';':
            i = size; // the first section decides, as for positive numbers
            break;
        case u'"': {
            const qsizetype close = formatCode.indexOf(u'"', i + 1);
            // An unclosed quote ends the scan.
            i = close < 0 ? size : close;
            break;
        }
        case u'\\':
        case u'_':
        case u'*':
            ++i; // the next character is literal
            break;
        case u'[': {
            // Colours, conditions and locales are bracketed; elapsed hours,
            // minutes and seconds are the only bracketed time parts.
            const qsizetype close = formatCode.indexOf(u']', i + 1);
            const QStringView inside = formatCode.mid(i + 1, (close < 0 ? size : close) - i - 1);
            if (isElapsedToken(inside, u'h') || isElapsedToken(inside, u'm') || isElapsedToken(inside, u's'))
                hasHourOrSecond = true;
            i = close < 0 ? size : close;
            break;
        }
        case u'A':
        case u'a':
            // "AM/PM" and "A/P" carry an 'M' that is no month.
            if (formatCode.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0)
                i += 4;
            else if (formatCode.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0)
                i += 2;
            break;
        case u'y':
        case u'Y':
        case u'd':
        case u'D':
            hasYearOrDay = true;
            break;
        case u'm':
        case u'M':
            hasMonthOrMinute = true;
            break;
        case u'h':
        case u'H':
        case u's':
        case u'S':
            hasHourOrSecond = true;
            break;
        default:
            break;
        }
    }

    // Beside hours or seconds an 'm' means minutes, otherwise months.
    const bool hasDate = hasYearOrDay || (hasMonthOrMinute && !hasHourOrSecond);
    if (hasDate && hasHourOrSecond)
        return NumberFormatKind::DateTime;
    if (hasDate)
        return NumberFormatKind::Date;
    if (hasHourOrSecond)
        return NumberFormatKind::Time;
    return NumberFormatKind::General;
}

QString generalNumberText(double value)
{
    // NaN and infinities show as the #NUM! error.
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    // This also catches -0.0, which compares equal to zero, so it shows as "0".
    if (value == 0.0)
        return QStringLiteral("0");

    char buffer[64];
    // Whole numbers below 1e15 in magnitude convert exactly to int64 and are written as plain
    // integers.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::int64_t(value));
        return QString::fromLatin1(buffer, result.ptr - buffer);
    }

    // Spreadsheets show at most 15 significant digits; within that, the
    // shortest text that reads back as the same number.
    char digits[32];
    // With no precision given, to_chars writes the shortest scientific form that reads back as the
    // same double; 0.1 gives "1e-01".
    auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
    std::string_view scientific(digits, result.ptr - digits);
    const auto significantCount = [](std::string_view s) {
        const size_t e = s.find('e');
        size_t count = 0;
        for (size_t i = 0; i < e; ++i)
            count += (s[i] >= '0' && s[i] <= '9') ? 1 : 0;
        return count;
    };
    // Past 15 digits, precision 14 keeps 15 significant digits. For example, 0.30000000000000004
    // becomes 3.00000000000000e-01 and finally shows as "0.3".
    if (significantCount(scientific) > 15) {
        result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 14);
        scientific = std::string_view(digits, result.ptr - digits);
    }

    const size_t ePos = scientific.find('e');
    const bool negative = scientific.front() == '-';
    std::string mantissa;
    // Collects the digits without sign or point. Trailing zeros are then dropped, keeping at least
    // one digit.
    for (size_t i = negative ? 1 : 0; i < ePos; ++i) {
        if (scientific[i] != '.')
            mantissa += scientific[i];
    }
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    int exponent = 0;
    const char *exponentText = scientific.data() + ePos + 1;
    if (*exponentText == '+')
        ++exponentText;
    std::from_chars(exponentText, scientific.data() + scientific.size(), exponent);

    std::string text;
    if (negative)
        text += '-';
    // Exponents from -5 to 14 are written in fixed notation. Others use E notation with a sign and
    // at least two exponent digits, so 1.5e20 gives "1.5E+20" and 0.0000012 gives "1.2E-06".
    if (exponent >= -5 && exponent < 15) {
        // For example, mantissa "123" with exponent -3 gives "0." plus two zeros plus "123", which
        // is "0.00123".
        if (exponent < 0) {
            text += "0.";
            text.append(size_t(-exponent - 1), '0');
            text += mantissa;
        } else if (size_t(exponent) + 1 >= mantissa.size()) {
            text += mantissa;
            text.append(size_t(exponent) + 1 - mantissa.size(), '0');
        } else {
            // For example, mantissa "12345" with exponent 1 gives "12.345".
            text.append(mantissa, 0, size_t(exponent) + 1);
            text += '.';
            text.append(mantissa, size_t(exponent) + 1);
        }
    } else {
        text += mantissa[0];
        if (mantissa.size() > 1) {
            text += '.';
            text.append(mantissa, 1);
        }
        text += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            text += '0';
        text += std::to_string(magnitude);
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString numberText(double value, NumberFormatKind kind, bool date1904)
{
    // Negative serials and serials past year 9999 are no dates; a
    // spreadsheet shows "#####", the plain number is more useful.
    if (kind != NumberFormatKind::General && value >= 0.0 && value <= kLastDateSerial)
        return dateTimeText(value, kind, date1904);
    return generalNumberText(value);
}

QString numberText(std::string_view stored, NumberFormatKind kind, bool date1904)
{
    // Whole numbers are stored the way General shows them; most numeric
    // cells of a check-in sheet are of that kind.
    if (kind == NumberFormatKind::General && !stored.empty() && stored.size() <= 15) {
        const size_t first = stored.front() == '-' ? 1 : 0;
        bool plain =
            first < stored.size() && (stored[first] != '0' || stored.size() == first + 1) && stored != "-0";
        for (size_t i = first; plain && i < stored.size(); ++i)
            plain = stored[i] >= '0' && stored[i] <= '9';
        if (plain)
            return QString::fromLatin1(stored.data(), qsizetype(stored.size()));
    }

    size_t begin = 0;
    size_t end = stored.size();
    // Spaces, tabs and newlines around the stored number are ignored.
    while (begin < end && (stored[begin] == ' ' || stored[begin] == '\t' || stored[begin] == '\n'))
        ++begin;
    while (end > begin && (stored[end - 1] == ' ' || stored[end - 1] == '\t' || stored[end - 1] == '\n'))
        --end;
    const char *first = stored.data() + begin;
    const char *last = stored.data() + end;
    // from_chars accepts no leading '+', so it is skipped here.
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const auto result = std::from_chars(first, last, value);
    // Text that is not entirely a number, such as "12abc", comes back as stored, decoded as UTF-8.
    // "inf" and "nan" do parse, and they show as #NUM!.
    if (result.ec != std::errc() || result.ptr != last)
        return QString::fromUtf8(stored.data(), qsizetype(stored.size()));
    return numberText(value, kind, date1904);
}
