// The format layer's own rules: one set of quoting rules for delimited text,
// one decoding of outside text, and the one sniffer that picks a file's reader.
#include "csv.h"
#include "gbk_text.h"
#include "table_file.h"
#include "text_decoding.h"
#include "workbook_package.h"

#include <QTest>

using Rows = QList<QStringList>;

// Qt Test runs each `_data` slot to fill a table, then runs its partner slot once per row, with
// QFETCH reading that row's columns.
class TestFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csvRecords_data();
    void csvRecords();
    void csvWrittenFieldsReadBack();
    void outsideTextDecodes_data();
    void outsideTextDecodes();
    void tableFilePicksTheReader_data();
    void tableFilePicksTheReader();
    void textTableHandsOutWantedColumns();
    void cellReferences_data();
    void cellReferences();
};

void TestFormats::csvRecords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<Rows>("rows");
    // The 1-based line on which each record starts, as Csv::parse reports through its third
    // argument.
    QTest::addColumn<QList<int>>("lines");

    const QChar comma(QLatin1Char(','));
    QTest::newRow("plain") << QStringLiteral("a,b\r\nc,d\n") << comma
                           << Rows{{"a", "b"}, {"c", "d"}} << QList<int>{1, 2};
    QTest::newRow("no final break") << QStringLiteral("a,b\nc,") << comma << Rows{{"a", "b"}, {"c", ""}}
                                    << QList<int>{1, 2};
    QTest::newRow("blank line is one empty field") << QStringLiteral("a\n\nb\n") << comma
                                                   << Rows{{"a"}, {""}, {"b"}} << QList<int>{1, 2, 3};
    // A CR alone breaks a line just as LF and CRLF do.
    QTest::newRow("lone CR ends a line") << QStringLiteral("a\rb") << comma << Rows{{"a"}, {"b"}}
                                         << QList<int>{1, 2};
    QTest::newRow("quoted delimiter and quote")
        << QStringLiteral("\"x,y\",\"say \"\"hi\"\"\"\n") << comma << Rows{{"x,y", "say \"hi\""}}
        << QList<int>{1};
    // A line break inside quotes is text, and the next record starts on
    // the line after it.
    QTest::newRow("quoted line break") << QStringLiteral("\"two\nlines\",z\nnext\n") << comma
                                       << Rows{{"two\nlines", "z"}, {"next"}} << QList<int>{1, 3};
    // Spaces before an opening quote are dropped, so the quote still opens a quoted field and the
    // comma inside it stays text.
    QTest::newRow("blanks before the quote dropped") << QStringLiteral("a,  \"b,c\"\n") << comma
                                                     << Rows{{"a", "b,c"}} << QList<int>{1};
    QTest::newRow("quote inside a field is text") << QStringLiteral("5\"3,x\n") << comma
                                                  << Rows{{"5\"3", "x"}} << QList<int>{1};
    // Text after the closing quote is appended to the field: "a"b becomes ab.
    QTest::newRow("text after the closing quote") << QStringLiteral("\"a\"b,c\n") << comma
                                                  << Rows{{"ab", "c"}} << QList<int>{1};
    // With no closing quote, the field runs to the end of the text and takes in the line break and
    // the comma, giving a single record.
    QTest::newRow("unclosed quote runs to the end") << QStringLiteral("\"a,b\nc") << comma
                                                    << Rows{{"a,b\nc"}} << QList<int>{1};
    // With tab as the delimiter, a comma is plain field text.
    QTest::newRow("tab") << QStringLiteral("a\tb,c\n") << QChar(QLatin1Char('\t')) << Rows{{"a", "b,c"}}
                         << QList<int>{1};
}

void TestFormats::csvRecords()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(Rows, rows);
    QFETCH(QList<int>, lines);
    QList<int> read;
    // parse fills `read` with the start line of each record, in the same order as the rows it
    // returns.
    QCOMPARE(Csv::parse(text, delimiter, &read), rows);
    QCOMPARE(read, lines);
}

