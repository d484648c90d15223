/*
 * Converts text to and from GB18030 and counts or cuts it by GBK byte length. It works on code
 * points, so a surrogate pair counts as one character.
 */
#include "gbk_text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QList>

namespace {

int charBytes(uint c)
{
    // Any non-ASCII code point counts two, whatever its encoded length.
    return c < 0x80 ? 1 : 2;
}

QList<uint> codePoints(const QString &text)
{
    return text.toUcs4();
}

} // namespace

namespace Gbk {

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

int byteLength(const QString &text)
{
    int n = 0;
    for (uint c : codePoints(text))
        n += charBytes(c);
    return n;
}

QString leftBytes(const QString &text, int bytes)
{
    const QList<uint> cps = codePoints(text);
    QList<uint> taken;
    int n = 0;
    for (uint c : cps) {
        // The first character is always taken: "中b" with bytes 1 gives "中".
        if (!taken.isEmpty() && n + charBytes(c) > bytes)
            break;
        taken.append(c);
        n += charBytes(c);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(taken.constData()), taken.size());
}

QString rightBytes(const QString &text, int bytes)
{
    const QList<uint> cps = codePoints(text);
    qsizetype first = cps.size();
    int n = 0;
    // Walks back from the end. With "a中b" and bytes 2, "b" fits (1), but "中" would make 3, so "b"
    // is returned; the first step is taken even with bytes 0.
    while (first > 0 && (first == cps.size() || n + charBytes(cps.at(first - 1)) <= bytes)) {
        --first;
        n += charBytes(cps.at(first));
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(cps.constData()) + first, cps.size() - first);
}

} // namespace Gbk
