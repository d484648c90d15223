/*
 * Turns bytes from outside into a QString: a byte order mark decides first, then strict UTF-8,
 * then Gbk::decode; the overload with a declared charset only adds a step for that name before
 * falling back to the plain decode(). looksLikeText() judges only the first 4096 bytes.
 */
#include "text_decoding.h"

#include "gbk_text.h"

#include <QStringDecoder>

namespace TextDecoding {

namespace {

bool startsWith(QByteArrayView bytes, QByteArrayView mark)
{
    return bytes.size() >= mark.size() && bytes.first(mark.size()) == mark;
}

const QByteArrayView kUtf8Mark("\xEF\xBB\xBF");
const QByteArrayView kUtf16LeMark("\xFF\xFE");
const QByteArrayView kUtf16BeMark("\xFE\xFF");

} // namespace

QString decode(QByteArrayView bytes)
{
    if (startsWith(bytes, kUtf8Mark))
        return QString::fromUtf8(bytes.sliced(kUtf8Mark.size()));
    if (startsWith(bytes, kUtf16LeMark) || startsWith(bytes, kUtf16BeMark)) {
        QStringDecoder decoder(startsWith(bytes, kUtf16LeMark) ? QStringConverter::Utf16LE
                                                               : QStringConverter::Utf16BE);
        return decoder.decode(bytes.sliced(2));
    }
    // Stateless makes a multi-byte sequence cut off at the very end an error too, so such bytes go
    // to the GB converter as well.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Gbk::decode(bytes);
}

QString decode(QByteArrayView bytes, const QString &declaredCharset)
{
    const QString name = declaredCharset.toLower();
    // A byte order mark outranks the declared name, and an empty name means nothing was declared.
    if (name.isEmpty() || startsWith(bytes, kUtf8Mark) || startsWith(bytes, kUtf16LeMark) ||
        startsWith(bytes, kUtf16BeMark))
        return decode(bytes);
    if (name == QLatin1String("gb2312") || name == QLatin1String("gbk") || name == QLatin1String("gb18030"))
        return Gbk::decode(bytes);
    QStringDecoder decoder(name.toLatin1().constData());
    // False for a name this Qt build does not know; the bytes are then guessed at as if nothing
    // were declared.
    if (decoder.isValid())
        return decoder.decode(bytes);
    return decode(bytes);
}

bool looksLikeText(QByteArrayView bytes)
{
    if (startsWith(bytes, kUtf16LeMark) || startsWith(bytes, kUtf16BeMark))
        return true;
    const QByteArrayView start = bytes.first(qMin<qsizetype>(bytes.size(), 4096));
    qsizetype controls = 0;
    for (const char c : start) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return false;
        if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n' && byte != '\f')
            ++controls;
    }
    // At most one control byte in twenty passes: of 4096 bytes, 204 controls give 4080 and pass,
    // 205 give 4100 and fail.
    return controls * 20 <= start.size();
}

} // namespace TextDecoding
