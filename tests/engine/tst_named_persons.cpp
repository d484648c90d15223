/*
 * Checks how the named-person list is read and reported. The file's first line is an allowance in
 * minutes, and each following line is a name. NamedPersons::load must accept UTF-8, with or
 * without a byte-order mark, and GB18030, each with LF or CR LF line ends, and must reject a
 * non-numeric first line. A StatisticsRun over a small sheet must then report, in one information
 * message after its own success message, the listed names no person on the sheet carries.
 */
#include "attendance_settings.h"
#include "check_in_sheet.h"
#include "file_io.h"
#include "gbk_text.h"
#include "named_persons.h"
#include "recording_feedback.h"
#include "statistics_run.h"

#include <QTemporaryDir>
#include <QTest>

// The named-person list as people write it: in the encoding of their editor,
// with the names they believe the sheet holds.
class TestNamedPersons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheEncodingItWasWrittenIn_data();
    void readsTheEncodingItWasWrittenIn();
    void namesNoPersonCarriesAreReportedOnce_data();
    void namesNoPersonCarriesAreReportedOnce();
};

namespace {

// An allowance of 30 minutes for two names.
const QString kList = QStringLiteral("30\n张三\n欧阳明月\n");

// Only name, department and date vary between rows. The fixed 08:30:00 check-in gives every row
// the same time.
CheckInRow row(const QString &name, const QString &department, const QString &date)
{
    CheckInRow r;
    r.name = name;
    r.department = department;
    r.date = date;
    r.time = QStringLiteral("08:30:00");
    return r;
}

} // namespace

void TestNamedPersons::readsTheEncodingItWasWrittenIn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::newRow("UTF-8") << kList.toUtf8() << true;
    // The byte-order mark is prepended as raw bytes, so it comes ahead of the encoded text.
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + kList.toUtf8() << true;
    QTest::newRow("GB18030") << Gbk::encode(kList) << true;
    QString windowsLines = kList;
    windowsLines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QTest::newRow("GB18030, CR LF") << Gbk::encode(windowsLines) << true;
    QTest::newRow("UTF-8 with byte-order mark, CR LF")
        << QByteArray("\xEF\xBB\xBF") + windowsLines.toUtf8() << true;
    // The first line is checked whatever the encoding.
    QTest::newRow("first line not a number") << QStringLiteral("三十\n张三\n").toUtf8() << false;
}

void TestNamedPersons::readsTheEncodingItWasWrittenIn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    // The file is written under the default name, in a temporary directory that is removed after
    // the test.
    const QString path = dir.filePath(NamedPersons::defaultFileName());
    QVERIFY(FileIo::writeAtomically(path, bytes));
    bool loaded = false;
    const NamedPersons named = NamedPersons::load(path, &loaded);
    QCOMPARE(loaded, ok);
    if (!ok) {
        // A failed load must leave no names behind.
        QVERIFY(named.isEmpty());
        return;
    }
    QCOMPARE(named.allowance(), 30);
    // 张三 is looked up in its formatted form, which the sheet's names take. 欧阳明月 is looked up as
    // written.
    QCOMPARE(named.allowanceFor(formatPersonName(QStringLiteral("张三"))), 30);
    QCOMPARE(named.allowanceFor(QStringLiteral("欧阳明月")), 30);
    QCOMPARE(named.allowanceFor(formatPersonName(QStringLiteral("李四"))), 0);
    // Against an empty set of sheet names, every listed name is missing, in list order.
    QCOMPARE(named.namesMissingFrom({}), (QStringList{QStringLiteral("张三"), QStringLiteral("欧阳明月")}));
}

void TestNamedPersons::namesNoPersonCarriesAreReportedOnce_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("missing");
    // Both the written and the spaced form of 张三 must match the sheet's 张三, so nothing is
    // reported.
    QTest::newRow("every name found")
        << QStringList{QStringLiteral("张三"), QStringLiteral("张  三")} << QString();
    // 赵六 appears twice but is reported once. Names keep the order of their first appearance and
    // are joined with 、.
    QTest::newRow("two not found, in list order")
        << QStringList{QStringLiteral("赵六"), QStringLiteral("张三"), QStringLiteral("王五"),
                       QStringLiteral("赵六")}
        << QStringLiteral("赵六、王五");
    // 25 names, 员工00 to 员工24. Only the first 20 are spelled out, followed by the total.
    QStringList many;
    for (int i = 0; i < 25; ++i)
        many.append(QStringLiteral("员工%1").arg(i, 2, 10, QLatin1Char('0')));
    QTest::newRow("a long list is cut short")
        << many
        << QStringLiteral(
               "员工00、员工01、员工02、员工03、员工04、员工05、员工06、员工07、员工08、员工09、"
               "员工10、员工11、员工12、员工13、员工14、员工15、员工16、员工17、员工18、员工19 等25人");
}

void TestNamedPersons::namesNoPersonCarriesAreReportedOnce()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, missing);
    AttendanceSettings settings;
    RecordingFeedback feedback;
    settings.setText(QStringLiteral("周末编辑框"), QStringLiteral("11-01,11-07,"));
    settings.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    settings.setText(QStringLiteral("签日2"), QStringLiteral("30"));
    QVERIFY(settings.updateMonthLength(feedback));
    // Clearing here drops the settings' own messages, so only the run's entries are examined.
    feedback.clear();

    // 张三 works in two departments; a person of the sheet who is not listed changes nothing.
    const QList<CheckInRow> rows = {
        row(QStringLiteral("张三"), QStringLiteral("生产部"), QStringLiteral("2026-11-02")),
        row(QStringLiteral("李四"), QStringLiteral("生产部"), QStringLiteral("2026-11-02")),
        row(QStringLiteral("张三"), QStringLiteral("保安部"), QStringLiteral("2026-11-03"))};
    QTemporaryDir dir;
    // The names are given with an allowance of 30. 李四, who is not listed, changes nothing in the
    // report.
    StatisticsRun run(settings, feedback, dir.path(), NamedPersons(30, listed));
    QVERIFY(run.run(std::span<const CheckInRow>(rows.constData(), rows.size())));

    // Only entries titled 名单提示 belong to the named-person report.
    QStringList notes;
    for (const RecordingFeedback::Entry &e : feedback.entries()) {
        if (e.title == QStringLiteral("名单提示"))
            notes.append(e.text);
    }
    if (missing.isEmpty()) {
        QVERIFY2(notes.isEmpty(), qPrintable(notes.join(QLatin1Char('\n'))));
        return;
    }
    QCOMPARE(notes.size(), 1);
    // The names stand between the full-width colon and the full-width full stop of the message.
    QVERIFY2(notes.constFirst().contains(QStringLiteral("：") + missing + QStringLiteral("。")),
             qPrintable(notes.constFirst()));
    // It comes after the run's own message of success.
    QCOMPARE(feedback.entries().constLast().title, QStringLiteral("名单提示"));
    QCOMPARE(feedback.entries().constLast().icon, MessageIcon::Information);
}

QTEST_GUILESS_MAIN(TestNamedPersons)
#include "tst_named_persons.moc"
