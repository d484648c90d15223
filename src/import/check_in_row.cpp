/*
 * Turns a check-in row's date and time texts into numbers once, so later steps compare integers
 * instead of reading strings again.
 */
#include "check_in_row.h"

#include "text_number.h"

#include <QStringView>

void CheckInRow::readDateAndTime()
{
    const QStringView d(date);
    // The date is read at fixed places: "2026-03-05" gives 2026 × 10000 + 3 × 100 + 5 = 20260305.
    dateNumber = TextNumber::toInt(d.left(4)) * 10000 + TextNumber::toInt(d.mid(5, 2)) * 100 +
                 TextNumber::toInt(d.mid(8, 2));
    const QStringView t(time);
    minute = TextNumber::toInt(t.left(2)) * 60 + TextNumber::toInt(t.mid(3, 2));
    // "H:M:S" and longer give a second of their own. The times are short:
    // a plain loop, not a search.
    const auto colonFrom = [t](qsizetype from) {
        for (qsizetype i = from; i < t.size(); ++i) {
            if (t[i] == u':')
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype first = colonFrom(0);
    // Without a first colon the time has no second colon either, so it counts as having no
    // seconds.
    const qsizetype secondColon = first < 0 ? -1 : colonFrom(first + 1);
    hasSeconds = secondColon >= 0;
    if (hasSeconds) {
        qsizetype third = colonFrom(secondColon + 1);
        if (third < 0)
            third = t.size();
        // For "8:05:30": 8 × 3600 + 5 × 60 + 30 = 29130. The parts are widened to qint64 before
        // multiplying.
        second = qint64(TextNumber::toInt(t.left(first))) * 3600 +
                 qint64(TextNumber::toInt(t.mid(first + 1, secondColon - first - 1))) * 60 +
                 TextNumber::toInt(t.mid(secondColon + 1, third - secondColon - 1));
    } else {
        // For "08:05": minute is 485, so second is 29100, the first second of that minute.
        second = qint64(minute) * 60;
    }
    dateAndTimeRead = true;
}
