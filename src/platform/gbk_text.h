// Text as the program's own files and the byte-counting rules see it: GB18030
// on disk (GBK for every GBK character, lossless for the rest), and lengths
// counted in GBK bytes (one per ASCII character, two per any other).
#pragma once

#include <QByteArray>
#include <QString>

namespace Gbk {

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);

// Length in GBK bytes.
int byteLength(const QString &text);

// The leading / trailing characters that fit in `bytes` GBK bytes. A cut never
// splits a character: a character that would straddle it is left out, except
// that at least one character is always taken (of a non-empty text).
QString leftBytes(const QString &text, int bytes);
QString rightBytes(const QString &text, int bytes);

} // namespace Gbk
