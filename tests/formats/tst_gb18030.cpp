// Our GB18030 converter against the reference that the system converter (Qt
// with ICU) gave: every character of the Basic Multilingual Plane, a sample of
// the other planes, every one- and two-byte sequence and malformed input. The
// reference is a checked-in file, so the same test proves a build without ICU
// (the Windows one) byte-identical; where Qt has the converter, every case is
// also compared directly, and random byte strings too.
#include "gb18030_cases.h"
#include "gbk_text.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

class TestGb18030 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesReference();
    void matchesSystemConverter();
    void randomBytesAsSystemConverter();
    void knownCodes_data();
    void knownCodes();
};

namespace {

QByteArray ourEncode(const QString &text)
{
    return Gbk::encode(text);
}

QString ourDecode(const QByteArray &bytes)
{
    return Gbk::decode(bytes);
}

QByteArray systemEncode(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString systemDecode(const QByteArray &bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

} // namespace

void TestGb18030::matchesReference()
{
    QFile file(qEnvironmentVariable("PELVANTI_TEST_DATA") + QStringLiteral("/gb18030/reference.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> reference = file.readAll().trimmed().split('\n');
    const QList<Gb18030Cases::Case> cases = Gb18030Cases::cases();
    const QList<QByteArray> ours = Gb18030Cases::blockDigests(cases, ourEncode, ourDecode);
    QCOMPARE(ours.size(), reference.size());
    for (qsizetype b = 0; b < ours.size(); ++b) {
        const qsizetype first = b * Gb18030Cases::BlockSize;
        const qsizetype last = qMin(first + Gb18030Cases::BlockSize, cases.size()) - 1;
        QVERIFY2(ours.at(b) == reference.at(b).trimmed(),
                 qPrintable(QStringLiteral("cases %1 to %2 differ (%3 to %4)")
                                .arg(first)
                                .arg(last)
                                .arg(cases.at(first).describe(), cases.at(last).describe())));
    }
}

void TestGb18030::matchesSystemConverter()
{
    if (!QStringDecoder("GB18030").isValid())
        QSKIP("this Qt has no GB18030 converter");
    for (const Gb18030Cases::Case &c : Gb18030Cases::cases()) {
        QVERIFY2(Gb18030Cases::result(c, ourEncode, ourDecode) ==
                     Gb18030Cases::result(c, systemEncode, systemDecode),
                 qPrintable(c.describe()));
    }
}

void TestGb18030::randomBytesAsSystemConverter()
{
    if (!QStringDecoder("GB18030").isValid())
        QSKIP("this Qt has no GB18030 converter");
    // Bytes of every kind: ASCII, digits, lead bytes, trail-only bytes, 0x80, 0xFF.
    const QByteArray alphabet(
        "\x00\x30\x39\x41\x7f\x80\x81\x84\x85\x90\xa1\xa4\xe3\xfe\xff\x40\x31\x32\x9a\xa5", 20);
    QRandomGenerator random(20261214);
    for (int n = 0; n < 20000; ++n) {
        QByteArray bytes;
        const int length = 1 + random.bounded(10);
        for (int k = 0; k < length; ++k)
            bytes += random.bounded(4) == 0 ? char(random.bounded(256))
                                            : alphabet.at(random.bounded(alphabet.size()));
        QVERIFY2(ourDecode(bytes) == systemDecode(bytes), bytes.toHex(' ').constData());
    }
}

void TestGb18030::knownCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("GBK") << QStringLiteral("张三") << QByteArray("\xd5\xc5\xc8\xfd");
    QTest::newRow("euro sign") << QStringLiteral("€") << QByteArray("\xa2\xe3");
    QTest::newRow("four-byte, first") << QStringLiteral("\u0080") << QByteArray("\x81\x30\x81\x30");
    QTest::newRow("four-byte, last of the plane")
        << QStringLiteral("\uffff") << QByteArray("\x84\x31\xa4\x39");
    QTest::newRow("supplementary, first")
        << QString::fromUcs4(U"\U00010000") << QByteArray("\x90\x30\x81\x30");
    QTest::newRow("supplementary, last")
        << QString::fromUcs4(U"\U0010ffff") << QByteArray("\xe3\x32\x9a\x35");
}

void TestGb18030::knownCodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Gbk::encode(text), bytes);
    QCOMPARE(Gbk::decode(bytes), text);
}

QTEST_GUILESS_MAIN(TestGb18030)
#include "tst_gb18030.moc"
