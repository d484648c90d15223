// Punch logs of other attendance systems: their titles found anywhere in the
// first rows, their date and time forms, their file forms, and the rows made
// ready for the run (person then time, repeated punches merged, namesakes
// told apart).
#include "roster.h"
#include "check_in_sheet.h"
#include "check_in_sheet_series.h"
#include "gbk_text.h"
#include "punch_layout.h"
#include "punch_log.h"
#include "punch_time.h"
#include "recording_feedback.h"
#include "user_feedback.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns an empty path when the file cannot be created, so the following open fails instead of
// reading stale data. The QFile is closed when it goes out of scope on return, so the bytes are on
// disk before the path is used.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

QByteArray gb18030(const QString &text)
{
    return Gbk::encode(text);
}

// UTF-16 little-endian with its byte order mark added by hand in front of the encoded text.
QByteArray utf16WithBom(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

// name, department, date, time, remark, first photo link
QStringList rowFields(const CheckInRow &row)
{
    // Indexing photoLinks[0] needs at least one entry, so the reader must return a non-empty link
    // list even for punch logs, which have no photos.
    return {row.name, row.department, row.date, row.time, row.remark, row.photoLinks[0]};
}

// Options are set before open because open and checkHeader depend on them. On failure the result
// is a single row holding the error message, so a QCOMPARE failure shows that message in place of
// the rows.
QList<QStringList> readAll(const QString &path, const PunchOptions &options, CheckInSheet &sheet)
{
    QList<QStringList> rows;
    sheet.setPunchOptions(options);
    if (!sheet.open(path) || !sheet.checkHeader())
        return {{sheet.errorMessage()}};
    CheckInRow row;
    while (sheet.nextRow(row))
        rows.append(rowFields(row));
    return rows;
}

} // namespace

class TestPunchLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateTimeForms_data();
    void dateTimeForms();
    void dateOrderFromValues_data();
    void dateOrderFromValues();
    void titlesMapToRoles_data();
    void titlesMapToRoles();
    void readsFileForms_data();
    void readsFileForms();
    void rowsInPersonTimeOrderMerged();
    void namesakesToldApartByNumber();
    void undecidableDateOrderAskedOnce();
    void fixedAnswerNotRemembered();
    void terminalLogWithRoster();
    void numbersNamedByTheRoster();
    void unknownLayoutNamesTitles();
    void savedLayoutReadsNextFile();
    void rowsThatAreNoPunch_data();
    void rowsThatAreNoPunch();
    void severalFilesAreOneMonth();
};

void TestPunchLog::dateTimeForms_data()
{
    // Each case gives a cell's text, the date order to assume when the digits leave it open, and
    // the expected date and time text. An empty time means the text holds a date only.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    const int dmy = int(DateOrder::DayFirst);
    const int mdy = int(DateOrder::MonthFirst);
    QTest::newRow("iso") << "2026-05-31 12:03:17" << dmy << "2026-05-31"
                         << "12:03:17";
    QTest::newRow("iso T") << "2026-05-31T07:03" << dmy << "2026-05-31"
                           << "07:03";
    QTest::newRow("slashes unpadded") << "2026/11/3" << dmy << "2026-11-03"
                                      << "";
    QTest::newRow("chinese") << "2026年11月3日 下午1:05" << dmy << "2026-11-03"
                             << "13:05";
    QTest::newRow("two-digit year and weekday") << "19-03-19 星期二" << dmy << "2019-03-19"
                                                << "";
    // The order given is month first, but 29 cannot be a month, so the value wins and the result
    // is day first. The opposite holds in "month first" below.
    QTest::newRow("day first, hour unpadded") << "29/08/2026 7:26:40" << mdy << "2026-08-29"
                                              << "07:26:40";
    QTest::newRow("month first") << "08/29/2026 07:54:23" << dmy << "2026-08-29"
                                 << "07:54:23";
    // In 09/01/26 both numbers can be a day or a month, so only the given order decides. The two
    // rows read the same text two ways.
    QTest::newRow("order decides") << "09/01/26 09:00" << mdy << "2026-09-01"
                                   << "09:00";
    QTest::newRow("order decides, day first") << "09/01/26 09:00" << dmy << "2026-01-09"
                                              << "09:00";
    QTest::newRow("pm") << "11/03/2026 7:26 PM" << mdy << "2026-11-03"
                        << "19:26";
    // 12 AM maps to hour 00 and 12 PM stays at 12. Other PM hours get 12 added, so 7:26 PM becomes
    // 19:26.
    QTest::newRow("12 am") << "2026-11-03 12:05:09 AM" << mdy << "2026-11-03"
                           << "00:05:09";
    QTest::newRow("12 pm") << "2026-11-03 12:05 pm" << mdy << "2026-11-03"
                           << "12:05";
    // A bare number is read as a spreadsheet serial day with a fraction of a day: 0.375 × 24 = 9
    // hours, giving 09:00:00.
    QTest::newRow("serial") << "46329.375" << dmy << "2026-11-03"
                            << "09:00:00";
    QTest::newRow("serial date") << "46329" << dmy << "2026-11-03"
                                 << "";
    // A leading apostrophe marks text in a spreadsheet cell and is dropped before parsing.
    QTest::newRow("text-marked") << "'2026-11-03 08:00:00" << dmy << "2026-11-03"
                                 << "08:00:00";
    QTest::newRow("no date") << "打卡" << dmy << ""
                             << "";
}