void TestFormats::csvWrittenFieldsReadBack()
{
    // Each field needs different handling: non-ASCII text, an embedded comma, quotes, a CRLF
    // inside the field, outer spaces, an empty field, and a semicolon that is not the delimiter.
    const QStringList fields{QStringLiteral("张三"), QStringLiteral("a,b"), QStringLiteral("\"q\""),
                             QStringLiteral("two\r\nlines"), QStringLiteral("  padded "), QString(),
                             QStringLiteral("x;y")};
    const QString text = Csv::line(fields) + Csv::line({QStringLiteral("end")});
    QCOMPARE(Csv::parse(text), (Rows{fields, {QStringLiteral("end")}}));
    QCOMPARE(Csv::field(QStringLiteral("plain")), QStringLiteral("plain"));
    // Csv::field quotes only when the text needs it: "x;y" is quoted once ';' is the delimiter.
    QCOMPARE(Csv::field(QStringLiteral("x;y"), QLatin1Char(';')), QStringLiteral("\"x;y\""));
    // The delimiter a file uses, by the first lines' largest count.
    QCOMPARE(Csv::delimiter(QStringLiteral("打卡记录\n姓名;部门;时间\n张三;一部;8:00\n")), QChar(u';'));
    // A text whose lines contain no candidate delimiter falls back to a comma.
    QCOMPARE(Csv::delimiter(QStringLiteral("one column\n")), QChar(u','));
}

void TestFormats::outsideTextDecodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("text");

    const QString name = QStringLiteral("张三,考勤");
    // The little-endian case is a byte order mark followed by the string's UTF-16 code units,
    // copied as they are stored.
    const QByteArray utf16le = QByteArray("\xFF\xFE") +
                               QByteArray(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
    // The big-endian form is built by hand, high byte first, after its own byte order mark.
    QByteArray utf16be = QByteArray("\xFE\xFF");
    for (QChar c : name)
        utf16be += char(c.unicode() >> 8) + QByteArray(1, char(c.unicode() & 0xFF));
    QTest::newRow("utf-8") << name.toUtf8() << QString() << name;
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + name.toUtf8() << QString() << name;
    QTest::newRow("utf-16 le") << utf16le << QString() << name;
    QTest::newRow("utf-16 be") << utf16be << QString() << name;
    // No charset is declared here, so the decoder must tell GB18030 bytes from UTF-8 on its own.
    QTest::newRow("gb18030") << Gbk::encode(name) << QString() << name;
    QTest::newRow("declared gbk") << Gbk::encode(name) << QStringLiteral("GBK") << name;
    // A UTF-8 byte order mark wins over a declared charset that disagrees with it.
    QTest::newRow("mark beats the declaration") << name.toUtf8().prepend("\xEF\xBB\xBF")
                                                << QStringLiteral("gb2312") << name;
    // An unrecognised charset name is ignored, and the encoding is guessed as if none had been
    // declared.
    QTest::newRow("unknown declaration guessed") << name.toUtf8() << QStringLiteral("x-nothing") << name;
}

void TestFormats::outsideTextDecodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, charset);
    QFETCH(QString, text);
    // An empty charset column selects the one-argument overload.
    QCOMPARE(charset.isEmpty() ? TextDecoding::decode(bytes) : TextDecoding::decode(bytes, charset), text);
}

