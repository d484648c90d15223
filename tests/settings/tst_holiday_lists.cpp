// The enter and clear buttons of the holiday and weekend lists.
#include "attendance_settings.h"
#include "holiday_lists.h"
#include "recording_feedback.h"

#include <QTest>

class TestHolidayLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterHolidays_data();
    void enterHolidays();
    void enterWeekendDays_data();
    void enterWeekendDays();
    void clearLists_data();
    void clearLists();
};

void TestHolidayLists::enterHolidays_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("date"); // 法年 法月 法日 before the first click
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("nextDay");

    QTest::newRow("three days, then a line break")
        << QString() << QStringList{"2020", "10", "01"} << 3
        << QStringLiteral("2020-10-01,2020-10-02,2020-10-03,\r\n") << QStringLiteral("04");
    QTest::newRow("fourth day starts the next line")
        << QStringLiteral("2020-10-01,2020-10-02,2020-10-03,\r\n") << QStringList{"2020", "10", "04"} << 1
        << QStringLiteral("2020-10-01,2020-10-02,2020-10-03,\r\n2020-10-04,") << QStringLiteral("05");
    QTest::newRow("day 9 becomes 10") << QString() << QStringList{"2021", "05", "09"} << 1
                                      << QStringLiteral("2021-05-09,") << QStringLiteral("10");
    // The month is not advanced: the day wraps to 01.
    QTest::newRow("day 31 wraps") << QString() << QStringList{"2021", "05", "31"} << 2
                                  << QStringLiteral("2021-05-31,2021-05-01,") << QStringLiteral("02");
    QTest::newRow("fields taken as they stand")
        << QString() << QStringList{"21", "5", "6"} << 1 << QStringLiteral("21-5-6,") << QStringLiteral("07");
}

void TestHolidayLists::enterHolidays()
{
    QFETCH(QString, list);
    QFETCH(QStringList, date);
    QFETCH(int, clicks);
    QFETCH(QString, expected);
    QFETCH(QString, nextDay);

    AttendanceSettings s;
    RecordingFeedback feedback;
    s.setText(QStringLiteral("节假日编辑框"), list);
    s.setText(QStringLiteral("法年"), date.at(0));
    s.setText(QStringLiteral("法月"), date.at(1));
    s.setText(QStringLiteral("法日"), date.at(2));
    for (int i = 0; i < clicks; ++i)
        enterHoliday(s, feedback);
    QCOMPARE(s.text(QStringLiteral("节假日编辑框")), expected);
    QCOMPARE(s.text(QStringLiteral("法日")), nextDay);
    QCOMPARE(s.text(QStringLiteral("法月")), date.at(1));
    QVERIFY(feedback.entries().isEmpty());
}

void TestHolidayLists::enterWeekendDays_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("nextDay");

    QTest::newRow("two weekends") << QString() << QStringLiteral("03") << QStringLiteral("07") << 4
                                  << QStringLiteral("03-07,03-08,\r\n03-14,03-15,\r\n")
                                  << QStringLiteral("21");
    QTest::newRow("saturday only") << QString() << QStringLiteral("03") << QStringLiteral("07") << 1
                                   << QStringLiteral("03-07,") << QStringLiteral("08");
    QTest::newRow("three clicks") << QString() << QStringLiteral("03") << QStringLiteral("07") << 3
                                  << QStringLiteral("03-07,03-08,\r\n03-14,") << QStringLiteral("15");
    // A single Sunday after a hand-made entry that is not the day before.
    QTest::newRow("not the next day")
        << QStringLiteral("03-01,") << QStringLiteral("03") << QStringLiteral("07") << 1
        << QStringLiteral("03-01,03-07,\r\n") << QStringLiteral("08");
    QTest::newRow("day 31, step 1") << QString() << QStringLiteral("05") << QStringLiteral("31") << 1
                                    << QStringLiteral("05-31,") << QStringLiteral("01");
    QTest::newRow("day 31 ends a pair")
        << QStringLiteral("05-30,") << QStringLiteral("05") << QStringLiteral("31") << 1
        << QStringLiteral("05-30,05-31,\r\n") << QStringLiteral("01");
    QTest::newRow("pair across the month end")
        << QString() << QStringLiteral("05") << QStringLiteral("30") << 2
        << QStringLiteral("05-30,05-31,\r\n") << QStringLiteral("01");
}

void TestHolidayLists::enterWeekendDays()
{
    QFETCH(QString, list);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(int, clicks);
    QFETCH(QString, expected);
    QFETCH(QString, nextDay);

    AttendanceSettings s;
    RecordingFeedback feedback;
    s.setText(QStringLiteral("周末编辑框"), list);
    s.setText(QStringLiteral("周月"), month);
    s.setText(QStringLiteral("周天"), day);
    for (int i = 0; i < clicks; ++i)
        enterWeekendDay(s, feedback);
    QCOMPARE(s.text(QStringLiteral("周末编辑框")), expected);
    QCOMPARE(s.text(QStringLiteral("周天")), nextDay);
    QCOMPARE(s.text(QStringLiteral("周月")), month);
    QVERIFY(feedback.entries().isEmpty());
}

void TestHolidayLists::clearLists_data()
{
    QTest::addColumn<bool>("holidays");
    QTest::addColumn<bool>("answer");
    QTest::newRow("holidays, OK") << true << true;
    QTest::newRow("holidays, Cancel") << true << false;
    QTest::newRow("weekend, OK") << false << true;
    QTest::newRow("weekend, Cancel") << false << false;
}

void TestHolidayLists::clearLists()
{
    QFETCH(bool, holidays);
    QFETCH(bool, answer);

    const QString list = holidays ? QStringLiteral("节假日编辑框") : QStringLiteral("周末编辑框");
    const QString other = holidays ? QStringLiteral("周末编辑框") : QStringLiteral("节假日编辑框");
    AttendanceSettings s;
    s.setText(list, QStringLiteral("01-01,"));
    s.setText(other, QStringLiteral("02-02,"));
    RecordingFeedback feedback;
    feedback.setNextAnswer(answer);

    const bool cleared = holidays ? clearHolidays(s, feedback) : clearWeekendDays(s, feedback);
    QCOMPARE(cleared, answer);
    QCOMPARE(s.text(list), answer ? QString() : QStringLiteral("01-01,"));
    QCOMPARE(s.text(other), QStringLiteral("02-02,"));
    QCOMPARE(feedback.entries().size(), 1);
    const RecordingFeedback::Entry &asked = feedback.entries().first();
    QVERIFY(asked.question);
    QCOMPARE(asked.title, QStringLiteral("注意"));
    QCOMPARE(asked.text, holidays ? QStringLiteral("您确定要全部清空输入的法定节假日吗？")
                                  : QStringLiteral("您确定要全部清空输入的周末吗？"));
}

QTEST_GUILESS_MAIN(TestHolidayLists)
#include "tst_holiday_lists.moc"