void TestPunchLog::dateTimeForms()
{
    QFETCH(QString, text);
    QFETCH(int, order);
    QFETCH(QString, date);
    QFETCH(QString, time);
    const PunchTime::DateTime dt = PunchTime::parseDateTime(text, DateOrder(order));
    QCOMPARE(PunchTime::dateText(dt.date), date);
    QCOMPARE(dt.time, time);
}

void TestPunchLog::dateOrderFromValues_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("order");
    QTest::newRow("a day above 12 first")
        << QStringList{"03/11/2026", "29/11/2026"} << int(DateOrder::DayFirst);
    QTest::newRow("a day above 12 second")
        << QStringList{"11/03/2026", "11/29/2026 8:00"} << int(DateOrder::MonthFirst);
    QTest::newRow("cannot tell") << QStringList{"03/11/2026", "04/11/2026"} << int(DateOrder::Unknown);
    QTest::newRow("contradicting") << QStringList{"29/11/2026", "11/29/2026"} << int(DateOrder::Unknown);
    QTest::newRow("year first needs none")
        << QStringList{"2026-11-29", "19-03-19"} << int(DateOrder::Unknown);
}

void TestPunchLog::dateOrderFromValues()
{
    QFETCH(QStringList, texts);
    QFETCH(int, order);
    // decideDateOrder looks at all values together. A first number above 12 means day first, and a
    // second number above 12 means month first. No such number, or evidence both ways, gives
    // Unknown, and year-first forms give no evidence.
    QCOMPARE(int(PunchTime::decideDateOrder(texts)), order);
}

void TestPunchLog::titlesMapToRoles_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<int>("titleRow");
    QTest::addColumn<QStringList>("roles"); // role label per column, "" for none

    QTest::newRow("dingtalk, title rows above")
        << QList<QStringList>{{"原始记录表 统计日期：2026-11-01 至 2026-11-30"},
                              {"报表生成时间：2026-12-01 09:00"},
                              {"姓名", "考勤组", "部门", "工号", "职位", "UserId", "考勤日期", "考勤时间",
                               "打卡时间", "打卡结果", "打卡地址", "打卡备注", "异常打卡原因", "打卡图片1",
                               "打卡图片2"}}
        << 2 << QStringList{"姓名", "", "部门",     "工号", "", "",    "日期", "",
                            "时间", "", "打卡地址", "备注", "", "图1", "图2"};
    QTest::newRow("zkteco software, chinese") << QList<QStringList>{{"考勤号码", "部门", "姓名", "日期时间"}}
                                              << 0 << QStringList{"工号", "部门", "姓名", "日期时间"};
    QTest::newRow("zkteco software, english")
        << QList<QStringList>{{"Department", "Name", "No.", "Date/Time", "Status", "Location ID"}} << 0
        << QStringList{"部门", "姓名", "工号", "日期时间", "", ""};
    QTest::newRow("hikvision") << QList<QStringList>{{"Original Records"},
                                                     {"Person ID", "Name", "Department", "Time",
                                                      "Attendance Status"}}
                               << 1 << QStringList{"工号", "姓名", "部门", "日期时间", ""};
    QTest::newRow("generic, number only")
        << QList<QStringList>{{"工号", "打卡日期", "刷卡时间"}} << 0 << QStringList{"工号", "日期", "时间"};
}

