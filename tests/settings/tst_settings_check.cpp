#include "attendance_settings.h"
#include "recording_feedback.h"
#include "settings_fields.h"

#include <QTest>

// The whole-settings check a run makes first: every stored field against its
// own focus-out rule, the first refused one named with where it is and what
// it takes.
class TestSettingsCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsPass();
    void everyRefusingFieldStopsTheRun();
    void acceptedOddTextsPass_data();
    void acceptedOddTextsPass();
    void firstOffendingFieldIsNamed();
};

void TestSettingsCheck::defaultsPass()
{
    AttendanceSettings settings;
    RecordingFeedback feedback;
    QVERIFY(!settings.firstRefusedField());
    QVERIFY(settings.checkBeforeRun(feedback));
    QVERIFY(feedback.entries().isEmpty());
}

// One value past the range of each field whose rule refuses anything; the
// date-entry fields are no settings and never stop a run.
void TestSettingsCheck::everyRefusingFieldStopsTheRun()
{
    int checked = 0;
    for (const SettingField &f : settingFields()) {
        QString bad;
        switch (f.kind) {
        case FieldKind::Hour:
            bad = QStringLiteral("24");
            break;
        case FieldKind::Minute:
            bad = QStringLiteral("60");
            break;
        case FieldKind::Month:
        case FieldKind::MonthEntry:
            bad = QStringLiteral("13");
            break;
        case FieldKind::February:
            bad = QStringLiteral("27");
            break;
        default:
            continue;
        }
        AttendanceSettings settings;
        settings.setText(f.name, bad);
        RecordingFeedback feedback;
        if (!f.stored) {
            QVERIFY2(settings.checkBeforeRun(feedback), qPrintable(f.name));
            continue;
        }
        ++checked;
        QCOMPARE(settings.firstRefusedField(), &f);
        QVERIFY2(!settings.checkBeforeRun(feedback), qPrintable(f.name));
        QCOMPARE(feedback.entries().size(), 1);
        const QString text = feedback.entries().constFirst().text;
        QVERIFY2(text.contains(settingFieldPlace(f)) && text.contains(bad) && text.contains(fieldRuleRange(f)),
                 qPrintable(text));
        // The rule the focus-out applies says the same.
        RecordingFeedback focus;
        QVERIFY(!settings.normalise(f.name, focus));
        QCOMPARE(focus.entries().constFirst().text.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("输入格式错误：请检查后重新输入！"));
        QCOMPARE(focus.entries().constFirst().text.section(QLatin1Char('\n'), 1), fieldRefusalDetail(f, bad));
    }
    QCOMPARE(checked, 52 + 2 + 1); // the window fields, the period months and February
}

void TestSettingsCheck::acceptedOddTextsPass_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // Texts the rules rewrite or take as they are: nothing to stop a run for.
    QTest::newRow("hour not padded") << QStringLiteral("早时1") << QStringLiteral("7");
    QTest::newRow("hour letters") << QStringLiteral("早时1") << QStringLiteral("ab");
    QTest::newRow("money of four digits") << QStringLiteral("节费") << QStringLiteral("1000");
    QTest::newRow("offset with no bound") << QStringLiteral("通中") << QStringLiteral("99");
    QTest::newRow("day past the month") << QStringLiteral("签日1") << QStringLiteral("40");
    QTest::newRow("february 29") << QStringLiteral("二月天数框") << QStringLiteral("29");
}

void TestSettingsCheck::acceptedOddTextsPass()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    AttendanceSettings settings;
    settings.setText(field, text);
    RecordingFeedback feedback;
    QVERIFY(settings.checkBeforeRun(feedback));
    QVERIFY(feedback.entries().isEmpty());
}

void TestSettingsCheck::firstOffendingFieldIsNamed()
{
    AttendanceSettings settings;
    settings.setText(QStringLiteral("晚时上1"), QStringLiteral("31"));
    settings.setText(QStringLiteral("签月2"), QStringLiteral("14"));
    RecordingFeedback feedback;
    QVERIFY(!settings.checkBeforeRun(feedback));
    // 签月2 comes first in the table (and in a scheme file).
    const QString text = feedback.entries().constFirst().text;
    QVERIFY2(text.contains(QStringLiteral("签到表统计时间 结束月份")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("时间及节日设置")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("晚班签到时间")));
}

QTEST_MAIN(TestSettingsCheck)
#include "tst_settings_check.moc"
