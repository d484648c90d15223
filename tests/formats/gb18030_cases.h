// The cases of the GB18030 reference file (tests/data/gb18030/reference.txt):
// every character of the Basic Multilingual Plane and a sample of the other
// planes to encode, texts with unpaired surrogates, and to decode every one-
// and two-byte sequence, every four-byte code of the Basic Multilingual Plane,
// the sampled codes of the other planes and malformed and cut-off four-byte
// sequences. The reference file (reference.txt) holds one line per block of
// 256 cases: the first 16 hex digits of the SHA-256 of the block's results
// (each its length in one byte, then the bytes or the UTF-16LE code units).
// Shared by the test and by tools/gb18030_tables.cpp, which writes the file.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <functional>

namespace Gb18030Cases {

struct Case
{
    bool encode; // else decode
    QString text;
    QByteArray bytes;

    QString describe() const
    {
        if (encode) {
            QString out = QStringLiteral("encode");
            for (QChar c : text)
                out += QStringLiteral(" %1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            return out;
        }
        return QStringLiteral("decode ") + QString::fromLatin1(bytes.toHex(' '));
    }
};

inline QByteArray fourByteCode(uint index)
{
    QByteArray b(4, '\0');
    b[3] = char(0x30 + index % 10);
    b[2] = char(0x81 + index / 10 % 126);
    b[1] = char(0x30 + index / 1260 % 10);
    b[0] = char(0x81 + index / 12600);
    return b;
}

inline QList<Case> cases()
{
    QList<Case> out;
    auto encodeCase = [&](const QString &text) { out.append({true, text, {}}); };
    auto decodeCase = [&](const QByteArray &bytes) { out.append({false, {}, bytes}); };

    for (uint c = 0; c <= 0xFFFF; ++c) {
        if (!QChar::isSurrogate(c))
            encodeCase(QString(QChar(char16_t(c))));
    }
    QList<uint> supplementary;
    for (uint c = 0x10000; c <= 0x10FFFF; c += 97)
        supplementary.append(c);
    supplementary.append({0x10FFFF, 0x20000, 0x2A6D6, 0xE0000, 0xFFFFF, 0x100000});
    for (uint c : supplementary) {
        const char32_t ucs4 = c;
        encodeCase(QString::fromUcs4(&ucs4, 1));
    }
    const QChar high(char16_t(0xD840)), low(char16_t(0xDC00)), a(u'A');
    for (const QString &text :
         {QString(high), QString(low), QString(high) + a, QString(low) + a, QString(a) + high,
          QString(low) + high, QString(high) + high + low, QString(high) + low + low, QString(low) + low})
        encodeCase(text);

    for (int b = 0; b < 256; ++b)
        decodeCase(QByteArray(1, char(b)));
    for (int b1 = 0; b1 < 256; ++b1) {
        for (int b2 = 0; b2 < 256; ++b2)
            decodeCase(QByteArray(1, char(b1)) + char(b2));
    }
    for (uint i = 0; i < 39420; ++i)
        decodeCase(fourByteCode(i));
    for (uint c : supplementary)
        decodeCase(fourByteCode(189000 + c - 0x10000));
    // Around the ends of the mapped four-byte codes, and malformed or cut-off
    // ones: the first two bytes, then any third byte alone or with a fourth.
    for (const char *start :
         {"\x81\x30", "\x84\x31", "\x85\x30", "\x8f\x39", "\x90\x30", "\xe3\x32", "\xe3\x33", "\xfe\x39"}) {
        const QByteArray head(start, 2);
        for (int b3 = 0; b3 < 256; ++b3)
            decodeCase(head + char(b3));
        for (int b3 : {0x00, 0x30, 0x39, 0x40, 0x7f, 0x80, 0x81, 0x9a, 0xa4, 0xa5, 0xfe, 0xff}) {
            for (int b4 = 0; b4 < 256; ++b4)
                decodeCase(head + char(b3) + char(b4));
        }
    }
    for (const char *text :
         {"A\x81", "\x81\x30\x81", "\x81\x30\x81\x30\x81", "\xa1\xa1\x81\x30", "\x81\x81\x81"})
        decodeCase(QByteArray(text));
    return out;
}

// One case's result as the reference file stores it.
inline QByteArray result(const Case &c, const std::function<QByteArray(const QString &)> &encode,
                         const std::function<QString(const QByteArray &)> &decode)
{
    QByteArray bytes;
    if (c.encode) {
        bytes = encode(c.text);
    } else {
        const QString text = decode(c.bytes);
        for (QChar ch : text) {
            bytes += char(ch.unicode() & 0xFF);
            bytes += char(ch.unicode() >> 8);
        }
    }
    return QByteArray(1, char(bytes.size())) + bytes;
}

constexpr int BlockSize = 256;

// The reference file's lines for a converter.
inline QList<QByteArray> blockDigests(const QList<Case> &all,
                                      const std::function<QByteArray(const QString &)> &encode,
                                      const std::function<QString(const QByteArray &)> &decode)
{
    QList<QByteArray> out;
    for (qsizetype first = 0; first < all.size(); first += BlockSize) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (qsizetype i = first; i < qMin(first + BlockSize, all.size()); ++i)
            hash.addData(result(all.at(i), encode, decode));
        out.append(hash.result().toHex().left(16));
    }
    return out;
}

} // namespace Gb18030Cases