void TestPunchLog::titlesMapToRoles()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, titleRow);
    QFETCH(QStringList, roles);
    // recognise searches the given rows for a title row and maps titles to roles. The title row
    // may sit below report headings, as in the first and fourth cases.
    const std::optional<PunchLayout> layout = PunchLayouts::recognise(rows);
    QVERIFY(layout);
    QCOMPARE(layout->titleRow, titleRow);
    // found starts as one empty label per column. A role whose column is negative, meaning absent,
    // or lies beyond the row is skipped.
    QStringList found(roles.size());
    for (int role = 0; role < kPunchRoleCount; ++role) {
        const int c = layout->columns[role];
        if (c >= 0 && c < found.size())
            found[c] = PunchLayouts::roleLabel(PunchRole(role));
    }
    QCOMPARE(found, roles);
}

void TestPunchLog::readsFileForms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    // One table in several encodings, separators and quoting styles. Every form must give the same
    // single punch.
    const QString csv = QStringLiteral("考勤号码,部门,姓名,日期时间\r\n"
                                       "7,生产部,张三,2026-11-05 08:30:00\r\n");
    QTest::newRow("utf-8 comma") << "a.csv" << csv.toUtf8();
    QTest::newRow("utf-8 bom") << "a.csv" << QByteArray("\xEF\xBB\xBF") + csv.toUtf8();
    QTest::newRow("gb18030") << "a.csv" << gb18030(csv);
    QTest::newRow("utf-16 tab") << "a.txt"
                                << utf16WithBom(QString(csv).replace(QLatin1Char(','), QLatin1Char('\t')));
    QTest::newRow("semicolon, quoted") << "a.csv"
                                       << QStringLiteral("\"考勤号码\";\"部门\";\"姓名\";\"日期时间\"\n\"7\";"
                                                         "\"生产部\";\"张三\";\"2026-11-05 08:30:00\"\n")
                                              .toUtf8();
    QTest::newRow("html saved as xls")
        << "a.xls"
        << QStringLiteral(
               "<html><head><meta charset=\"gb2312\"></head><body>"
               "<table><tr><td colspan=\"4\">原始记录</td></tr></table>"
               "<table><tr><th>Person ID</th><th>Name</th><th>Department</th><th>Time</th></tr>"
               "<tr><td>'00000007</td><td>张三</td><td>生产部</td><td>2026-11-05 08:30:00</td></tr>"
               "</table></body></html>")
               .toUtf8();
}

void TestPunchLog::readsFileForms()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // The HTML case declares gb2312, so its bytes are re-encoded as GB18030 to match that
    // declaration before the file is written.
    if (name == QLatin1String("a.xls") && bytes.contains("gb2312"))
        bytes = gb18030(QString::fromUtf8(bytes));
    CheckInSheet sheet;
    const QList<QStringList> rows = readAll(write(dir, name, bytes), PunchOptions(), sheet);
    QCOMPARE(rows, (QList<QStringList>{{"张三", "生产部", "2026-11-05", "08:30:00", "", ""}}));
    // readByLayout confirms the file was read as a punch log and not as the program's own sheet
    // form.
    QVERIFY(sheet.readByLayout());
}

void TestPunchLog::rowsInPersonTimeOrderMerged()
{
    QTemporaryDir dir;
    // A terminal's order: by time, persons mixed, one punch recorded twice.
    const QString path =
        write(dir, QStringLiteral("log.csv"),
              QStringLiteral("姓名,部门,日期时间,打卡地址,打卡备注,打卡图片1\n"
                             "李四,生产部,2026-11-05 08:01:00,,,\n"
                             "张三,质检部,2026-11-05 08:02:00,北门,,\n"
                             "李四,生产部,2026-11-05 08:01:40,,外出,https://img.example.com/a.jpg\n"
                             "李四,生产部,2026-11-04 18:30:00,,,\n"
                             "李四,生产部,2026-11-05 08:02:41,,,\n"
                             "王五,生产部,2026-11-05 07:59:00,,,\n")
                  .toUtf8());
    CheckInSheet sheet;
    const QList<QStringList> rows = readAll(path, PunchOptions(), sheet);
    // Rows come out by person, then date and time, and no longer in file order. The punch 40 s
    // after 08:01:00 is merged into it, and its remark and link are carried over to the punch that
    // is kept.
    QCOMPARE(rows, (QList<QStringList>{
                       {"李四", "生产部", "2026-11-04", "18:30:00", "", ""},
                       {"李四", "生产部", "2026-11-05", "08:01:00", "外出", "https://img.example.com/a.jpg"},
                       {"李四", "生产部", "2026-11-05", "08:02:41", "", ""}, // over 60 s after the punch kept
                       {"王五", "生产部", "2026-11-05", "07:59:00", "", ""},
                       {"张三", "质检部", "2026-11-05", "08:02:00", "北门", ""},
                   }));
    QCOMPARE(sheet.mergedPunches(), 1);

    PunchOptions never;
    // A merge window of 0 seconds turns merging off, so all six lines come back and none is
    // counted as merged.
    never.mergeSeconds = 0;
    CheckInSheet unmerged;
    QCOMPARE(readAll(path, never, unmerged).size(), 6);
    QCOMPARE(unmerged.mergedPunches(), 0);
}

