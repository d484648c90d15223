// The example check-in sheet as the calendar and exceptions views are tested
// on it: written into a window fixture's folder and imported for November
// 2026 with that month's weekends and one holiday.
#pragma once

#include "app_test_doubles.h"
#include "check_in_template.h"
#include "recording_feedback.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

namespace ExampleMonth {

inline const QString kWeekends =
    QStringLiteral("11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,");

// The sheet's path; empty when it could not be written.
inline QString writeSheet(WindowFixture &fixture)
{
    RecordingFeedback feedback;
    const QString folder = fixture.dir.filePath(QStringLiteral("sheets"));
    return QDir().mkpath(folder) ? writeCheckInTemplate(folder, feedback) : QString();
}

// Opens the window on the sheet and runs it with November's settings.
inline MainWindow &import(WindowFixture &fixture, const QString &sheet)
{
    MainWindow &w = fixture.open({sheet});
    AttendanceSettings &s = w.settings();
    s.setText(QStringLiteral("签月1"), QStringLiteral("11"));
    s.setText(QStringLiteral("签日1"), QStringLiteral("01"));
    s.setText(QStringLiteral("签月2"), QStringLiteral("11"));
    s.setText(QStringLiteral("签日2"), QStringLiteral("30"));
    s.setText(QStringLiteral("周末编辑框"), kWeekends);
    s.setText(QStringLiteral("节假日编辑框"), QStringLiteral("2026-11-11,"));
    s.updateMonthLength(fixture.messages);
    QTest::mouseClick(fixture.find<QPushButton>(QStringLiteral("设置按钮")), Qt::LeftButton);
    return w;
}

} // namespace ExampleMonth
