// The enter and clear buttons of the holiday and weekend lists: each enter
// appends the date in the entry fields and steps them on, so consecutive
// dates go in with repeated clicks.
#pragma once

class AttendanceSettings;
class UserFeedback;

// Appends 法年-法月-法日 to the holiday list and moves 法日 on by one day.
void enterHoliday(AttendanceSettings &settings, UserFeedback &feedback);

// Appends 周月-周天 to the weekend list and moves 周天 on to the next weekend
// day: the next day after a Saturday, six days after a complete pair.
void enterWeekendDay(AttendanceSettings &settings, UserFeedback &feedback);

// Ask first; return whether the list was emptied.
bool clearHolidays(AttendanceSettings &settings, UserFeedback &feedback);
bool clearWeekendDays(AttendanceSettings &settings, UserFeedback &feedback);