void TestPunchLog::namesakesToldApartByNumber()
{
    QTemporaryDir dir;
    const QString path = write(dir, QStringLiteral("two.csv"),
                               QStringLiteral("工号,姓名,部门,日期,时间\n"
                                              "0042,张伟,生产部,2026/11/5,8:00\n"
                                              "0043,张伟,生产部,2026/11/5,8:10\n"
                                              "0042,张伟,生产部,2026/11/5,18:30\n"
                                              "0044,李娜,生产部,2026/11/5,8:20\n"
                                              "0045,张伟,质检部,2026/11/5,8:20\n")
                                   .toUtf8());
    CheckInSheet sheet;
    // Same name in the same department with different numbers gets the number in brackets. The one
    // of that name in another department keeps the bare name. Unpadded times such as 8:00 are
    // padded and given seconds.
    const QList<QStringList> rows = readAll(path, PunchOptions(), sheet);
    // A punch log's 8:00 is the punch at 08:00:00.
    QCOMPARE(rows, (QList<QStringList>{
                       {"张伟(0042)", "生产部", "2026-11-05", "08:00:00", "", ""},
                       {"张伟(0042)", "生产部", "2026-11-05", "18:30:00", "", ""},
                       {"张伟(0043)", "生产部", "2026-11-05", "08:10:00", "", ""},
                       {"李娜", "生产部", "2026-11-05", "08:20:00", "", ""},
                       {"张伟", "质检部", "2026-11-05", "08:20:00", "", ""}, // alone in his department
                   }));
}

void TestPunchLog::undecidableDateOrderAskedOnce()
{
    QTemporaryDir dir;
    const QString path =
        write(dir, QStringLiteral("dates.csv"),
              QStringLiteral("Name,Date/Time\n张三,03/11/2026 08:00\n张三,04/11/2026 08:00\n").toUtf8());
    RecordingFeedback feedback;
    // No to the yes/no question means month first, so 03/11 is read with 03 as the month.
    feedback.setNextAnswer(false); // No: month first
    PunchOptions options;
    // The answer is stored under dataFolder. That is why the second read of the same layout asks
    // nothing and the entry count stays at 1.
    options.dataFolder = dir.path();
    options.feedback = &feedback;
    CheckInSheet sheet;
    QCOMPARE(readAll(path, options, sheet).value(0).value(2), QStringLiteral("2026-03-11"));
    QCOMPARE(feedback.entries().size(), 1);
    QVERIFY(feedback.entries().constFirst().yesNo);
    QVERIFY(feedback.entries().constFirst().text.contains(QStringLiteral("03/11/2026")));

    // The next file of that layout is read the same way without a question.
    CheckInSheet again;
    QCOMPARE(readAll(path, options, again).value(1).value(2), QStringLiteral("2026-04-11"));
    QCOMPARE(feedback.entries().size(), 1);
}

