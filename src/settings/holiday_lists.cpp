#include "holiday_lists.h"

#include "attendance_settings.h"
#include "user_feedback.h"

namespace {

const QString &holidayList()
{
    static const QString name = QStringLiteral("节假日编辑框");
    return name;
}

const QString &weekendList()
{
    static const QString name = QStringLiteral("周末编辑框");
    return name;
}

bool clearList(const QString &listName, const QString &question, AttendanceSettings &settings,
               UserFeedback &feedback)
{
    if (!feedback.askQuestion(QStringLiteral("注意"), question))
        return false;
    settings.setText(listName, QString());
    return true;
}

} // namespace

void enterHoliday(AttendanceSettings &settings, UserFeedback &feedback)
{
    const QString day = QStringLiteral("法日");
    QString list = settings.text(holidayList());
    list += settings.text(QStringLiteral("法年")) + QLatin1Char('-') + settings.text(QStringLiteral("法月")) +
            QLatin1Char('-') + settings.text(day) + QLatin1Char(',');
    // Three holidays to a line keeps the list readable in its box.
    if (list.count(QLatin1Char(',')) % 3 == 0)
        list += QStringLiteral("\r\n");
    settings.setText(holidayList(), list);

    // The month is not advanced: a day past the end wraps to "01" and the
    // user sets the month by hand.
    settings.setText(day, QString::number(settings.value(day) + 1));
    settings.normalise(day, feedback);
}

void enterWeekendDay(AttendanceSettings &settings, UserFeedback &feedback)
{
    const QString day = QStringLiteral("周天");
    QString list = settings.text(weekendList());
    const bool firstEntry = !list.contains(QLatin1Char(','));
    list += settings.text(QStringLiteral("周月")) + QLatin1Char('-') + settings.text(day) + QLatin1Char(',');

    // Weekend days come in Saturday-Sunday pairs: after a day that directly
    // follows the previous entry the pair is complete and the next Saturday is
    // six days on; otherwise the Sunday is next. The previous entry's day is
    // read at a fixed distance from the end, so a line break there reads as 0
    // and starts a new pair.
    int step = 1;
    if (!firstEntry) {
        const int entered = settingTextToInt(list.right(3).chopped(1));
        const qsizetype previousAt = list.size() - 9;
        const int previous = previousAt >= 0 ? settingTextToInt(list.mid(previousAt, 2)) : 0;
        if (entered - previous - 1 == 0)
            step = 6;
    }
    settings.setText(day, QString::number(settings.value(day) + step));

    if (list.count(QLatin1Char(',')) % 2 == 0)
        list += QStringLiteral("\r\n");
    settings.setText(weekendList(), list);

    settings.normalise(day, feedback);
}

bool clearHolidays(AttendanceSettings &settings, UserFeedback &feedback)
{
    return clearList(holidayList(), QStringLiteral("您确定要全部清空输入的法定节假日吗？"), settings,
                     feedback);
}

bool clearWeekendDays(AttendanceSettings &settings, UserFeedback &feedback)
{
    return clearList(weekendList(), QStringLiteral("您确定要全部清空输入的周末吗？"), settings, feedback);
}
