/*
 * Builds attendance-log inputs for engine tests from recorded months. knownMonths reads each rules
 * folder's case.json into a month of punches with its statistics period, dropping months it cannot
 * use. PunchShape::draw picks a random export shape (layout, encoding, separator, date and time
 * forms, file count and quirks), and text() names it in one line. writeVariant renders one month
 * in one shape over one or more files, drawing from its own generator seeded by `seed`. It also
 * works out what reading those files should give: the expected rows, the damaged file and line,
 * and a date order where the files cannot show it.
 */
#include "punch_log_variants.h"

#include "attendance_settings.h"
#include "check_in_sheet.h"
#include "gbk_text.h"
#include "recording_feedback.h"
#include "statistics_period.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>

#include <algorithm>

namespace {

// Zero-pads to `width`: pad(7) gives "07", while pad(2026) stays "2026" because a wider number is
// not cut.
QString pad(int n, int width = 2)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// "08:21:30" gives 8 * 3600 + 21 * 60 + 30 = 30090; a missing part counts as 0, so "08:21" gives
// 30060.
int secondOf(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    return parts.value(0).toInt() * 3600 + parts.value(1).toInt() * 60 + parts.value(2).toInt();
}

// The inverse of secondOf: 30090 gives "08:21:30". Hours are not wrapped, so 90000 gives
// "25:00:00".
QString timeText(int second)
{
    return pad(second / 3600) + QLatin1Char(':') + pad(second / 60 % 60) + QLatin1Char(':') +
           pad(second % 60);
}

QString weekday(const QDate &date)
{
    static const QStringList names{QStringLiteral("星期一"), QStringLiteral("星期二"),
                                   QStringLiteral("星期三"), QStringLiteral("星期四"),
                                   QStringLiteral("星期五"), QStringLiteral("星期六"),
                                   QStringLiteral("星期日")};
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus one.
    return names.at(date.dayOfWeek() - 1);
}

// For 2026-11-02: Slashes gives "2026/11/2" and Chinese "2026年11月2日" (both unpadded), DayFirst
// "02/11/2026", MonthFirst "11/02/2026" and ShortDayFirst "02/11/26".
QString dateIn(const QDate &d, PunchShape::DateForm form)
{
    switch (form) {
    case PunchShape::Iso:
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    case PunchShape::Slashes:
        return QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
    case PunchShape::Chinese:
        return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    case PunchShape::DayFirst:
        return pad(d.day()) + QLatin1Char('/') + pad(d.month()) + QLatin1Char('/') +
               QString::number(d.year());
    case PunchShape::MonthFirst:
        return pad(d.month()) + QLatin1Char('/') + pad(d.day()) + QLatin1Char('/') +
               QString::number(d.year());
    case PunchShape::ShortDayFirst:
        return pad(d.day()) + QLatin1Char('/') + pad(d.month()) + QLatin1Char('/') + pad(d.year() % 100);
    default:
        // The Serial form, and any other: days since 1899-12-30, the spreadsheet day-number epoch.
        return QString::number(QDate(1899, 12, 30).daysTo(d));
    }
}

QString timeIn(int second, PunchShape::TimeForm form, bool serial)
{
    // A serial time is a fraction of a day to ten places: 12:00:00 gives 43200 / 86400 =
    // "0.5000000000".
    if (serial)
        return QString::number(double(second) / 86400.0, 'f', 10);
    const int h = second / 3600;
    const int m = second / 60 % 60;
    const int s = second % 60;
    switch (form) {
    case PunchShape::NoSeconds:
        // Seconds are dropped only when they are zero; 08:21:30 keeps its full form.
        return s == 0 ? pad(h) + QLatin1Char(':') + pad(m) : timeText(second);
    case PunchShape::AmPm: {
        // Midnight and noon show as 12: 00:05:00 gives "12:05:00 AM" and 13:30:00 gives "1:30:00
        // PM", the hour unpadded.
        const int h12 = h % 12 == 0 ? 12 : h % 12;
        return QStringLiteral("%1:%2:%3 %4")
            .arg(h12)
            .arg(pad(m), pad(s), h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    default:
        return timeText(second);
    }
}

QString dateTimeIn(const QDate &d, int second, const PunchShape &shape)
{
    // A serial date-time is one number, whole days plus the day fraction, so noon adds 0.5 to the
    // date's day number.
    if (shape.dateForm == PunchShape::Serial)
        return QString::number(double(QDate(1899, 12, 30).daysTo(d)) + double(second) / 86400.0, 'f', 10);
    return dateIn(d, shape.dateForm) + QLatin1Char(' ') + timeIn(second, shape.timeForm, false);
}

QByteArray encoded(const QString &text, PunchShape::Encoding encoding)
{
    switch (encoding) {
    case PunchShape::Utf8Bom:
        // The UTF-8 form with its three-byte byte-order mark in front.
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case PunchShape::Gb18030:
        return Gbk::encode(text);
    case PunchShape::Utf16: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        // UTF-16 little-endian behind its FF FE byte-order mark.
        return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
    }
    default:
        return text.toUtf8();
    }
}

// The written punches of one variant, before they are dealt over files.
struct Written
{
    MonthPunch punch;
    QString number;
    // False for punches copied into the months around the period; they are written but never
    // expected back.
    bool inPeriod = true;
    // A copy written 1 to 20 s after its original; it is written but not expected back.
    bool duplicate = false;
    // The one punch whose date or time is written unreadably.
    bool damaged = false;
    // Index of the file the punch is written to, from 0.
    int file = 0;
};

// One column of a layout: its title and what it holds for a punch.
struct Column
{
    QString title;
    // Builds this column's cell from a punch.
    std::function<QString(const Written &)> text;
};

} // namespace

QList<KnownMonth> knownMonths(const QString &rulesFolder)
{
    QList<KnownMonth> months;
    const QDir root(rulesFolder);
    // Folders are taken in name order, so the list of months keeps one order from run to run.
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile file(root.filePath(name + QStringLiteral("/case.json")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject c = QJsonDocument::fromJson(file.readAll()).object();
        // Cases with approvals are left out of the months.
        if (c.contains(QStringLiteral("approvals")))
            continue;
        KnownMonth month;
        month.name = name;
        const QJsonObject settings = c.value(QStringLiteral("settings")).toObject();
        for (auto it = settings.begin(); it != settings.end(); ++it)
            month.settings.insert(it.key(), it.value().toString());
        if (c.contains(QStringLiteral("named"))) {
            const QJsonObject list = c.value(QStringLiteral("named")).toObject();
            QStringList names;
            for (const QJsonValue &v : list.value(QStringLiteral("names")).toArray())
                names.append(v.toString());
            month.named = NamedPersons(list.value(QStringLiteral("allowance")).toInt(), names);
            month.namedNames = names;
            month.namedAllowance = list.value(QStringLiteral("allowance")).toInt();
        }
        bool usable = true;
        QStringList seen;
        for (const QJsonValue &v : c.value(QStringLiteral("rows")).toArray()) {
            const QJsonArray a = v.toArray();
            MonthPunch p;
            p.name = a.at(0).toString();
            p.department = a.at(1).toString();
            p.date = QDate::fromString(a.at(2).toString(), QStringLiteral("yyyy-MM-dd"));
            p.second = secondOf(a.at(3).toString());
            p.remark = a.at(4).toString();
            // Only links starting with http are kept, so empty or other cells do not count as
            // photos.
            for (const QJsonValue &link : a.at(5).toArray()) {
                if (link.toString().startsWith(QLatin1String("http")))
                    p.photoLinks.append(link.toString());
            }
            const QString person = p.department + QLatin1Char('\n') + p.name;
            if (!month.punches.isEmpty()) {
                const MonthPunch &last = month.punches.constLast();
                const bool samePerson = last.department == p.department && last.name == p.name;
                // Seconds since the previous punch: 18:05:00 on the 2nd to 08:21:00 on the 3rd is
                // 86400 + 30060 − 65100 = 51360. Gaps of 60 s or less, negative ones included,
                // drop the month.
                const qint64 gap = (last.date.daysTo(p.date)) * 86400 + p.second - last.second;
                if (samePerson && gap <= 60)
                    usable = false; // out of order, or merged by an export
                // Each person must appear in one unbroken run of rows: A, A, B, A leaves `seen` as
                // A, B, and the last A is a person met again.
                if (!samePerson && seen.contains(person))
                    usable = false; // a person met again
            }
            if (seen.isEmpty() || seen.constLast() != person)
                seen.append(person);
            // An unreadable date drops the month too; the row is still appended, and the check
            // after the loop discards it.
            if (!p.date.isValid())
                usable = false;
            month.punches.append(p);
        }
        if (!usable || month.punches.isEmpty())
            continue;
        // The case's settings, applied with a feedback that only records, fix the statistics
        // period around the first punch's date.
        AttendanceSettings s;
        RecordingFeedback feedback;
        for (auto it = month.settings.cbegin(); it != month.settings.cend(); ++it)
            s.setText(it.key(), it.value());
        s.updateMonthLength(feedback);
        const PeriodDates period =
            periodDatesAround(s, month.punches.constFirst().date.toString(Qt::ISODate));
        // The period ends come as yyyymmdd numbers: 20261101 gives year 2026, month 11, day 1.
        month.periodFirst = QDate(period.first / 10000, period.first / 100 % 100, period.first % 100);
        month.periodLast = QDate(period.last / 10000, period.last / 100 % 100, period.last % 100);
        months.append(month);
    }
    return months;
}

QString PunchShape::text() const
{
    // These lists are indexed by the enum values, so their order must follow the enums'.
    static const QStringList layouts{"DingTalk",       "ZKTeco-PC", "ZKTeco-English", "Hikvision-csv",
                                     "Hikvision-html", "generic",   "attlog"};
    static const QStringList encodings{"utf-8", "utf-8-bom", "gb18030", "utf-16"};
    static const QStringList dates{"iso", "y/m/d", "年月日", "D/M/Y", "M/D/Y", "D/M/YY", "serial"};
    static const QStringList times{"seconds", "no-seconds", "am/pm"};
    // For example "generic utf-8 , iso seconds files1", with a tab separator written as "tab" and
    // each set quirk added after.
    QStringList parts{layouts.at(layout),
                      encodings.at(encoding),
                      separator == QLatin1Char('\t') ? QStringLiteral("tab") : QString(separator),
                      dates.at(dateForm),
                      times.at(timeForm),
                      QStringLiteral("files%1").arg(files)};
    if (quoteAll)
        parts << "quoted";
    if (metaRows)
        parts << QStringLiteral("meta%1").arg(metaRows);
    if (shuffleColumns)
        parts << "shuffled";
    if (extraColumns)
        parts << "extra-columns";
    if (terminalOrder)
        parts << "terminal-order";
    if (duplicates)
        parts << "duplicates";
    if (footer)
        parts << "footer";
    if (otherMonths)
        parts << "other-months";
    if (damaged)
        parts << "damaged";
    if (shiftDates)
        parts << "shift-dates";
    return parts.join(QLatin1Char(' '));
}

PunchShape PunchShape::draw(std::mt19937 &random)
{
    // pick(n) gives 0 to n − 1 by remainder, and chance(p) is true for p of every 100 draws.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    const auto chance = [&random](int percent) { return int(random() % 100u) < percent; };
    PunchShape s;
    s.layout = Layout(pick(LayoutCount));
    s.encoding = Encoding(pick(EncodingCount));
    s.separator = QList<QChar>{QLatin1Char(','), QLatin1Char('\t'), QLatin1Char(';')}.at(pick(3));
    s.quoteAll = chance(30);
    s.metaRows = pick(4);
    s.shuffleColumns = chance(30);
    s.extraColumns = chance(30);
    s.dateForm = DateForm(pick(DateFormCount));
    s.timeForm = TimeForm(pick(TimeFormCount));
    // One file in most draws; with a 35% chance, two or three.
    s.files = 1 + (chance(35) ? 1 + pick(2) : 0);
    s.terminalOrder = chance(40);
    s.duplicates = chance(30);
    s.footer = chance(30);
    s.otherMonths = chance(25);
    s.damaged = chance(15);
    s.shiftDates = chance(40);
    switch (s.layout) {
    // The attlog layout is reduced to a single form: UTF-8, ISO dates, no meta rows, no footer, no
    // column changes and no AM/PM times.
    case Attlog:
        s.encoding = Utf8;
        s.dateForm = Iso;
        s.metaRows = 0;
        s.footer = false;
        s.shuffleColumns = s.extraColumns = s.quoteAll = false;
        if (s.timeForm == AmPm)
            s.timeForm = Seconds;
        break;
    case HikvisionHtml:
        // The HTML layout keeps only UTF-8 or GB18030.
        if (s.encoding == Utf16 || s.encoding == Utf8Bom)
            s.encoding = Utf8;
        break;
    case DingTalk:
        // DingTalk dates stay in the ISO, slash or 年月日 forms.
        if (s.dateForm != Iso && s.dateForm != Slashes && s.dateForm != Chinese)
            s.dateForm = Iso;
        break;
    default:
        break;
    }
    // Early punches counted to the day before exist only in the DingTalk layout.
    if (s.layout != DingTalk)
        s.shiftDates = false;
    return s;
}

PunchVariant writeVariant(const KnownMonth &month, const PunchShape &shape, quint64 seed)
{
    // The 64-bit seed is folded by xoring its high half onto its low half and keeping 32 bits.
    std::mt19937 random(quint32(seed ^ (seed >> 32)));
    // A count of zero or less gives 0 rather than a division by zero.
    const auto pick = [&random](int n) { return int(random() % unsigned(std::max(n, 1))); };
    PunchVariant variant;
    variant.shape = shape;

    // Only the DingTalk and generic layouts have remark and photo columns; for the others both are
    // cleared below.
    const bool carriesRemarks = shape.layout == PunchShape::DingTalk || shape.layout == PunchShape::Generic;
    // Numbers: one per person, some written with leading zeros.
    QHash<QString, QString> numbers;
    QStringList roster{QStringLiteral("工号,姓名,部门")};
    // Numbers are padded to width 0, 3 or 6: person 7 is "7", "007" or "000007", and a longer
    // number stays whole.
    const int zeros = pick(3) * 3;
    for (const MonthPunch &p : month.punches) {
        const QString key = p.department + QLatin1Char('\n') + p.name;
        // Persons are numbered 1, 2, … in the order the month first shows them, each added once to
        // the roster as number, name, department.
        if (!numbers.contains(key)) {
            const QString number =
                QString::number(numbers.size() + 1).rightJustified(zeros, QLatin1Char('0'));
            numbers.insert(key, number);
            roster.append(number + QLatin1Char(',') + p.name + QLatin1Char(',') + p.department);
        }
    }

    QList<Written> written;
    for (const MonthPunch &p : month.punches) {
        Written w;
        w.punch = p;
        if (!carriesRemarks) {
            w.punch.remark.clear();
            w.punch.photoLinks.clear();
        }
        w.number = numbers.value(p.department + QLatin1Char('\n') + p.name);
        written.append(w);
    }
    if (shape.otherMonths) {
        // A terminal's memory: a few punches of the month before and after.
        for (int i = 0; i < 1 + pick(3); ++i) {
            // A random punch is copied and moved to 1 to 20 days before the period or 1 to 5 days
            // after it, alternately, at a time between 08:00:00 and 08:59:59.
            Written w = written.at(pick(int(written.size())));
            w.punch.date =
                i % 2 ? month.periodLast.addDays(1 + pick(5)) : month.periodFirst.addDays(-1 - pick(20));
            w.punch.second = 8 * 3600 + pick(3600);
            w.punch.remark.clear();
            w.punch.photoLinks.clear();
            w.inPeriod = false;
            // It can land anywhere among the written punches, the end included.
            written.insert(pick(int(written.size()) + 1), w);
        }
    }
    if (shape.duplicates) {
        // Walking backwards keeps each insertion after i from shifting the punches still to be
        // visited.
        for (qsizetype i = written.size() - 1; i >= 0; --i) {
            // About one in four in-period punches is copied. Those after 86300 s are skipped, so
            // that even the largest offset, 20 s, stays within the day.
            if (!written.at(i).inPeriod || pick(4) != 0 || written.at(i).punch.second > 86300)
                continue;
            Written copy = written.at(i);
            copy.duplicate = true;
            copy.punch.second += 1 + pick(20);
            copy.punch.remark.clear();
            copy.punch.photoLinks.clear();
            written.insert(i + 1, copy);
        }
    }
    if (shape.terminalOrder) {
        // A terminal writes in time order, so persons interleave; the sort is stable, so equal
        // times keep their order.
        std::stable_sort(written.begin(), written.end(), [](const Written &a, const Written &b) {
            return a.punch.date != b.punch.date ? a.punch.date < b.punch.date
                                                : a.punch.second < b.punch.second;
        });
    }
    // Dealt over the files: at random (several terminals), or cut at a date (a month in parts).
    if (shape.files > 1) {
        QList<QDate> dates;
        for (const Written &w : written)
            dates.append(w.punch.date);
        std::sort(dates.begin(), dates.end());
        // The cut is the median date: with 13 punches, the date at index 6.
        const QDate cut = dates.at(dates.size() / 2);
        // Before the cut a punch goes to file 0, from it to file 1 or a later one. Time-ordered
        // logs and duplicates are dealt at random instead.
        for (Written &w : written)
            w.file = shape.terminalOrder || w.duplicate
                         ? pick(shape.files)
                         : std::min(shape.files - 1, w.punch.date < cut ? 0 : 1 + pick(shape.files - 1));
    }
    // No file left without a punch (a lone empty part is refused, rightly).
    variant.shape.files = std::min(shape.files, int(written.size()));
    const int files = variant.shape.files;
    for (Written &w : written)
        w.file = std::min(w.file, files - 1);
    // An empty file takes the first punch, in written order, whose file holds more than one; e.g.
    // with two files and everything in file 0, that punch moves to file 1.
    for (int f = 0; f < files; ++f) {
        const auto count = [&written](int file) {
            return std::count_if(written.cbegin(), written.cend(),
                                 [file](const Written &w) { return w.file == file; });
        };
        if (count(f) > 0)
            continue;
        for (Written &w : written) {
            if (w.file < files && count(w.file) > 1) {
                w.file = f;
                break;
            }
        }
    }
    int damagedIndex = -1;
    if (shape.damaged) {
        // One random punch is marked; each layout writes it unreadably in its own way.
        damagedIndex = pick(int(written.size()));
        written[damagedIndex].damaged = true;
    }

    // The columns of the layout.
    const auto person = [](const Written &w) { return w.punch.name; };
    const auto number = [](const Written &w) { return w.number; };
    const auto department = [](const Written &w) { return w.punch.department; };
    // A damaged date-time reads like "2026-11-xx 08:21:00".
    const auto dateTime = [&shape](const Written &w) {
        if (w.damaged)
            return w.punch.date.toString(QStringLiteral("yyyy-MM-")) + QStringLiteral("xx ") +
                   timeText(w.punch.second);
        return dateTimeIn(w.punch.date, w.punch.second, shape);
    };
    // A damaged date is 31 February of the punch's year, a day that does not exist.
    const auto date = [&shape](const Written &w) {
        if (w.damaged)
            return QStringLiteral("31/02/") + QString::number(w.punch.date.year());
        return dateIn(w.punch.date, shape.dateForm);
    };
    // When dates are serial numbers, times are written as day fractions too.
    const auto time = [&shape](const Written &w) {
        return timeIn(w.punch.second, shape.timeForm, shape.dateForm == PunchShape::Serial);
    };
    // The i-th photo link, or empty when the punch has fewer.
    const auto link = [](int i) { return [i](const Written &w) { return w.punch.photoLinks.value(i); }; };
    // The same text in every row.
    const auto fixed = [](const QString &text) { return [text](const Written &) { return text; }; };
    QList<Column> columns;
    QStringList meta;
    switch (shape.layout) {
    case PunchShape::DingTalk: {
        // The DingTalk title rows: a title, the statistics period, a generation time; they are cut
        // to metaRows further down.
        meta = {QStringLiteral("原始记录表"),
                QStringLiteral("统计日期：%1 至 %2")
                    .arg(month.periodFirst.toString(Qt::ISODate), month.periodLast.toString(Qt::ISODate)),
                QStringLiteral("报表生成时间：2027-01-02 09:12")};
        const bool shift = shape.shiftDates;
        // The ISO form is written with a two-digit year and a weekday: 2026-11-02 gives "26-11-02
        // 星期一".
        const auto attendanceDate = [&shape, shift](const Written &w) {
            // An early-morning punch counted to the shift of the day before.
            const QDate d = shift && w.punch.second < 6 * 3600 ? w.punch.date.addDays(-1) : w.punch.date;
            if (shape.dateForm == PunchShape::Iso)
                return pad(d.year() % 100) + QLatin1Char('-') + pad(d.month()) + QLatin1Char('-') +
                       pad(d.day()) + QLatin1Char(' ') + weekday(d);
            return dateIn(d, shape.dateForm);
        };
        const auto punchTime = [&shape, shift](const Written &w) {
            if (w.damaged)
                return QStringLiteral("25:61:00");
            // A shifted punch carries its full date in the time cell, so its real day stays known
            // when the attendance date is the day before.
            if (shift)
                return w.punch.date.toString(QStringLiteral("yyyy-MM-dd ")) +
                       timeIn(w.punch.second, shape.timeForm, false);
            return timeIn(w.punch.second, shape.timeForm, false);
        };
        columns = {{"姓名", person},
                   {"考勤组", fixed("白班考勤")},
                   {"部门", department},
                   {"工号", number},
                   {"职位", fixed("操作工")},
                   {"考勤日期", attendanceDate},
                   {"考勤时间", fixed("08:30")},
                   {"打卡时间", punchTime},
                   {"打卡结果", fixed("正常")},
                   {"打卡地址", fixed("")},
                   {"打卡备注", [](const Written &w) { return w.punch.remark; }},
                   {"异常打卡原因", fixed("")}};
        for (int i = 0; i < 6; ++i)
            columns.append({QStringLiteral("打卡图片%1").arg(i + 1), link(i)});
        columns.append({"打卡设备", fixed("手机")});
        break;
    }
    case PunchShape::ZktecoPc:
        meta = {QStringLiteral("考勤记录")};
        columns = {{"考勤号码", number}, {"部门", department}, {"姓名", person}, {"日期时间", dateTime}};
        break;
    case PunchShape::ZktecoEnglish:
        meta = {QStringLiteral("Attendance Logs")};
        columns = {{"Department", department}, {"Name", person},          {"No.", number},
                   {"Date/Time", dateTime},    {"Status", fixed("C/In")}, {"Location ID", fixed("1")}};
        break;
    case PunchShape::Hikvision:
    case PunchShape::HikvisionHtml:
        meta = {QStringLiteral("Original Records"), QStringLiteral("Export time 2027-01-02")};
        // The person ID is written with a leading apostrophe, e.g. "'000007".
        columns = {{"Person ID", [](const Written &w) { return QStringLiteral("'") + w.number; }},
                   {"Name", person},
                   {"Department", department},
                   {"Time", dateTime},
                   {"Attendance Status", fixed("Check-in")}};
        break;
    case PunchShape::Generic:
        meta = {QStringLiteral("打卡明细"), QStringLiteral("导出人：管理员")};
        columns = {
            {"工号", number},
            {"姓名", person},
            {"部门", department},
            {"打卡日期", date},
            {"打卡时间",
             [&shape, time](const Written &w) { return w.damaged ? QStringLiteral("25:61:00") : time(w); }},
            {"备注", [](const Written &w) { return w.punch.remark; }}};
        for (int i = 0; i < 6; ++i)
            columns.append({QStringLiteral("照片%1").arg(i + 1), link(i)});
        break;
    default:
        break;
    }
    // The generic layout's damage is in its time; its date stays readable.
    if (shape.layout == PunchShape::Generic) {
        const auto plainDate = [&shape](const Written &w) { return dateIn(w.punch.date, shape.dateForm); };
        // Column 3 is still 打卡日期 here, since the extra columns and the shuffle come after, so the
        // damaged punch keeps a readable date and only its time reads "25:61:00".
        columns[3].text = plainDate;
    }
    if (shape.extraColumns) {
        // One filler column at a random place and one more at the end.
        columns.insert(pick(int(columns.size()) + 1), {QStringLiteral("备用字段"), fixed("x")});
        columns.append({QStringLiteral("Verify Type"), fixed("FP")});
    }
    if (shape.shuffleColumns)
        std::shuffle(columns.begin(), columns.end(), random);
    // Meta rows are cut to metaRows (0 to 3); a layout with fewer keeps all of its own, e.g.
    // ZKTeco-PC's one row with metaRows 3.
    while (meta.size() > shape.metaRows)
        meta.removeLast();

    // Which files cannot tell their date order.
    bool needsOrder = false;
    // With day and month both numeric, a file whose dates all have a day of 12 or less cannot show
    // which number is the day: 02/11/2026 may be 2 November or 11 February. Damaged rows do not
    // count, except in the generic layout, whose date stays readable; one such file sets the
    // variant's date order.
    if (shape.layout != PunchShape::Attlog && shape.layout != PunchShape::DingTalk &&
        (shape.dateForm == PunchShape::DayFirst || shape.dateForm == PunchShape::MonthFirst ||
         shape.dateForm == PunchShape::ShortDayFirst)) {
        for (int f = 0; f < files; ++f) {
            bool tells = false;
            bool any = false;
            for (const Written &w : written) {
                if (w.file != f || (w.damaged && shape.layout != PunchShape::Generic))
                    continue;
                any = true;
                tells = tells || w.punch.date.day() > 12;
            }
            needsOrder = needsOrder || (any && !tells);
        }
    }
    if (needsOrder)
        variant.dateOrder =
            shape.dateForm == PunchShape::MonthFirst ? DateOrder::MonthFirst : DateOrder::DayFirst;

    for (int f = 0; f < files; ++f) {
        PunchFile file;
        QStringList lines;
        int line = 0;
        if (shape.layout == PunchShape::Attlog) {
            // Attlog files are named 1_attlog.dat, 2_attlog.dat, … by file.
            file.name = QStringLiteral("%1_attlog.dat").arg(f + 1);
            for (const Written &w : written) {
                if (w.file != f)
                    continue;
                ++line;
                QString when = w.punch.date.toString(QStringLiteral("yyyy-MM-dd ")) +
                               timeIn(w.punch.second, shape.timeForm, false);
                if (w.damaged) {
                    when = w.punch.date.toString(QStringLiteral("yyyy-MM-")) + QStringLiteral("xx ") +
                           timeText(w.punch.second);
                    variant.damagedFile = file.name;
                    // The line number counts from 1 within this file, attlog files having no title
                    // rows.
                    variant.damagedLine = line;
                }
                // The number is right-aligned in nine places, then tab-separated date-time and
                // four fixed fields.
                lines.append(w.number.rightJustified(9, QLatin1Char(' ')) + QLatin1Char('\t') + when +
                             QStringLiteral("\t1\t0\t1\t0"));
            }
            file.bytes = (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
            variant.files.append(file);
            continue;
        }
        const bool html = shape.layout == PunchShape::HikvisionHtml;
        // part1.xls for the HTML layout, .txt for tab-separated files and .csv otherwise.
        file.name = QStringLiteral("part%1.%2")
                        .arg(f + 1)
                        .arg(html                                   ? QStringLiteral("xls")
                             : shape.separator == QLatin1Char('\t') ? QStringLiteral("txt")
                                                                    : QStringLiteral("csv"));
        // Each file holds the meta rows, one cell each, then the titles, then its punches.
        QList<QStringList> rows;
        for (const QString &m : meta)
            rows.append({m});
        QStringList titles;
        for (const Column &c : columns)
            titles.append(c.title);
        rows.append(titles);
        int punches = 0;
        for (const Written &w : written) {
            if (w.file != f)
                continue;
            QStringList cells;
            for (const Column &c : columns)
                cells.append(c.text(w));
            rows.append(cells);
            ++punches;
            if (w.damaged) {
                variant.damagedFile = file.name;
                variant.damagedLine = int(rows.size());
            }
        }
        if (shape.footer) {
            // A footer row with the file's own punch count.
            if (shape.layout == PunchShape::Hikvision || shape.layout == PunchShape::HikvisionHtml)
                rows.append({QStringLiteral("Total Records:"), QString::number(punches)});
            else
                rows.append({QStringLiteral("合计"), QString(), QStringLiteral("共%1条记录").arg(punches)});
        }
        // The HTML layout writes a table, ignoring the separator and quoting, and declares gb2312
        // when written as GB18030.
        if (html) {
            const bool gbk = shape.encoding == PunchShape::Gb18030;
            QString text = QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" "
                                          "content=\"text/html; charset=%1\"></head><body>")
                               .arg(gbk ? QStringLiteral("gb2312") : QStringLiteral("utf-8"));
            text += QStringLiteral("<table>");
            for (const QStringList &row : rows) {
                text += QStringLiteral("<tr>");
                for (const QString &cell : row)
                    text += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
                text += QStringLiteral("</tr>\n");
            }
            text += QStringLiteral("</table></body></html>");
            file.bytes = gbk ? Gbk::encode(text) : text.toUtf8();
        } else {
            for (const QStringList &row : rows) {
                QStringList cells = row;
                // Quoting doubles inner quotes: a"b becomes "a""b".
                if (shape.quoteAll) {
                    for (QString &cell : cells)
                        cell = QLatin1Char('"') +
                               QString(cell).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                               QLatin1Char('"');
                }
                lines.append(cells.join(shape.separator));
            }
            // Lines end in CRLF, the last one included, before encoding.
            file.bytes = encoded(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), shape.encoding);
        }
        variant.files.append(file);
    }
    // Only attlog files, which carry just numbers, get a roster, written in GBK.
    if (shape.layout == PunchShape::Attlog)
        variant.roster = Gbk::encode(roster.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // The expected rows: departments, then persons, in the order the files
    // (in turn) first show them, each person's punches in time order.
    QHash<QString, int> departmentRank;
    // Ranks follow first appearance over the files in turn: value(key, size) keeps a rank already
    // given, else takes the next one.
    QHash<QString, int> personRank;
    // These point into `written`, which is not changed after this point.
    QList<const Written *> kept;
    for (int f = 0; f < files; ++f) {
        for (const Written &w : written) {
            if (w.file != f || !w.inPeriod || w.damaged)
                continue;
            departmentRank.insert(w.punch.department,
                                  departmentRank.value(w.punch.department, int(departmentRank.size())));
            const QString key = w.punch.department + QLatin1Char('\n') + w.punch.name;
            // Duplicates still give their person a rank here, though they are not kept.
            personRank.insert(key, personRank.value(key, int(personRank.size())));
            if (!w.duplicate)
                kept.append(&w);
        }
    }
    // Kept punches are ordered by department rank, then person rank, then date and time.
    std::stable_sort(kept.begin(), kept.end(), [&](const Written *a, const Written *b) {
        const int da = departmentRank.value(a->punch.department),
                  db = departmentRank.value(b->punch.department);
        if (da != db)
            return da < db;
        const int pa = personRank.value(a->punch.department + QLatin1Char('\n') + a->punch.name);
        const int pb = personRank.value(b->punch.department + QLatin1Char('\n') + b->punch.name);
        if (pa != pb)
            return pa < pb;
        return a->punch.date != b->punch.date ? a->punch.date < b->punch.date
                                              : a->punch.second < b->punch.second;
    });
    for (const Written *w : kept) {
        CheckInRow row;
        row.name = w->punch.name;
        row.department = w->punch.department;
        // Expected rows carry the ISO date, the hh:mm:ss time and up to six links, whatever form
        // the files used.
        row.date = w->punch.date.toString(QStringLiteral("yyyy-MM-dd"));
        row.time = timeText(w->punch.second);
        row.remark = w->punch.remark;
        for (int i = 0; i < 6; ++i)
            row.photoLinks[i] = w->punch.photoLinks.value(i);
        row.readDateAndTime();
        variant.expectedRows.push_back(row);
    }
    return variant;
}