void TestPunchLog::fixedAnswerNotRemembered()
{
    // The command line answers every question the same way: that answer
    // is nobody's choice, so the file is refused rather than read one way
    // by guess, and nothing is kept.
    QTemporaryDir dir;
    const QString path = write(dir, QStringLiteral("dates.csv"),
                               QStringLiteral("Name,Date/Time\n张三,03/11/2026 08:00\n").toUtf8());
    // A console that answers every question in a fixed way must not be asked at all: the file is
    // refused, and dateOrderUnknown reports why.
    ConsoleFeedback console;
    PunchOptions options;
    options.dataFolder = dir.path();
    options.feedback = &console;
    CheckInSheet sheet;
    QCOMPARE(readAll(path, options, sheet).value(0).value(0).section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("“dates.csv”中的日期（如“03/11/2026 08:00”）既可读作 日/月/年，也可读作 月/日/年，"
                            "表中的数字无法区分，未导入。请指定日期的顺序后再导入！"));
    QVERIFY(sheet.dateOrderUnknown());
    QVERIFY(console.messages().isEmpty()); // not asked

    // Nor without anyone to ask; a date order given reads it.
    options.feedback = nullptr;
    CheckInSheet unasked;
    QVERIFY(readAll(path, options, unasked).value(0).value(0).contains(QStringLiteral("未导入")));
    // An explicit order needs no question. It is reset to Unknown afterwards so that the next read
    // has to ask.
    options.dateOrder = DateOrder::MonthFirst;
    CheckInSheet given;
    QCOMPARE(readAll(path, options, given).value(0).value(2), QStringLiteral("2026-03-11"));
    options.dateOrder = DateOrder::Unknown;

    RecordingFeedback feedback;
    feedback.setNextAnswer(true); // Yes: day first
    options.feedback = &feedback;
    CheckInSheet again;
    // The refusals stored nothing, so the recording feedback is still asked, exactly once. Yes
    // means day first.
    QCOMPARE(readAll(path, options, again).value(0).value(2), QStringLiteral("2026-11-03"));
    QCOMPARE(feedback.entries().size(), 1);
}

void TestPunchLog::terminalLogWithRoster()
{
    QTemporaryDir dir;
    // The roster lies in the data folder in GB18030 with a heading line above its titles. The
    // reader must find it there by itself.
    write(dir, QStringLiteral("花名册.csv"),
          gb18030(QStringLiteral("人员名单\r\n工号,姓名,部门\r\n1,张三,生产部\r\n2,李四,质检部\r\n")));
    // Terminal log lines are tab-separated, with the person number padded by leading spaces. The
    // 07:58:20 punch lies 20 s after 07:58:00 and is merged into it.
    const QString log = write(dir, QStringLiteral("1_attlog.dat"),
                              "        2\t2026-11-05 08:00:05\t1\t0\t1\t0\r\n"
                              "        1\t2026-11-05 07:58:00\t1\t0\t1\t0\r\n"
                              "        1\t2026-11-05 07:58:20\t1\t0\t1\t0\r\n"
                              "        9\t2026-11-05 09:00:00\t1\t0\t1\t0\r\n");
    PunchOptions options;
    options.dataFolder = dir.path();
    CheckInSheet sheet;
    QCOMPARE(readAll(log, options, sheet),
             (QList<QStringList>{
                 {"李四", "质检部", "2026-11-05", "08:00:05", "", ""},
                 {"张三", "生产部", "2026-11-05", "07:58:00", "", ""},
                 {"9", "", "2026-11-05", "09:00:00", "", ""}, // not on the roster
             }));
    QCOMPARE(sheet.mergedPunches(), 1);
    // A number missing from the roster keeps the number as its name with an empty department, and
    // is listed once in unknownNumbers.
    QCOMPARE(sheet.unknownNumbers(), QStringList{QStringLiteral("9")});
}

