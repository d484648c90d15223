/*
 * Tells from a part's first bytes whether it is UTF-16 (a byte order mark, or a '<' beside a zero
 * byte) or declares Latin-1, and turns such a part whole into UTF-8 through Qt's decoders.
 * needsConversion only looks. convertToUtf8 makes the same tests in the same order on the whole
 * text, then replaces the caller's buffer.
 */
#include "xlsx_text_encoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <new>

namespace Xlsx {

namespace {

// A declaration that names Latin-1.
bool isLatin1(QByteArrayView text)
{
    // Only the first 200 bytes are looked at. The name counts only inside the declaration, before
    // its "?>", and case does not matter: encoding="ISO-8859-1" and encoding="iso-8859-1" both
    // match.
    const QByteArrayView head = text.first(std::min<qsizetype>(text.size(), 200));
    const qsizetype declarationEnd = head.startsWith("<?xml") ? head.indexOf("?>") : -1;
    return declarationEnd >= 0 && head.first(declarationEnd).toByteArray().toLower().contains("iso-8859-1");
}

} // namespace

bool needsConversion(const char *text, size_t size)
{
    const auto *bytes = reinterpret_cast<const uchar *>(text);
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == '<' && bytes[1] == 0) ||
                      (bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0 && bytes[1] == '<')))
        return true;
    return isLatin1(QByteArrayView(text, qsizetype(size)));
}

const char *convertToUtf8(std::unique_ptr<char[]> &text, size_t &size)
{
    const auto *bytes = reinterpret_cast<const uchar *>(text.get());
    const QByteArrayView whole(text.get(), qsizetype(size));
    QByteArray utf8;
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == '<' && bytes[1] == 0))) {
        utf8 = QStringDecoder(QStringConverter::Utf16LE)(whole).operator QString().toUtf8();
    } else if (size >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0 && bytes[1] == '<'))) {
        utf8 = QStringDecoder(QStringConverter::Utf16BE)(whole).operator QString().toUtf8();
    } else if (isLatin1(whole)) {
        utf8 = QString::fromLatin1(whole).toUtf8();
    } else {
        return nullptr;
    }
    // The new buffer holds one byte more than the text. When it cannot be had, `text` is null and
    // `size` is 0.
    text.reset(new (std::nothrow) char[size_t(utf8.size()) + 1]);
    size = text ? size_t(utf8.size()) : 0;
    if (text)
        std::memcpy(text.get(), utf8.constData(), size);
    return "UTF-8";
}

} // namespace Xlsx
