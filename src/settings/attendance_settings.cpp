#include "attendance_settings.h"

#include "gbk_text.h"
#include "text_number.h"
#include "user_feedback.h"

#include <QtGlobal>

#include <atomic>
#include <limits>

namespace {

QString padded(const QString &text)
{
    // Lengths count GBK bytes, like every other length rule of the program.
    return Gbk::byteLength(text) == 2 ? text : QLatin1Char('0') + text;
}

bool isDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

int largestValue(int width)
{
    int v = 1;
    for (int i = 0; i < width; ++i)
        v *= 10;
    return v - 1;
}

// The text a fixed-width field contributes to a scheme file. Only reached for
// a field that checkStorable() would refuse: the text is forced to its width
// so that the fields after it keep their positions whatever happens.
QString fittedText(const SettingField &field, const QString &text)
{
    if (text.size() == field.width && isDigits(text))
        return text;
    const int v = qBound(0, settingTextToInt(text), largestValue(field.width));
    return QStringLiteral("%1").arg(v, field.width, 10, QLatin1Char('0'));
}

// Where the user finds a field on the form, for messages.
QString placeOnForm(const SettingField &field)
{
    QString label = field.label;
    while (label.endsWith(QLatin1Char(':')) || label.endsWith(QChar(0xff1a)))
        label.chop(1);
    if (label.isEmpty() || label == QStringLiteral("至"))
        return field.group;
    return field.group + QLatin1Char(' ') + label;
}

// The markers searched after a list when a scheme text is split; one of them
// inside the list would end it early.
QStringList markersAfter(const SettingField &list)
{
    QStringList after;
    bool seen = false;
    for (const SettingField &f : settingFields()) {
        if (!f.stored || !f.isList())
            continue;
        if (seen)
            after.append(f.marker);
        if (&f == &list)
            seen = true;
    }
    return after;
}

} // namespace

int settingTextToInt(QStringView text)
{
    return TextNumber::toInt(text);
}

AttendanceSettings::AttendanceSettings()
{
    restoreDefaults();
}

QString AttendanceSettings::text(const QString &name) const
{
    return m_texts.value(name);
}

int AttendanceSettings::value(const QString &name) const
{
    return m_values.value(name);
}

void AttendanceSettings::storeText(const QString &name, const QString &text)
{
    // Revisions are unique over all settings objects, so a revision names one
    // state of the fields (a copy shares it, as it shares the texts).
    static std::atomic<quint64> lastRevision{0};
    m_texts.insert(name, text);
    m_values.insert(name, settingTextToInt(text));
    m_revision = ++lastRevision;
}

void AttendanceSettings::setText(const QString &name, const QString &text)
{
    if (!hasField(name)) {
        qWarning("AttendanceSettings: no setting named %s", qUtf8Printable(name));
        return;
    }
    storeText(name, text);
}

bool AttendanceSettings::hasField(const QString &name) const
{
    return m_texts.contains(name);
}

FieldRuleResult applyFieldRule(const SettingField &field, const QString &text)
{
    FieldRuleResult r{text, false};
    QString &t = r.text;
    const auto valueOf = [](const QString &s) { return settingTextToInt(s); };

    // Each kind runs all of its steps even after a refusal: the error box only
    // sends the focus back, the later steps may still rewrite the text.
    switch (field.kind) {
    case FieldKind::Hour:
        t = padded(t);
        r.refused = valueOf(t) > 23;
        if (valueOf(t) <= 0)
            t = QStringLiteral("00");
        break;
    case FieldKind::Minute:
        t = padded(t);
        r.refused = valueOf(t) >= 60;
        if (valueOf(t) <= 0)
            t = QStringLiteral("00");
        break;
    case FieldKind::Offset:
        t = padded(t);
        if (valueOf(t) <= 0)
            t = QStringLiteral("00");
        break;
    case FieldKind::Day:
    case FieldKind::DayEntry:
    case FieldKind::PeriodEndDay:
        t = padded(t);
        if (valueOf(t) <= 0)
            t = QStringLiteral("01");
        if (valueOf(t) >= 32)
            t = QStringLiteral("01");
        break;
    case FieldKind::Month:
        t = padded(t);
        if (valueOf(t) <= 0)
            t = QStringLiteral("01");
        r.refused = valueOf(t) > 12;
        break;
    case FieldKind::MonthEntry:
        t = padded(t);
        r.refused = valueOf(t) > 12 || valueOf(t) == 0;
        break;
    case FieldKind::February:
        t = padded(t);
        r.refused = valueOf(t) >= 30 || valueOf(t) < 28;
        if (valueOf(t) <= 0)
            t = QStringLiteral("00");
        break;
    case FieldKind::Money:
        switch (Gbk::byteLength(t)) {
        case 0:
            t = QStringLiteral("000");
            break;
        case 1:
            t.prepend(QStringLiteral("00"));
            break;
        case 2:
            t.prepend(QLatin1Char('0'));
            break;
        default:
            break;
        }
        break;
    case FieldKind::Seconds:
        if (valueOf(t) <= 0)
            t = QStringLiteral("000");
        else
            t = QStringLiteral("%1").arg(valueOf(t), 3, 10, QLatin1Char('0'));
        break;
    case FieldKind::DepartmentList:
        if (!t.isEmpty() && !t.endsWith(QLatin1Char(',')))
            t.append(QLatin1Char(','));
        break;
    case FieldKind::DateList:
    case FieldKind::YearEntry:
        break;
    }
    return r;
}