// Any log with numbers takes the names and departments it lacks from the
// roster (the run's, here, not the data folder's); what it has stays.
void TestPunchLog::numbersNamedByTheRoster()
{
    QTemporaryDir dir;
    write(dir, QStringLiteral("花名册.csv"),
          QStringLiteral("工号,姓名,部门\r\n1,不用的名单,别的部门\r\n").toUtf8());
    const QString log = write(dir, QStringLiteral("门禁.csv"),
                              QStringLiteral("工号,姓名,部门,日期时间\r\n"
                                             "0001,,,2026-11-05 08:00:00\r\n"
                                             "2,李四,,2026-11-05 08:01:00\r\n"
                                             "3,王五,仓库,2026-11-05 08:02:00\r\n"
                                             "77,,,2026-11-05 08:03:00\r\n"
                                             "77,,,2026-11-05 18:03:00\r\n")
                                  .toUtf8());
    PunchOptions options;
    options.dataFolder = dir.path();
    // The roster passed in options replaces the one in the data folder, whose entries must not
    // show up. "0001" still matches key "1", so leading zeros are ignored.
    auto roster = std::make_shared<Roster>();
    roster->insert(QStringLiteral("1"), {QStringLiteral("张三"), QStringLiteral("生产部")});
    roster->insert(QStringLiteral("2"), {QStringLiteral("李四"), QStringLiteral("质检部")});
    roster->insert(QStringLiteral("3"), {QStringLiteral("王五"), QStringLiteral("生产部")});
    options.roster = roster;
    CheckInSheet sheet;
    QCOMPARE(readAll(log, options, sheet),
             (QList<QStringList>{
                 {"张三", "生产部", "2026-11-05", "08:00:00", "", ""},
                 {"李四", "质检部", "2026-11-05", "08:01:00", "", ""},
                 {"王五", "仓库", "2026-11-05", "08:02:00", "", ""}, // the log's department counts
                 {"77", "", "2026-11-05", "08:03:00", "", ""},
                 {"77", "", "2026-11-05", "18:03:00", "", ""},
             }));
    // Number 77 appears on two rows but is listed once.
    QCOMPARE(sheet.unknownNumbers(), QStringList{QStringLiteral("77")});
}

void TestPunchLog::unknownLayoutNamesTitles()
{
    QTemporaryDir dir;
    const QString path =
        write(dir, QStringLiteral("odd.csv"), QStringLiteral("人员,刷卡\n张三,2026-11-05 08:00\n").toUtf8());
    CheckInSheet sheet;
    QVERIFY(sheet.open(path));
    // With titles that no known layout matches, checkHeader fails and layoutUnknown is set.
    // foundTitles then gives the titles seen so that a mapping can be offered.
    QVERIFY(!sheet.checkHeader());
    QVERIFY(sheet.layoutUnknown());
    QCOMPARE(sheet.foundTitles(), (QStringList{"人员", "刷卡"}));
    QCOMPARE(sheet.errorMessage().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("签到表格式错误，读取失败：找不到 \"姓名\" ！请检查签到表是否为 .xls "
                            "格式或升级软件至最新版本。"));
    // The first line matches the own-sheet message for a missing 姓名. The lines after it list the
    // titles found, joined by 、.
    QVERIFY(sheet.errorMessage().section(QLatin1Char('\n'), 1).contains(QStringLiteral("人员、刷卡")));

    // Any other text, not named as a table, is still no sheet.
    CheckInSheet text;
    // The same kind of plain text saved under a workbook extension is not opened at all.
    QVERIFY(!text.open(write(dir, QStringLiteral("odd.xls"), "name,department\n")));
}

void TestPunchLog::savedLayoutReadsNextFile()
{
    QTemporaryDir dir;
    const QString path = write(dir, QStringLiteral("odd.csv"),
                               QStringLiteral("人员,刷卡,班组\n张三,29/11/2026 08:00,一组\n").toUtf8());
    PunchLayout mapping;
    mapping.name = QStringLiteral("门禁");
    mapping.titleRow = 0;
    mapping.titles = QStringList{"人员", "刷卡", "班组"};
    mapping.setColumn(PunchRole::Name, 0);
    mapping.setColumn(PunchRole::DateTime, 1);
    mapping.setColumn(PunchRole::Department, 2);
    mapping.dateOrder = DateOrder::DayFirst;
    // The store keeps layouts in the data folder and finds them by name. The saved columns must
    // come back unchanged.
    QVERIFY(PunchLayoutStore(dir.path()).save(mapping));
    QCOMPARE(PunchLayoutStore(dir.path()).find(QStringLiteral("门禁"))->columns, mapping.columns);

    PunchOptions options;
    options.dataFolder = dir.path();
    CheckInSheet sheet;
    // The saved layout is picked up for a file no built-in layout knows. Its third column was
    // mapped as department, so 一组 fills that field. Its day-first order reads 29/11.
    QCOMPARE(readAll(path, options, sheet),
             (QList<QStringList>{{"张三", "一组", "2026-11-29", "08:00:00", "", ""}}));
    QCOMPARE(sheet.layout().name, QStringLiteral("门禁"));
}

