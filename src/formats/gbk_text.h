// Text as the program's own files and the byte-counting rules see it: GB18030
// on disk (GBK for every GBK character, lossless for the rest), and lengths
// counted in GBK bytes (one per ASCII character, two per any other).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Gbk {

// Our own GB18030 converter, the same on every system (Qt's named encodings
// need ICU, which not every Qt has). Each call converts a whole text. Where
// the text cannot be converted it does as ICU does: an unpaired surrogate
// becomes 0x1A; a malformed sequence becomes U+FFFD (a lead byte alone, or a
// lead byte with the byte 0xFF, or a well-formed four-byte code that maps to
// nothing), the bytes after it read anew; a sequence cut off at the end of
// the text is dropped, as is a high surrogate at its end.
QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);

// Length in GBK bytes.
int byteLength(const QString &text);

// The leading / trailing characters that fit in `bytes` GBK bytes. A cut never
// splits a character: a character that would straddle it is left out, except
// that at least one character is always taken (of a non-empty text).
QString leftBytes(const QString &text, int bytes);
QString rightBytes(const QString &text, int bytes);

// Our own text files: a missing or unreadable file reads as empty text; the
// write is atomic (a crash leaves the old file or the new one).
QString readFile(const QString &path);
bool writeFile(const QString &path, const QString &text);

} // namespace Gbk