QString fieldRuleRange(const SettingField &field)
{
    switch (field.kind) {
    case FieldKind::Hour:
        return QStringLiteral("00～23");
    case FieldKind::Minute:
        return QStringLiteral("00～59");
    case FieldKind::Month:
    case FieldKind::MonthEntry:
        return QStringLiteral("01～12");
    case FieldKind::February:
        return QStringLiteral("28 或 29");
    default:
        return QString();
    }
}

QString fieldRefusalDetail(const SettingField &field, const QString &text)
{
    return QStringLiteral("“%1”填的是“%2”，只能填 %3。").arg(settingFieldPlace(field), text, fieldRuleRange(field));
}

bool AttendanceSettings::normalise(const QString &name, UserFeedback &feedback)
{
    const SettingField *field = findSettingField(name);
    if (!field)
        return true;

    const QString typed = m_texts.value(name);
    const FieldRuleResult r = applyFieldRule(*field, typed);
    if (r.refused) {
        feedback.showMessage(QStringLiteral("错误"),
                             QStringLiteral("输入格式错误：请检查后重新输入！\n") + fieldRefusalDetail(*field, typed),
                             MessageIcon::Error);
    }
    storeText(name, r.text);

    if (field->kind == FieldKind::PeriodEndDay) {
        const QString startMonth = QStringLiteral("签月1");
        const QString endMonth = QStringLiteral("签月2");
        const QString startDay = QStringLiteral("签日1");
        if (text(startDay) == r.text && text(startMonth) == text(endMonth)) {
            feedback.showMessage(QStringLiteral("设置错误"),
                                 QStringLiteral("签到表统计时间段设置不正确：请检查修改！"),
                                 MessageIcon::Error);
        }
    }
    return !r.refused;
}

const SettingField *AttendanceSettings::firstRefusedField() const
{
    for (const SettingField &f : settingFields()) {
        if (f.stored && applyFieldRule(f, text(f.name)).refused)
            return &f;
    }
    return nullptr;
}

bool AttendanceSettings::checkBeforeRun(UserFeedback &feedback) const
{
    // A refused value stays in its field (the clerk may be half-way through
    // correcting it), but nothing may be counted or paid with it: it would
    // move or empty a shift window and change the pay without a word.
    const SettingField *refused = firstRefusedField();
    if (!refused)
        return true;
    feedback.showMessage(QStringLiteral("设置错误"),
                         QStringLiteral("考勤设置有误：请检查修改 %1！\n").arg(refused->tab)
                             + fieldRefusalDetail(*refused, text(refused->name)),
                         MessageIcon::Error);
    return false;
}

void AttendanceSettings::restoreDefaults()
{
    m_texts.clear();
    m_values.clear();
    for (const SettingField &f : settingFields())
        storeText(f.name, f.defaultText);
}

QString AttendanceSettings::schemeText() const
{
    QString fixed;
    QString lists;
    // The blocks of added fields in table order, each with its marker.
    QList<QPair<QString, QString>> blocks;
    QList<bool> blockChanged;
    for (const SettingField &f : settingFields()) {
        if (f.isFixedWidth() && f.inBlock()) {
            if (blocks.isEmpty() || blocks.constLast().first != f.blockMarker) {
                blocks.append({f.blockMarker, QString()});
                blockChanged.append(false);
            }
            blocks.last().second += fittedText(f, text(f.name));
            blockChanged.last() = blockChanged.constLast() || text(f.name) != f.defaultText;
        } else if (f.isFixedWidth()) {
            fixed += fittedText(f, text(f.name));
        } else if (f.stored && f.isList()) {
            lists += f.marker + text(f.name);
        }
    }
    // A scheme that leaves the added fields at their defaults is stored as
    // before they existed.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blockChanged.at(i))
            fixed += blocks.at(i).first + blocks.at(i).second;
    }
    return fixed + lists;
}

