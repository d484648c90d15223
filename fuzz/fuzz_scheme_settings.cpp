// The scheme settings file: the fixed-width fields and the four lists split
// at their markers, then everything a settings load does with the values
// (month length, the date-entry fields, the focus-out rules) and a store.
//
// Besides not crashing, one promise is checked: when the loaded fields pass
// the store check, storing them and loading the result gives the same fields.
#include "fuzz_targets.h"
#include "attendance_settings.h"
#include "gbk_text.h"
#include "holiday_lists.h"
#include "settings_fields.h"
#include "silent_feedback.h"

#include <cstdio>
#include <cstdlib>

int FuzzTargets::schemeSettings(const uint8_t *data, size_t size)
{
    const QString text = Gbk::decode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    SilentFeedback feedback;

    AttendanceSettings settings;
    settings.applySchemeText(text);
    if (settings.checkStorable(feedback)) {
        AttendanceSettings reread;
        reread.applySchemeText(settings.schemeText());
        for (const SettingField &field : settingFields()) {
            if (field.stored && reread.text(field.name) != settings.text(field.name)) {
                std::fprintf(stderr, "field %s does not read back: \"%s\" became \"%s\"\n",
                             qUtf8Printable(field.name), qUtf8Printable(settings.text(field.name)),
                             qUtf8Printable(reread.text(field.name)));
                std::abort();
            }
        }
    }

    settings.finishLoad(QDate(2026, 11, 15), feedback);
    for (const SettingField &field : settingFields())
        settings.normalise(field.name, feedback);
    enterHoliday(settings, feedback);
    enterWeekendDay(settings, feedback);
    settings.updateMonthLength(feedback);
    (void)settings.schemeText();
    return 0;
}

#ifndef PELVANTI_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzTargets::schemeSettings(data, size);
}
#endif
