// The attendance settings: every field's current text, kept exactly as the
// user typed it (and as the focus-out rules rewrote it), read and converted to
// an integer at the moment of use. Field names are the form names (早时1, 迟扣).
#pragma once

#include "settings_fields.h"

#include <QDate>
#include <QHash>
#include <QString>

class UserFeedback;

class AttendanceSettings
{
public:
    AttendanceSettings(); // every field at its default

    QString text(const QString &name) const;
    // The decimal value of the text; text that is not a number gives 0.
    int value(const QString &name) const;
    void setText(const QString &name, const QString &text);
    bool hasField(const QString &name) const;
    // Changes with every change of any field and is never the same for two
    // different states of the fields; readers that derive values from the
    // settings (time windows, caps, cached values) recompute them when it moved.
    quint64 revision() const { return m_revision; }

    // The rule a field applies when it loses the keyboard focus. Returns false
    // when an error box was shown and the focus must go back to the field. The
    // period check of 签日2 shows its message but leaves the focus alone, so it
    // returns true.
    bool normalise(const QString &name, UserFeedback &feedback);

    // The first stored field whose own focus-out rule would refuse its text
    // as it stands; nullptr when every field passes.
    const SettingField *firstRefusedField() const;
    // The whole settings checked before a run reads any row (and before an
    // export computes pay): a value no field rule accepts stops it, the
    // message naming the field and its range.
    bool checkBeforeRun(UserFeedback &feedback) const;

    void restoreDefaults();

    // The scheme settings text: the fixed-width fields back to back in stored
    // order, then "jr:", "zm:", "tx:", "tx1:" each followed by its list.
    QString schemeText() const;
    // Fills every stored field from a scheme settings text; empty text changes nothing.
    void applySchemeText(const QString &text);

    // Whether schemeText() would read back exactly as the fields stand now:
    // every fixed-width field exactly its width in digits, and no list holding
    // a marker that would end it early at load. Otherwise names the first
    // offending field in a message and returns false.
    bool checkStorable(UserFeedback &feedback) const;

    // Month length from the first entry of the weekend list; on a bad list
    // shows the message, keeps the previous length and returns false.
    bool updateMonthLength(UserFeedback &feedback);
    int monthLength() const { return m_monthLength; }

    // What every settings load does after the fields are written: month
    // length, the date-entry fields set to `today`, and the focus rules of the
    // date-entry and period fields in their fixed order.
    // Returns false when the weekend list gave no month length (the caller
    // then shows the page "时间及节日设置").
    bool finishLoad(const QDate &today, UserFeedback &feedback);

private:
    void storeText(const QString &name, const QString &text);

    QHash<QString, QString> m_texts;
    QHash<QString, int> m_values; // settingTextToInt of each text, kept in step
    quint64 m_revision = 0;
    int m_monthLength = 31;
};

// What a field's focus-out rule makes of `text`: the text it leaves in the
// field, and whether it refuses the value (the error box).
struct FieldRuleResult
{
    QString text;
    bool refused = false;
};
FieldRuleResult applyFieldRule(const SettingField &field, const QString &text);
// The values a refusing rule takes ("00～23"); empty for kinds that never refuse.
QString fieldRuleRange(const SettingField &field);
// The line under a refusal: where the field is, what it holds, what it takes.
QString fieldRefusalDetail(const SettingField &field, const QString &text);

// Integer conversion shared by every reader of a setting-like text.
int settingTextToInt(QStringView text);
