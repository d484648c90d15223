/*
 * Converts a short text to int with a fast path for plain digit strings and a general path that
 * trims spaces, takes a sign and checks the range.
 */
#include "text_number.h"

#include <limits>

namespace TextNumber {

int toInt(QStringView text)
{
    // Dates and times are plain digits nearly always; those need no checks
    // for signs, spaces or overflow.
    if (!text.isEmpty() && text.size() <= 9) {
        int value = 0;
        bool plain = true;
        for (const QChar c : text) {
            const unsigned digit = unsigned(c.unicode()) - u'0';
            if (digit > 9) {
                plain = false;
                break;
            }
            value = value * 10 + int(digit);
        }
        if (plain)
            return value;
    }
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        i = 1;
    }
    // A lone sign, or text that is blank after trimming, gives 0.
    if (i == text.size())
        return 0;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        v = v * 10 + (c - u'0');
        // The bound max + 1 lets the one value beyond int's positive range through: "-2147483648"
        // reaches 2147483648 and becomes the int minimum, while "2147483648" passes here and fails
        // the check below.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return 0;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max())
        return 0;
    return int(v);
}

} // namespace TextNumber
