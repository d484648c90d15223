// Saving the bundled example check-in sheet, and reading it back as the import would.
#include "check_in_sheet.h"
#include "check_in_template.h"
#include "recording_feedback.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestCheckInTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTemplateIntoFolder();
    void reportsUnwritableFolder_data();
    void reportsUnwritableFolder();
    void templateReadsAsCheckInSheet();
};

// The call returns the path of the copy it wrote and gives no feedback on success.
void TestCheckInTemplate::writesTemplateIntoFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingFeedback feedback;

    const QString path = writeCheckInTemplate(dir.path(), feedback);

    QVERIFY(feedback.entries().isEmpty());
    // The folder path is escaped because a temporary path may contain regex metacharacters. The
    // file name must end in exactly three digits before .xls.
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(dir.path()) +
                                     QStringLiteral("/签到表模板_[0-9]{3}\\.xls$"));
    QVERIFY2(pattern.match(path).hasMatch(), qPrintable(path));

    const QByteArray bytes = checkInTemplateBytes();
    QVERIFY(bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))); // a legacy compound-document workbook
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file on disk must equal the bundled bytes, one for one.
    QCOMPARE(written.readAll(), bytes);
}

void TestCheckInTemplate::reportsUnwritableFolder_data()
{
    QTest::addColumn<QString>("relativeFolder");
    QTest::newRow("missing folder") << QStringLiteral("no/such/folder");
    // Two folders that cannot take the file: a nested path that does not exist, and a path that
    // names a regular file.
    QTest::newRow("folder is a file") << QStringLiteral("plain_file");
}

void TestCheckInTemplate::reportsUnwritableFolder()
{
    QFETCH(QString, relativeFolder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The plain file is created for every row, so the "folder is a file" case has something to
    // collide with.
    QFile plain(dir.filePath(QStringLiteral("plain_file")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    RecordingFeedback feedback;

    const QString path = writeCheckInTemplate(dir.filePath(relativeFolder), feedback);

    // Failure is shown by an empty path and exactly one error message, shown as a plain notice and
    // not as a question.
    QVERIFY(path.isEmpty());
    QCOMPARE(feedback.entries().size(), 1);
    const RecordingFeedback::Entry &entry = feedback.entries().first();
    QCOMPARE(entry.title, QStringLiteral("保存失败"));
    QCOMPARE(entry.text, QStringLiteral("保存签到表模板失败，请更换文档保存目录。"));
    QCOMPARE(entry.icon, MessageIcon::Error);
    QVERIFY(!entry.question);
}

void TestCheckInTemplate::templateReadsAsCheckInSheet()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingFeedback feedback;
    const QString path = writeCheckInTemplate(dir.path(), feedback);
    QVERIFY(!path.isEmpty());

    CheckInSheet sheet;
    QVERIFY2(sheet.open(path), qPrintable(sheet.errorMessage()));
    QVERIFY2(sheet.checkHeader(), qPrintable(sheet.errorMessage()));
    // Row 1 names the period the sheet covers, as the attendance service writes it.
    QCOMPARE(sheet.titleRowText(), QStringLiteral("统计时间：2026-11-01 至 2026-11-30"));

    // The date and time patterns check only shape. A day such as 39 would pass, so the values
    // themselves are not validated here.
    const QRegularExpression date(QStringLiteral("^2026-11-[0-3][0-9]$"));
    const QRegularExpression time(QStringLiteral("^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$"));
    int rows = 0;
    int photoLinks = 0;
    int remarks = 0;
    CheckInRow row;
    while (sheet.nextRow(row)) {
        ++rows;
        // Data rows must be contiguous from row 4, with no gaps or skipped rows.
        QCOMPARE(row.sheetRow, rows + 3);
        QVERIFY(!row.name.isEmpty());
        QVERIFY(!row.department.isEmpty());
        QVERIFY2(date.match(row.date).hasMatch(), qPrintable(row.date));
        QVERIFY2(time.match(row.time).hasMatch(), qPrintable(row.time));
        if (!row.remark.isEmpty())
            ++remarks;
        for (const QString &link : row.photoLinks) {
            if (link.isEmpty())
                continue;
            QVERIFY2(link.startsWith(QStringLiteral("https://")), qPrintable(link));
            ++photoLinks;
        }
    }
    sheet.close();

    // Thresholds rather than exact counts: more than 300 rows, at least one remark, and more than
    // one link for every two rows.
    QVERIFY(rows > 300);
    QVERIFY(remarks > 0);
    QVERIFY(photoLinks > rows / 2);
    QVERIFY(feedback.entries().isEmpty());
}

QTEST_GUILESS_MAIN(TestCheckInTemplate)
#include "tst_check_in_template.moc"
