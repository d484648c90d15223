// Months we know (the rule cases) written as the punch logs of other
// attendance systems write them: every recognised layout, title lines above
// the titles, column order, extra columns, encodings and separators, the
// date and time forms (with and without seconds, D/M/Y and M/D/Y, serials,
// AM/PM), one file or several, a terminal's repeated punches, total lines,
// punches of other months and damaged rows. A shape is drawn from a seed, or
// given by hand for a test of one fault; the same shape and seed always
// write the same bytes.
#pragma once

#include "named_persons.h"
#include "punch_time.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <random>

struct CheckInRow;

// One check-in of a known month.
struct MonthPunch
{
    QString name;
    QString department;
    QDate date;
    int second = 0;
    QString remark;
    QStringList photoLinks;
};

// A rule case: its settings, named persons and check-ins.
struct KnownMonth
{
    QString name;
    QMap<QString, QString> settings;
    NamedPersons named;
    QStringList namedNames; // the same list, for a named-person file
    int namedAllowance = 0;
    QList<MonthPunch> punches;
    QDate periodFirst; // the days the case counts
    QDate periodLast;
};

// The rule cases a punch log can hold: those without approvals whose rows
// come person by person in time order with no two punches of a person
// within a minute (an export is sorted and such punches merged).
QList<KnownMonth> knownMonths(const QString &rulesFolder);

struct PunchShape
{
    enum Layout { DingTalk, ZktecoPc, ZktecoEnglish, Hikvision, HikvisionHtml, Generic, Attlog, LayoutCount };
    enum Encoding { Utf8, Utf8Bom, Gb18030, Utf16, EncodingCount };
    enum DateForm { Iso, Slashes, Chinese, DayFirst, MonthFirst, ShortDayFirst, Serial, DateFormCount };
    enum TimeForm { Seconds, NoSeconds, AmPm, TimeFormCount };

    Layout layout = Generic;
    Encoding encoding = Utf8;
    QChar separator = QLatin1Char(',');
    bool quoteAll = false;
    int metaRows = 0; // title lines above the titles
    bool shuffleColumns = false;
    bool extraColumns = false;
    DateForm dateForm = Iso;
    TimeForm timeForm = Seconds;
    int files = 1;              // the punches dealt over this many files
    bool terminalOrder = false; // by time, persons mixed, as a terminal writes
    bool duplicates = false;    // some punches recorded twice a few seconds apart
    bool footer = false;        // a total line after the last punch
    bool otherMonths = false;   // punches before and after the period (a terminal's memory)
    bool damaged = false;       // one punch's date or time unreadable
    bool shiftDates = false;    // DingTalk: early-morning punches under the day before as 考勤日期

    // "DingTalk gb18030 ',' meta2 D/M/Y no-seconds files2 ..."
    QString text() const;
    // A shape drawn from `random`, within what each layout writes.
    static PunchShape draw(std::mt19937 &random);
};

struct PunchFile
{
    QString name;
    QByteArray bytes;
};

struct PunchVariant
{
    PunchShape shape;
    QList<PunchFile> files;
    QByteArray roster;                        // 花名册.csv for a terminal log, else empty
    DateOrder dateOrder = DateOrder::Unknown; // what the clerk says when a file cannot tell
    // The damaged punch's place, when the shape has one.
    QString damagedFile;
    int damagedLine = 0;
    // The month as our own sheet holds it: the case's check-ins in the order
    // the punch log's files give its persons, without what the layout
    // cannot carry (remarks, photo links).
    std::vector<CheckInRow> expectedRows;
};

// Writes `month` in `shape`; `seed` decides the choices within the shape.
PunchVariant writeVariant(const KnownMonth &month, const PunchShape &shape, quint64 seed);