// A row is a punch only when its person and its date and time read; total
// lines after the last punch are skipped and named; every other row that
// does not read is kept with its place and text.
void TestPunchLog::rowsThatAreNoPunch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // Each punch is given as dateNumber and second: second counts from midnight, so 28800 = 8 ×
    // 3600 is 08:00:00.
    QTest::addColumn<QStringList>("punches");    // date time of each, in file order
    // line counts the title line as 1. column is the title of the cell that failed to read, or 姓名
    // when the person is missing.
    QTest::addColumn<QStringList>("unreadable"); // line, column, text
    // A footer is the total line's non-empty cells joined by single spaces.
    QTest::addColumn<QStringList>("footers");

    QTest::newRow("Hikvision total line")
        << "h.csv"
        << QByteArray("Person ID,Name,Department,Time\n1,A,X,2026-11-05 08:00:00\nTotal Records:,1\n")
        << QStringList{"20261105 28800"} << QStringList{} << QStringList{"Total Records: 1"};
    QTest::newRow("ZKTeco 合计 line")
        << "z.csv" << QStringLiteral("考勤号码,部门,姓名,日期时间\n1,X,A,2026-11-05 08:00\n合计,,共1条记录,\n").toUtf8()
        << QStringList{"20261105 28800"} << QStringList{} << QStringList{"合计 共1条记录"};
    // Placed before a punch, the total line is not a footer but an unreadable row, with an empty
    // date-time text.
    QTest::newRow("a total line among the punches is no footer")
        << "m.csv"
        << QStringLiteral("考勤号码,部门,姓名,日期时间\n合计,,共1条记录,\n1,X,A,2026-11-05 08:00\n").toUtf8()
        << QStringList{"20261105 28800"} << QStringList{"2|日期时间|"} << QStringList{};
    // Only the day-first line with a possible date reads. Non-digit dates, a 31st of February,
    // hour 25, minute 61 and second 75 are each kept as unreadable lines. A line with no person
    // fails on 姓名.
    QTest::newRow("impossible dates and times")
        << "d.csv"
        << QStringLiteral("工号,姓名,日期时间\n1,A,2026-11-xx 12:00:00\n1,A,31/02/2020 "
                          "8:00:00\n1,A,2026-11-05 25:61:00\n"
                          "1,A,2026-11-05 08:00:75\n1,A,29/11/2026 8:00\n,,2026-11-05 09:00\n")
               .toUtf8()
        << QStringList{"20261129 28800"}
        << QStringList{"2|日期时间|2026-11-xx 12:00:00", "3|日期时间|31/02/2020 8:00:00", "4|日期时间|2026-11-05 25:61:00",
                       "5|日期时间|2026-11-05 08:00:75", "7|姓名|"}
        << QStringList{};
    // DingTalk: 打卡时间 with a date of its own is the punch's date; a time alone takes 考勤日期.
    QTest::newRow("DingTalk punch date")
        << "t.csv"
        << QStringLiteral("姓名,部门,考勤日期,打卡时间\nA,X,26-11-05 星期四,2026-11-06 06:01\nA,X,26-11-05 "
                          "星期四,22:00\n")
               .toUtf8()
        << QStringList{"20261106 21660", "20261105 79200"} << QStringList{} << QStringList{};
    // A terminal line that cannot be split is reported under 行 with its whole text. An impossible
    // hour is reported with the line's leading spaces stripped. 18:00 without seconds reads as
    // 64800.
    QTest::newRow("terminal log, a garbled line and an impossible time")
        << "1_attlog.dat"
        << QByteArray("        1\t2026-11-05 08:00:00\t1\t0\t1\t0\r\n#garbled#\r\n        1\t2026-11-05 "
                      "24:10:00\t1\t0\r\n"
                      "        1\t2026-11-05 18:00\t1\t0\r\n")
        << QStringList{"20261105 28800", "20261105 64800"}
        << QStringList{"2|行|#garbled#", "3|行|1\t2026-11-05 24:10:00\t1\t0"} << QStringList{};
}

void TestPunchLog::rowsThatAreNoPunch()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, punches);
    QFETCH(QStringList, unreadable);
    QFETCH(QStringList, footers);
    QTemporaryDir dir;
    CheckInSheet sheet;
    QVERIFY(sheet.open(write(dir, name, bytes)));
    QVERIFY2(sheet.checkHeader(), qPrintable(sheet.errorMessage()));
    // punchReading is the raw reading after checkHeader: punches still in file order, before
    // sorting and merging.
    const PunchLog::Reading &read = sheet.punchReading();
    QStringList gotPunches;
    for (const PunchLog::Punch &p : read.punches)
        gotPunches.append(QStringLiteral("%1 %2").arg(p.dateNumber).arg(p.second));
    QCOMPARE(gotPunches, punches);
    QStringList gotUnreadable;
    for (const PunchLog::Unreadable &u : read.unreadable) {
        QCOMPARE(u.file, name);
        gotUnreadable.append(QStringLiteral("%1|%2|%3").arg(u.line).arg(u.column, u.text));
    }
    QCOMPARE(gotUnreadable, unreadable);
    QCOMPARE(read.footers, footers);
}

