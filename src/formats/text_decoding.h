// Text files that come from elsewhere (punch logs, approval lists, name
// lists, saved layouts): which bytes are text, and the one way they become a
// QString, whatever wrote them.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace TextDecoding {

// By the byte order mark (UTF-8, UTF-16 LE or BE; the mark itself dropped),
// else UTF-8 when the bytes are valid UTF-8, else GB18030 through our own
// converter (what a Chinese Windows editor saves; GB18030 text with Chinese
// characters is practically never valid UTF-8).
QString decode(QByteArrayView bytes);
// As decode(), but a character set the file declares (an HTML page's
// charset) comes before guessing; the Chinese code pages go through our own
// converter, which every build has (Qt's named ones need ICU).
QString decode(QByteArrayView bytes, const QString &declaredCharset);

// Whether the start of the bytes can be text at all: no NUL bytes (but for
// UTF-16 with its byte order mark), few control characters.
bool looksLikeText(QByteArrayView bytes);

} // namespace TextDecoding
