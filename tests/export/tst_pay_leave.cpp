// The pay workbook with approved leave: the leave days per kind and the leave
// deduction after the last column, 补扣 taking the deduction by formula, the
// existing formulas unchanged, and stored values that LibreOffice computes too.
#include "attendance_settings.h"
#include "pay_workbook.h"
#include "recording_feedback.h"
#include "spreadsheet_check.h"
#include "zip_entries.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestPayLeave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leaveColumnsAndCorrection();
};

void TestPayLeave::leaveColumnsAndCorrection()
{
    AttendanceSettings settings;
    settings.setText(QStringLiteral("事假扣"), QStringLiteral("150"));
    settings.setText(QStringLiteral("病假扣"), QStringLiteral("050"));
    const QStringList zeros(11, QStringLiteral("0"));
    PayWorkbookSheet sheet;
    sheet.department = QStringLiteral("生产部");
    sheet.withLeave = true;
    PayWorkbookPerson leave{QStringLiteral("赵  六"), zeros, QStringLiteral("7"), QStringLiteral("0"),
                            {1.0, 0.5, 0, 0, 0, 0, 0}};
    QStringList late = zeros;
    late[7] = QStringLiteral("2"); // two late arrivals, 10 yuan each
    PayWorkbookPerson other{QStringLiteral("钱  七"), late, QStringLiteral("14"), QStringLiteral("1.5"),
                            {0, 0, 0, 0, 0, 0, 0}};
    sheet.persons = {leave, other};

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pay.xlsx"));
    RecordingFeedback feedback;
    PayWorkbookWriter writer(settings, QStringLiteral("2026年11月"), 21);
    QVERIFY(writer.open(path, feedback));
    QVERIFY(writer.addSheet(sheet, feedback));
    QVERIFY(writer.close(feedback));

    const QString xml = QString::fromUtf8(zipEntries(path).value(QStringLiteral("xl/worksheets/sheet1.xml")));
    const auto cell = [&xml](const QString &ref) {
        const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*>(.*?)</c>").arg(ref));
        return re.match(xml).captured(1);
    };
    // 1 day 事假 × 150 + half a day 病假 × 50 = 175, taken into 补扣 and so into the pay.
    QCOMPARE(cell(QStringLiteral("Y3")), QStringLiteral("<f>R3*150+S3*050+T3*000+U3*000+V3*000+W3*000+X3*000</f><v>175</v>"));
    QCOMPARE(cell(QStringLiteral("M3")), QStringLiteral("<f>-Y3</f><v>-175</v>"));
    QVERIFY(cell(QStringLiteral("N3")).contains(QStringLiteral("+M3")));
    QVERIFY(cell(QStringLiteral("N3")).endsWith(QStringLiteral("<v>-175</v>")));
    QCOMPARE(cell(QStringLiteral("M4")), QStringLiteral("<f>-Y4</f><v>0</v>"));
    QCOMPARE(cell(QStringLiteral("Y5")), QStringLiteral("<f>SUM(Y3:Y4)</f><v>175</v>"));

    if (SpreadsheetCheck::program().isEmpty())
        QSKIP("No spreadsheet program (soffice) installed: the recalculation is not compared.");
    QString error;
    const QStringList differ = SpreadsheetCheck::disagreements(path, dir.filePath(QStringLiteral("check")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestPayLeave)
#include "tst_pay_leave.moc"