// Two terminals, or one month in two parts: one list, person then time,
// repeated punches merged across the files.
void TestPunchLog::severalFilesAreOneMonth()
{
    QTemporaryDir dir;
    const QString first = write(dir, QStringLiteral("1_attlog.dat"),
                                "1\t2026-11-05 08:00:00\t1\r\n2\t2026-11-05 08:05:00\t1\r\n1\t2026-11-05 18:00:00\t1\r\n");
    const QString second = write(dir, QStringLiteral("2_attlog.dat"),
                                 "1\t2026-11-05 12:00:00\t1\r\n1\t2026-11-05 08:00:20\t1\r\n2\t2026-11-05 17:00:00\t1\r\n");
    // Both files are read as one list. sheetFile is the file's index in the list, and sheetRow is
    // the line within that file.
    CheckInSheetSeries series({first, second});
    QVERIFY(series.open());
    QVERIFY2(series.checkHeader(), qPrintable(series.errorMessage()));
    QVERIFY(series.readByLayout());
    QStringList rows;
    CheckInRow row;
    while (series.nextRow(row))
        rows.append(QStringLiteral("%1 %2 %3 %4").arg(row.name, row.time).arg(row.sheetFile).arg(row.sheetRow));
    // Sorted by person, then time, across the files. The second file's 08:00:20 line falls within
    // 20 s of the first file's 08:00:00 and is merged away, so it is missing here.
    QCOMPARE(rows, (QStringList{"1 08:00:00 0 1", "1 12:00:00 1 1", "1 18:00:00 0 3", "2 08:05:00 0 2",
                                "2 17:00:00 1 3"}));
    QCOMPARE(series.mergedPunches(), 1);

    // Counting one period keeps the punches the export counts to it: the
    // clock-out of the period's last night, dated the morning after.
    const QString dingTalk =
        write(dir, QStringLiteral("dd.csv"),
              QStringLiteral("姓名,部门,考勤日期,打卡时间\n"
                             "A,X,26-10-31 星期六,2026-10-31 22:00\nA,X,26-10-31 星期六,2026-11-01 06:00\n"
                             "A,X,26-11-30 星期一,2026-11-30 22:00\nA,X,26-11-30 星期一,2026-12-01 06:01\n"
                             "A,X,26-12-01 星期二,2026-12-01 22:00\n")
                  .toUtf8());
    CheckInSheetSeries period({dingTalk});
    QVERIFY(period.open() && period.checkHeader());
    // Limits are yyyymmdd numbers. Of the five punches three remain, and the call returns 2. An
    // early punch is kept when it falls on the first day although its 考勤日期 is the day before. It
    // is also kept when its 考勤日期 is the last day although it falls on the day after. The late
    // punches outside the range are dropped.
    QCOMPARE(period.keepPunchesWithin(20261101, 20261130), 2);
    QStringList kept;
    while (period.nextRow(row))
        kept.append(row.date + QLatin1Char(' ') + row.time);
    QCOMPARE(kept, (QStringList{"2026-11-01 06:00:00", "2026-11-30 22:00:00", "2026-12-01 06:01:00"}));

    // Our own sheet and a punch log are not one month.
    const QString ours = write(dir, QStringLiteral("ours.csv"),
                               QStringLiteral("\n\n姓名,部门,日期,时间,备注,图1,图2,图3,图4,图5,图6\n张三,X,2026-11-05,08:00\n").toUtf8());
    CheckInSheetSeries mixed({first, ours});
    QVERIFY(mixed.open());
    // Mixing the own sheet form with a punch log fails the header check, with a message containing
    // 混用.
    QVERIFY(!mixed.checkHeader());
    QVERIFY2(mixed.errorMessage().contains(QStringLiteral("混用")), qPrintable(mixed.errorMessage()));
}

QTEST_GUILESS_MAIN(TestPunchLog)
#include "tst_punch_log.moc"