void AttendanceSettings::applySchemeText(const QString &text)
{
    if (text.isEmpty())
        return;

    qsizetype pos = 0;
    QList<const SettingField *> lists;
    QList<QList<const SettingField *>> blocks;
    for (const SettingField &f : settingFields()) {
        if (f.isFixedWidth() && f.inBlock()) {
            if (blocks.isEmpty() || blocks.constLast().constFirst()->blockMarker != f.blockMarker)
                blocks.append(QList<const SettingField *>());
            blocks.last().append(&f);
        } else if (f.isFixedWidth()) {
            // A short (damaged) file leaves the fields past its end as they were.
            if (pos + f.width <= text.size())
                storeText(f.name, text.mid(pos, f.width));
            pos += f.width;
        } else if (f.stored && f.isList()) {
            lists.append(&f);
        }
    }

    // The blocks of added fields follow the fixed part in table order, each
    // only when it differs from the defaults; a scheme without one has its
    // fields at their defaults.
    for (const QList<const SettingField *> &blockFields : blocks) {
        const QString &marker = blockFields.constFirst()->blockMarker;
        qsizetype at = text.mid(pos, marker.size()) == marker ? pos + marker.size() : -1;
        for (const SettingField *f : blockFields) {
            if (at >= 0 && at + f->width <= text.size()) {
                storeText(f->name, text.mid(at, f->width));
                at += f->width;
            } else {
                storeText(f->name, f->defaultText);
            }
        }
        if (at >= 0)
            pos = at;
    }

    // Each marker is looked for after the one before it. For every text this
    // program writes that finds the first occurrence of each marker; for a
    // damaged text it keeps a stray marker from producing a negative span.
    // A missing marker leaves its list empty.
    QList<qsizetype> starts; // where each list's text begins, -1 when its marker is missing
    qsizetype from = 0;
    for (const SettingField *f : lists) {
        const qsizetype at = text.indexOf(f->marker, from);
        if (at < 0) {
            starts.append(-1);
            continue;
        }
        starts.append(at + f->marker.size());
        from = at + f->marker.size();
    }
    for (qsizetype i = 0; i < lists.size(); ++i) {
        if (starts.at(i) < 0) {
            storeText(lists.at(i)->name, QString());
            continue;
        }
        qsizetype end = text.size();
        for (qsizetype j = i + 1; j < lists.size(); ++j) {
            if (starts.at(j) >= 0) {
                end = starts.at(j) - lists.at(j)->marker.size();
                break;
            }
        }
        storeText(lists.at(i)->name, text.mid(starts.at(i), end - starts.at(i)));
    }
}

bool AttendanceSettings::checkStorable(UserFeedback &feedback) const
{
    // Fields sit back to back in a scheme file, so one field of the wrong width
    // would shift every field after it on the next load. Cutting or clamping
    // would silently store a value other than the one the run has been using;
    // refusing keeps the file as it was and tells the user which field to fix.
    for (const SettingField &f : settingFields()) {
        if (!f.stored)
            continue;
        const QString t = text(f.name);
        if (f.isFixedWidth() && (t.size() != f.width || !isDigits(t))) {
            feedback.showMessage(QStringLiteral("设置错误"),
                                 QStringLiteral("保存设置失败：“%1”中的“%2”不是%3位数字，请检查修改！")
                                     .arg(placeOnForm(f), t)
                                     .arg(f.width),
                                 MessageIcon::Error);
            return false;
        }
        if (f.isList()) {
            for (const QString &marker : markersAfter(f)) {
                if (t.contains(marker)) {
                    feedback.showMessage(
                        QStringLiteral("设置错误"),
                        QStringLiteral("保存设置失败：“%1”中不能含有“%2”，请检查修改！").arg(f.group, marker),
                        MessageIcon::Error);
                    return false;
                }
            }
        }
    }
    return true;
}

bool AttendanceSettings::updateMonthLength(UserFeedback &feedback)
{
    const int month = settingTextToInt(Gbk::leftBytes(text(QStringLiteral("周末编辑框")), 2));
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        m_monthLength = 31;
        return true;
    case 4:
    case 6:
    case 9:
    case 11:
        m_monthLength = 30;
        return true;
    case 2:
        m_monthLength = value(QStringLiteral("二月天数框"));
        return true;
    default:
        feedback.showMessage(QStringLiteral("设置错误"),
                             QStringLiteral("周末输入不正确：请检查修改 时间及节日设置！"),
                             MessageIcon::Error);
        return false;
    }
}

bool AttendanceSettings::finishLoad(const QDate &today, UserFeedback &feedback)
{
    const bool monthKnown = updateMonthLength(feedback);

    setText(QStringLiteral("法年"), QString::number(today.year()));
    setText(QStringLiteral("法月"), QString::number(today.month()));
    setText(QStringLiteral("周月"), QString::number(today.month()));
    setText(QStringLiteral("法日"), QString::number(today.day()));
    setText(QStringLiteral("周天"), QString::number(today.day()));

    // The order matters: 签日2 checks the period against the start fields,
    // which must already be in their two-digit form.
    const QStringList order = {QStringLiteral("法月"),  QStringLiteral("法日"),  QStringLiteral("周月"),
                               QStringLiteral("周天"),  QStringLiteral("签月1"), QStringLiteral("签日1"),
                               QStringLiteral("签月2"), QStringLiteral("签日2")};
    for (const QString &name : order)
        normalise(name, feedback);
    return monthKnown;
}