void TestFormats::tableFilePicksTheReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("binary");

    // Terminal log lines: a space-padded number, a timestamp and numeric flags, separated by tabs.
    const QByteArray attlog("    42\t2026-11-02 08:01:05\t1\t0\t1\t0\n    42\t2026-11-02 17:30:00\t1\t1\t1\t0\n");
    // The reader is chosen by the content, not the file name: package bytes named .xls still open
    // as a Workbook.
    QTest::newRow("xlsx by content") << QByteArray("PK\x03\x04rest", 8) << "a.xls" << int(TableKind::Workbook)
                                     << false;
    // These leading bytes select the old workbook reader even though the name ends in .xlsx.
    QTest::newRow("xls by content") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "x" << "a.xlsx"
                                    << int(TableKind::OldWorkbook) << false;
    QTest::newRow("terminal log, any name") << attlog << "1_attlog.dat" << int(TableKind::TerminalLog) << false;
    QTest::newRow("html saved as xls") << QByteArray("<html><body><table><tr><td>姓名</td></tr></table>")
                                       << "a.xls" << int(TableKind::HtmlTable) << false;
    QTest::newRow("csv") << QByteArray("姓名,时间\n张三,8:00\n") << "a.csv" << int(TableKind::TextTable) << false;
    // UTF-16LE text with a byte order mark is still recognised as a delimited text table.
    QTest::newRow("utf-16 tsv") << QByteArray("\xFF\xFEn\0a\0\t\0b\0", 10) << "a.tsv"
                                << int(TableKind::TextTable) << false;
    // Text content alone is not enough; a name that is not a table type gives None.
    QTest::newRow("text not named a table") << QByteArray("姓名,时间\n") << "notes.doc" << int(TableKind::None)
                                            << false;
    // Bytes that look like a picture are marked binary and get no reader, even under a .csv name.
    QTest::newRow("picture named csv") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << "a.csv"
                                       << int(TableKind::None) << true;
    QTest::newRow("empty") << QByteArray() << "a.csv" << int(TableKind::None) << false;
}

void TestFormats::tableFilePicksTheReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, binary);
    const TableFile file = TableFile::open(bytes, name);
    QCOMPARE(int(file.kind), kind);
    // A source exists exactly when a kind other than None was picked.
    QCOMPARE(file.source != nullptr, kind != int(TableKind::None));
    QCOMPARE(file.binary, binary);
}

void TestFormats::textTableHandsOutWantedColumns()
{
    // A title line, then a ';' header with a quoted field that holds ';', then a data row whose
    // quoted field holds a line break.
    const QByteArray bytes = QStringLiteral("标题\n姓名;部门;\"备注;长\"\n张三;一部;\"两\n行\"\n").toUtf8();
    TableFile file = TableFile::open(bytes, QStringLiteral("a.txt"));
    QVERIFY(file.source);
    QVERIFY(file.source->open(bytes));
    QVERIFY(file.source->usedRowCount() >= 3);
    // Bits 0 and 2 ask for the first and third columns, and texts stays indexed by column number.
    file.source->setWantedColumns(0b101);
    SheetRow row;
    QStringList seen;
    while (file.source->readRow(row))
        seen << QString::number(row.index) + QLatin1Char(':') + row.texts[0] + QLatin1Char('|') + row.texts[2];
    // The title row has no third column, so it reads empty; row.index counts records, so the row
    // after a quoted line break is still index 2.
    QCOMPARE(seen, (QStringList{QStringLiteral("0:标题|"), QStringLiteral("1:姓名|备注;长"),
                                QStringLiteral("2:张三|两\n行")}));
}

void TestFormats::cellReferences_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    // Columns and rows are 1-based: B is 2, AA is 27, and XFD1048576 is the largest pair.
    QTest::newRow("B12") << "B12" << 2 << 12;
    QTest::newRow("AA1") << "AA1" << 27 << 1;
    QTest::newRow("XFD1048576") << "XFD1048576" << 16384 << 1048576;
    QTest::newRow("no row") << "B" << -1 << -1;
    QTest::newRow("no column") << "12" << -1 << -1;
    // Row 0, trailing text, $ markers and a four-letter column are each rejected.
    QTest::newRow("row 0") << "A0" << -1 << -1;
    QTest::newRow("trailing text") << "A1x" << -1 << -1;
    QTest::newRow("absolute") << "$A$1" << -1 << -1;
    QTest::newRow("four letters") << "ABCD1" << -1 << -1;
}

void TestFormats::cellReferences()
{
    QFETCH(QString, reference);
    QFETCH(int, column);
    QFETCH(int, row);
    const auto position = WorkbookPackage::cellReference(reference);
    // A column of -1 in the table means no value is expected.
    QCOMPARE(position.has_value(), column > 0);
    if (position) {
        QCOMPARE(position->first, column);
        QCOMPARE(position->second, row);
    }
}

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
