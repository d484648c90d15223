// The scheme files and the scheme commands, each test in a data folder of its own.
#include "attendance_settings.h"
#include "file_io.h"
#include "gbk_text.h"
#include "recording_feedback.h"
#include "scheme_store.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed date is passed to every load and pick, so the results don't depend on the day the tests
// run.
const QDate today(2024, 3, 7);

// This is the expected text of a freshly created scheme file. The first-load test compares it
// whole, and the restore test compares a prefix of it.
const QString defaultSchemeText = QStringLiteral("05000630120012302145235900000200030004000800084511451215"
                                                 "14451515181518451540025020030050080100050050040060000000"
                                                 "20010001001002505000028050010101318095000700073013001400"
                                                 "1815191520002100010"
                                                 "jr:zm:tx:tx1:");

// These expected feedback lines use the "title: text" form built by said(), so they compare
// directly with its output.
const QString saved = QStringLiteral("成功: 新方案保存成功！");
const QString readError = QStringLiteral("设置错误: 方案设置读取错误：请重试或检查修改！");
const QString weekendError = QStringLiteral("设置错误: 周末输入不正确：请检查修改 时间及节日设置！");
const QString illegalName = QStringLiteral("错误: 输入内容中包含非法字符：请修改，不能输入 * & ");

// Flattens the recorded messages into "title: text" strings, in the order they were given, so one
// QCOMPARE checks both the count and the wording; with no messages the list is empty.
QStringList said(const RecordingFeedback &feedback)
{
    QStringList out;
    for (const RecordingFeedback::Entry &e : feedback.entries())
        out.append(e.title + QStringLiteral(": ") + e.text);
    return out;
}

// Reads a file of the data folder through the GBK decoder, which is the encoding the scheme files
// are compared in.
QString readFile(const QTemporaryDir &dir, const QString &name)
{
    return Gbk::readFile(dir.filePath(name));
}

// Returns the part after the first '&'. For "0*默认方案&x.dll" that is "x.dll". With no '&', indexOf
// gives -1, so mid(0) returns the whole item.
QString fileOf(const QString &item)
{
    return item.mid(item.indexOf(QLatin1Char('&')) + 1);
}

// A data folder after its first load, with a weekend list so that loads are quiet.
struct Fixture
{
    // Members are built in declaration order, so the folder exists before store reads dir.path().
    // Being declared first, it is destroyed last.
    QTemporaryDir dir;
    RecordingFeedback feedback;
    SchemeStore store{dir.path(), feedback};
    AttendanceSettings settings;

    // Loads once, then stores with zoom 100, so every test starts from files on disk and from
    // fields matching the scheme in use.
    Fixture()
    {
        // Without a weekend list, every load reports weekendError. This value keeps later loads
        // quiet.
        settings.setText(QStringLiteral("周末编辑框"), QStringLiteral("03-02,03-03,\r\n"));
        store.load(settings, today);
        store.store(settings, 100);
        // Drops the messages from the setup, so each test sees only its own.
        feedback.clear();
    }
};

} // namespace

// Each test builds its own temporary folder, directly or through Fixture, so no test sees files
// left by another.
class TestSchemeStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLoadCreatesDefaultScheme();
    void loadKeepsLineBreaks();
    void missingSchemeFileKeepsFields();
    void addPickSaveRemove();
    void pickLosesUnsavedEdits();
    void saveRefusesBadNames_data();
    void saveRefusesBadNames();
    void removeRefusals();
    void highlightedOtherLineSkipsFields();
    void nameBoxCheck_data();
    void nameBoxCheck();
    void schemeFileNames_data();
    void schemeFileNames();
    void hostileListFile_data();
    void hostileListFile();
    void hostileNameIsNeverDeleted();
    void storeFailures_data();
    void storeFailures();
    void storeRefusesMisfit();
    void restoreDefaults_data();
    void restoreDefaults();
};

void TestSchemeStore::firstLoadCreatesDefaultScheme()
{
    // This is a fresh empty folder with no list file, which is the case where load creates the
    // default scheme.
    QTemporaryDir dir;
    RecordingFeedback feedback;
    SchemeStore store(dir.path(), feedback);
    AttendanceSettings settings;

    const SchemeLoad load = store.load(settings, today);
    QVERIFY(load.firstLoad);
    QVERIFY(load.listRefilled);
    QVERIFY(load.fieldsLoaded);
    QCOMPARE(load.schemeNames, QStringList{QStringLiteral("默认方案")});
    QCOMPARE(load.selectedIndex, 0);
    QCOMPARE(load.selectedName, QStringLiteral("默认方案"));
    QCOMPARE(load.zoom, 100);
    // No month-length value is known yet on this first load; after a store and a new run it is
    // known, as loadKeepsLineBreaks shows.
    QVERIFY(!load.monthLengthKnown);
    // Nobody asked for the scheme, so its creation is not announced; the
    // empty weekend list is reported at every load.
    QCOMPARE(said(feedback), (QStringList{weekendError}));

    const QByteArray list = FileIo::readAll(dir.filePath(QStringLiteral("fasz.dll"))).value();
    // The four parts are "0*" (2), the name (4), "&" (1), and 32 hex digits plus ".dll" (36),
    // giving 43 characters.
    QCOMPARE(Gbk::decode(list).size(), 2 + 4 + 1 + 36);
    QCOMPARE(list.left(6), QByteArray("0*\xc4\xac\xc8\xcf")); // "默认" in GBK
    const QString text = Gbk::decode(list);
    const QRegularExpression form(QStringLiteral("^0\\*默认方案&[0-9a-f]{32}\\.dll$"));
    QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
    // The file named in the list is the one the store reports as in use, and it holds the default
    // text.
    QCOMPARE(store.currentSchemeFile(), fileOf(text));

    QCOMPARE(readFile(dir, fileOf(text)), defaultSchemeText);
    QCOMPARE(readFile(dir, QStringLiteral("rjsz.dll")), QStringLiteral("100"));
    // The three files are the list, the zoom file and the one scheme file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);

    // The list is read once per run; later loads neither add nor refill.
    feedback.clear();
    // The same store object is used again, so this checks per-object state and not the folder.
    const SchemeLoad again = store.load(settings, today);
    QVERIFY(!again.firstLoad);
    QVERIFY(!again.listRefilled);
    QCOMPARE(said(feedback), QStringList{weekendError});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

void TestSchemeStore::loadKeepsLineBreaks()
{
    Fixture f;
    f.settings.setText(QStringLiteral("节假日编辑框"),
                       QStringLiteral("2020-10-01,2020-10-02,2020-10-03,\r\n2020-10-04,"));
    f.settings.setText(QStringLiteral("通宵班编辑框1"), QStringLiteral("保卫部,\r\n门卫,"));
    f.settings.setText(QStringLiteral("晚时2"), QStringLiteral("22"));
    // Stores text containing "\r\n" and a zoom of 130, to be read back by a store with no shared
    // state.
    QVERIFY(f.store.store(f.settings, 130));

    // A new program run reads it all back.
    RecordingFeedback feedback;
    // A second SchemeStore on the same folder stands for a new program run.
    SchemeStore store(f.dir.path(), feedback);
    AttendanceSettings settings;
    const SchemeLoad load = store.load(settings, today);
    QCOMPARE(said(feedback), QStringList());
    QCOMPARE(load.zoom, 130);
    // After a store, the month length is known on the next run; 31 is the value found for the
    // fixed date.
    QVERIFY(load.monthLengthKnown);
    QCOMPARE(settings.monthLength(), 31);
    for (const QString &name : {QStringLiteral("节假日编辑框"), QStringLiteral("周末编辑框"),
                                QStringLiteral("通宵班编辑框1"), QStringLiteral("晚时2")})
        QCOMPARE(settings.text(name), f.settings.text(name));
    // schemeText compares all stored fields at once, beyond the four named above.
    QCOMPARE(settings.schemeText(), f.settings.schemeText());
}

void TestSchemeStore::missingSchemeFileKeepsFields()
{
    Fixture f;
    // Only the scheme file goes; the list still names it.
    QVERIFY(QFile::remove(f.dir.filePath(f.store.currentSchemeFile())));

    RecordingFeedback feedback;
    SchemeStore store(f.dir.path(), feedback);
    AttendanceSettings settings;
    settings.setText(QStringLiteral("周末编辑框"), QStringLiteral("04-06,"));
    settings.setText(QStringLiteral("迟扣"), QStringLiteral("033"));
    // The missing file brings no message, and the fields set before the load keep their values.
    const SchemeLoad load = store.load(settings, today);
    QCOMPARE(load.selectedName, QStringLiteral("默认方案"));
    QCOMPARE(settings.text(QStringLiteral("迟扣")), QStringLiteral("033"));
    // With no scheme file read, the month length comes out as 30, unlike the 31 after a full read.
    QCOMPARE(settings.monthLength(), 30);
    QCOMPARE(said(feedback), QStringList());
}

void TestSchemeStore::addPickSaveRemove()
{
    Fixture f;
    // The file name is random hex, so it is captured here to compare after each command.
    const QString defaultFile = f.store.currentSchemeFile();

    // Add: a copy of the current fields under a new file; the scheme in use stays.
    f.settings.setText(QStringLiteral("节费"), QStringLiteral("150"));
    // add stores a copy of the current fields under a new file and then reloads, which overwrites
    // the fields with the stored values of the scheme still in use.
    SchemeCommandResult added = f.store.add(QStringLiteral("夏季"), f.settings, 100, today);
    QVERIFY(added.stored());
    QVERIFY(added.reloaded);
    QCOMPARE(said(f.feedback), QStringList{saved});
    QCOMPARE(f.feedback.entries().first().icon, MessageIcon::Information);
    QCOMPARE(added.load.schemeNames, (QStringList{QStringLiteral("默认方案"), QStringLiteral("夏季")}));
    QVERIFY(added.load.listRefilled);
    QCOMPARE(added.load.selectedIndex, 0);
    QCOMPARE(added.load.selectedName, QStringLiteral("默认方案"));
    QCOMPARE(f.store.schemeNames(), added.load.schemeNames);
    QCOMPARE(f.store.currentSchemeFile(), defaultFile);
    const QStringList list = f.store.schemeList();
    // The list holds the selected index, then one "name&file" item per scheme, so two schemes give
    // three items.
    QCOMPARE(list.size(), 3);
    const QString summerFile = fileOf(list.at(2));
    QVERIFY(SchemeStore::isSchemeFileName(summerFile));
    QVERIFY(summerFile != defaultFile);
    // The list file is the in-memory list joined with '*'.
    QCOMPARE(readFile(f.dir, QStringLiteral("fasz.dll")), list.join(QLatin1Char('*')));
    // The edited 150 is found in the new scheme's file at this fixed position.
    QCOMPARE(readFile(f.dir, summerFile).mid(91, 3), QStringLiteral("150"));
    // The load after the add brought back the stored values of the default scheme.
    QCOMPARE(f.settings.text(QStringLiteral("节费")), QStringLiteral("100"));

    // Pick the new scheme.
    f.feedback.clear();
    // pick makes index 1 the scheme in use without a store, so the list is not refilled; only its
    // leading index changes, to "1".
    SchemeLoad picked = f.store.pick(1, f.settings, today);
    QCOMPARE(picked.selectedIndex, 1);
    QCOMPARE(picked.selectedName, QStringLiteral("夏季"));
    QVERIFY(!picked.listRefilled);
    QCOMPARE(f.settings.text(QStringLiteral("节费")), QStringLiteral("150"));
    QCOMPARE(f.store.currentSchemeFile(), summerFile);
    QCOMPARE(f.store.schemeList().first(), QStringLiteral("1"));

    // Save under a new name: same file, new name, stored.
    f.settings.setText(QStringLiteral("节扣"), QStringLiteral("222"));
    // save with a new name renames the scheme in use in place: the file stays summerFile and only
    // the name changes in the list.
    SchemeCommandResult renamed = f.store.save(QStringLiteral("冬季"), f.settings, 100, today);
    QVERIFY(renamed.stored());
    QCOMPARE(said(f.feedback), QStringList{saved});
    QCOMPARE(renamed.load.schemeNames, (QStringList{QStringLiteral("默认方案"), QStringLiteral("冬季")}));
    QCOMPARE(renamed.load.selectedName, QStringLiteral("冬季"));
    QCOMPARE(readFile(f.dir, QStringLiteral("fasz.dll")),
             QStringLiteral("1*默认方案&") + defaultFile + QStringLiteral("*冬季&") + summerFile);
    QCOMPARE(readFile(f.dir, summerFile).mid(112, 3), QStringLiteral("222"));

    // Delete the highlighted scheme in use: the first scheme is selected afterwards.
    f.feedback.clear();
    // Removing the scheme in use deletes its file and falls back to index 0, whose stored fields
    // then replace the current ones.
    SchemeCommandResult removed = f.store.remove(1, f.settings, 100, today);
    QVERIFY(removed.stored());
    QCOMPARE(said(f.feedback), QStringList{QStringLiteral("成功: 删除方案存成功！")});
    QCOMPARE(removed.load.schemeNames, QStringList{QStringLiteral("默认方案")});
    QCOMPARE(removed.load.selectedIndex, 0);
    QCOMPARE(removed.load.selectedName, QStringLiteral("默认方案"));
    QVERIFY(!QFile::exists(f.dir.filePath(summerFile)));
    QVERIFY(QFile::exists(f.dir.filePath(defaultFile)));
    QCOMPARE(readFile(f.dir, QStringLiteral("fasz.dll")), QStringLiteral("0*默认方案&") + defaultFile);
    QCOMPARE(f.settings.text(QStringLiteral("节费")), QStringLiteral("100"));
}

// Unsaved edits are dropped by either pick, because each pick reloads fields from the chosen file
// and both files hold "05".
void TestSchemeStore::pickLosesUnsavedEdits()
{
    Fixture f;
    f.store.add(QStringLiteral("夏季"), f.settings, 100, today);
    f.settings.setText(QStringLiteral("早时1"), QStringLiteral("04"));
    f.store.pick(1, f.settings, today);
    QCOMPARE(f.settings.text(QStringLiteral("早时1")), QStringLiteral("05"));
    f.store.pick(0, f.settings, today);
    QCOMPARE(f.settings.text(QStringLiteral("早时1")), QStringLiteral("05"));
}

// Names with '*' or '&' would break the "index*name&file" list form. An empty name and a lone
// space are refused the same way.
void TestSchemeStore::saveRefusesBadNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ampersand") << QStringLiteral("夏&季");
    QTest::newRow("star") << QStringLiteral("*");
    QTest::newRow("empty") << QString();
    QTest::newRow("one space") << QStringLiteral(" ");
}

void TestSchemeStore::saveRefusesBadNames()
{
    QFETCH(QString, name);
    Fixture f;
    // The file is captured before the call, to show that a refused save writes nothing and leaves
    // the in-memory list equal to the file.
    const QString before = readFile(f.dir, QStringLiteral("fasz.dll"));
    const SchemeCommandResult result = f.store.save(name, f.settings, 100, today);
    QCOMPARE(result.status, SchemeCommandResult::Refused);
    QVERIFY(!result.reloaded);
    QCOMPARE(said(f.feedback), QStringList{illegalName});
    QCOMPARE(f.feedback.entries().first().icon, MessageIcon::Information);
    QCOMPARE(readFile(f.dir, QStringLiteral("fasz.dll")), before);
    QCOMPARE(f.store.schemeList().join(QLatin1Char('*')), before);
}

// With one scheme, removal is refused with an information message, and neither the list nor the
// file changes.
void TestSchemeStore::removeRefusals()
{
    Fixture f;
    const QStringList before = f.store.schemeList();
    const SchemeCommandResult lastOne = f.store.remove(0, f.settings, 100, today);
    QCOMPARE(lastOne.status, SchemeCommandResult::Refused);
    QCOMPARE(said(f.feedback), QStringList{QStringLiteral(
                                   "删除失败: 仅有一个方案不能删除，您可以点 恢复默认设置 按钮重置设置。")});
    QCOMPARE(f.feedback.entries().first().icon, MessageIcon::Information);
    QCOMPARE(f.store.schemeList(), before);
    QVERIFY(QFile::exists(f.dir.filePath(f.store.currentSchemeFile())));

    // With two schemes but no highlighted line there is nothing to delete.
    f.store.add(QStringLiteral("夏季"), f.settings, 100, today);
    f.feedback.clear();
    // An index of -1 means no highlighted line, so removal is refused without any message.
    const SchemeCommandResult nothing = f.store.remove(-1, f.settings, 100, today);
    QCOMPARE(nothing.status, SchemeCommandResult::Refused);
    QCOMPARE(said(f.feedback), QStringList());
    QCOMPARE(f.store.schemeList().size(), 3);
}

// A load fills fields only when the highlighted line is the scheme in use; otherwise it leaves
// edits as they stand and reports nothing.
void TestSchemeStore::highlightedOtherLineSkipsFields()
{
    Fixture f;
    f.store.add(QStringLiteral("夏季"), f.settings, 100, today);
    f.settings.setText(QStringLiteral("早时1"), QStringLiteral("04"));
    f.store.setHighlightedIndex(1);
    f.feedback.clear();
    const SchemeLoad load = f.store.load(f.settings, today);
    QVERIFY(!load.fieldsLoaded);
    QCOMPARE(f.settings.text(QStringLiteral("早时1")), QStringLiteral("04"));
    QCOMPARE(said(f.feedback), QStringList());

    f.store.setHighlightedIndex(0);
    QVERIFY(f.store.load(f.settings, today).fieldsLoaded);
    QCOMPARE(f.settings.text(QStringLiteral("早时1")), QStringLiteral("05"));
}

// Columns give the name-box text, whether the command buttons are enabled, and whether the
// illegal-name message is shown.
void TestSchemeStore::nameBoxCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("warned");
    QTest::newRow("empty") << QString() << false << false;
    // Text of spaces only counts as empty, but spaces inside a name are allowed.
    QTest::newRow("spaces only") << QStringLiteral("   ") << false << false;
    QTest::newRow("name with spaces") << QStringLiteral(" 夏 季 ") << true << false;
    QTest::newRow("star") << QStringLiteral("夏*") << true << true;
    // A forbidden character still enables the buttons, but it also raises the warning.
    QTest::newRow("ampersand alone") << QStringLiteral("&") << true << true;
}

void TestSchemeStore::nameBoxCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(bool, warned);
    RecordingFeedback feedback;
    QCOMPARE(SchemeStore::checkNameBox(text, feedback), enabled);
    QCOMPARE(said(feedback), warned ? QStringList{illegalName} : QStringList());
    if (warned)
        QCOMPARE(feedback.entries().first().icon, MessageIcon::Information);
}

// Only a bare name of exactly 32 hex digits (either case) plus ".dll" is valid; any folder part,
// other length, or other extension fails.
void TestSchemeStore::schemeFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("lower case") << QStringLiteral("0123456789abcdef0123456789abcdef.dll") << true;
    QTest::newRow("upper case") << QStringLiteral("0123456789ABCDEF0123456789ABCDEF.dll") << true;
    QTest::newRow("31 digits") << QStringLiteral("0123456789abcdef0123456789abcde.dll") << false;
    QTest::newRow("not hex") << QStringLiteral("0123456789abcdef0123456789abcdeg.dll") << false;
    QTest::newRow("other extension") << QStringLiteral("0123456789abcdef0123456789abcdef.txt") << false;
    QTest::newRow("parent folder") << QStringLiteral("../0123456789abcdef0123456789abcdef.dll") << false;
    // This name has a leading '/' and also only 31 digits.
    QTest::newRow("absolute") << QStringLiteral("/0123456789abcdef0123456789abcde.dll") << false;
    QTest::newRow("list file") << QStringLiteral("fasz.dll") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestSchemeStore::schemeFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(SchemeStore::isSchemeFileName(name), valid);
}

// Each row is a list file a program run could not have written: a path leaving the folder, another
// program file, a missing '&', an index beyond the two items, or an empty file.
void TestSchemeStore::hostileListFile_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("parent folder") << QStringLiteral("0*坏&../outside.dll");
    QTest::newRow("absolute path") << QStringLiteral("0*坏&/etc/passwd");
    QTest::newRow("the zoom file") << QStringLiteral("0*坏&rjsz.dll");
    QTest::newRow("no ampersand") << QStringLiteral("0*坏");
    QTest::newRow("index past the end") << QStringLiteral("5*好&0123456789abcdef0123456789abcdef.dll");
    QTest::newRow("empty file") << QString();
}

// A scheme list file edited by hand: the scheme is not read, nothing outside
// the program's own scheme files is touched, and a store refuses to write.
void TestSchemeStore::hostileListFile()
{
    QFETCH(QString, list);
    QTemporaryDir dir;
    // The zoom file is written with 120 so that the load's zoom of 0 shows it was not read.
    QVERIFY(Gbk::writeFile(dir.filePath(QStringLiteral("fasz.dll")), list));
    QVERIFY(Gbk::writeFile(dir.filePath(QStringLiteral("rjsz.dll")), QStringLiteral("120")));
    RecordingFeedback feedback;
    SchemeStore store(dir.path(), feedback);
    AttendanceSettings settings;
    settings.setText(QStringLiteral("周末编辑框"), QStringLiteral("03-02,"));
    settings.setText(QStringLiteral("迟扣"), QStringLiteral("033"));

    // A bad list gives one error message and no selected name; the fields set beforehand stay as
    // they are.
    const SchemeLoad load = store.load(settings, today);
    QCOMPARE(said(feedback), QStringList{readError});
    QCOMPARE(feedback.entries().first().icon, MessageIcon::Error);
    QCOMPARE(load.selectedName, QString());
    QCOMPARE(load.zoom, 0);
    QCOMPARE(settings.text(QStringLiteral("迟扣")), QStringLiteral("033"));
    // A field not set here keeps its value from AttendanceSettings, since the load never wrote
    // fields.
    QCOMPARE(settings.text(QStringLiteral("法日")), QStringLiteral("07"));
    QCOMPARE(store.currentSchemeFile(), QString());

    feedback.clear();
    // With no scheme file in use, the store fails with the scheme-file message. The zoom file is
    // still written with 100, and no new file appears, so the folder still holds two files.
    QVERIFY(!store.store(settings, 100));
    QCOMPARE(said(feedback), QStringList{QStringLiteral("错误: 保存签到时间段失败：请重试！")});
    QCOMPARE(readFile(dir, QStringLiteral("rjsz.dll")), QStringLiteral("100"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// The second scheme's file name does not match the scheme-file form, so removing it drops only its
// list entry and leaves victim.dll with its contents.
void TestSchemeStore::hostileNameIsNeverDeleted()
{
    QTemporaryDir dir;
    const QString good = QStringLiteral("0123456789abcdef0123456789abcdef.dll");
    QVERIFY(Gbk::writeFile(dir.filePath(QStringLiteral("fasz.dll")),
                              QStringLiteral("0*好&") + good + QStringLiteral("*坏&victim.dll")));
    QVERIFY(Gbk::writeFile(dir.filePath(QStringLiteral("victim.dll")), QStringLiteral("keep")));
    RecordingFeedback feedback;
    SchemeStore store(dir.path(), feedback);
    AttendanceSettings settings;
    settings.setText(QStringLiteral("周末编辑框"), QStringLiteral("03-02,"));
    store.load(settings, today);

    // Index 1 is the line that names victim.dll; removal still counts as stored.
    const SchemeCommandResult removed = store.remove(1, settings, 100, today);
    QVERIFY(removed.stored());
    QCOMPARE(readFile(dir, QStringLiteral("victim.dll")), QStringLiteral("keep"));
    QCOMPARE(readFile(dir, QStringLiteral("fasz.dll")), QStringLiteral("0*好&") + good);
}

// Each row turns one target into a folder, so writing it fails; "scheme" stands for the current
// scheme file, whose random name is only known at run time.
void TestSchemeStore::storeFailures_data()
{
    QTest::addColumn<QString>("blocked"); // a folder in place of this file makes its write fail
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("scheme list") << QStringLiteral("fasz.dll") << false
                                 << QStringList{QStringLiteral("错误: 保存软件方案失败：请重试！")};
    QTest::newRow("zoom") << QStringLiteral("rjsz.dll") << true
                          << QStringList{QStringLiteral("错误: 保存设置失败：请重试！")};
    // A failed scheme-file write makes store return false, as a failed list write does; a failed
    // zoom write does not.
    QTest::newRow("scheme file") << QStringLiteral("scheme") << false
                                 << QStringList{QStringLiteral("错误: 保存签到时间段失败：请重试！")};
}

void TestSchemeStore::storeFailures()
{
    QFETCH(QString, blocked);
    QFETCH(bool, stored);
    QFETCH(QStringList, messages);

    Fixture f;
    const QString schemeFile = f.store.currentSchemeFile();
    // The marker "scheme" is swapped for the real file name captured from the fixture.
    const QString target = blocked == QStringLiteral("scheme") ? schemeFile : blocked;
    QVERIFY(QFile::remove(f.dir.filePath(target)));
    // A folder with the same name makes the later file write fail.
    QVERIFY(QDir(f.dir.path()).mkdir(target));

    f.settings.setText(QStringLiteral("迟扣"), QStringLiteral("033"));
    QCOMPARE(f.store.store(f.settings, 100), stored);
    QCOMPARE(said(f.feedback), messages);
    for (const RecordingFeedback::Entry &e : f.feedback.entries())
        QCOMPARE(e.icon, MessageIcon::Error);

    // The scheme file is written after a failed zoom write, never after a failed list write.
    if (blocked != QStringLiteral("scheme"))
        QCOMPARE(readFile(f.dir, schemeFile).mid(118, 3),
                 stored ? QStringLiteral("033") : QStringLiteral("010"));
}

// A four-digit value in a three-digit field is refused before anything is written: the scheme file
// and the zoom file keep their old contents, and zoom 150 is not saved.
void TestSchemeStore::storeRefusesMisfit()
{
    Fixture f;
    const QString before = readFile(f.dir, f.store.currentSchemeFile());
    f.settings.setText(QStringLiteral("周费"), QStringLiteral("1000"));
    QVERIFY(!f.store.store(f.settings, 150));
    QCOMPARE(said(f.feedback),
             QStringList{QStringLiteral(
                 "设置错误: 保存设置失败：“加班费标准1(元) 周末”中的“1000”不是3位数字，请检查修改！")});
    QCOMPARE(readFile(f.dir, f.store.currentSchemeFile()), before);
    QCOMPARE(readFile(f.dir, QStringLiteral("rjsz.dll")), QStringLiteral("100"));
}

// outcome holds RestoreOutcome as an int so it fits a test column; messages always start with the
// confirmation question.
void TestSchemeStore::restoreDefaults_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("blockDelete");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("messages");
    const QString question = QStringLiteral("重置设置: 您确定要继续重置为默认设置吗？");
    QTest::newRow("cancel") << false << false << int(RestoreOutcome::Cancelled) << QStringList{question};
    QTest::newRow("ok") << true << false << int(RestoreOutcome::Restart)
                        << QStringList{question, QStringLiteral("重置完成: 重置为默认设置成功！")};
    QTest::newRow("delete fails") << true << true << int(RestoreOutcome::Failed)
                                  << QStringList{question,
                                                 QStringLiteral("重置失败: 重置为默认设置失败：请重试！")};
}

void TestSchemeStore::restoreDefaults()
{
    QFETCH(bool, answer);
    QFETCH(bool, blockDelete);
    QFETCH(int, outcome);
    QFETCH(QStringList, messages);

    Fixture f;
    // Two schemes are used, so the test can show that only the scheme in use loses its file.
    f.store.add(QStringLiteral("夏季"), f.settings, 100, today);
    f.settings.setText(QStringLiteral("早时1"), QStringLiteral("04"));
    // The edit "04" is stored, so the later "05" can only come from defaults.
    QVERIFY(f.store.store(f.settings, 100));
    const QString current = f.store.currentSchemeFile();
    const QString other = fileOf(f.store.schemeList().at(2));
    if (blockDelete) {
        // A folder that is not empty cannot be deleted as a file.
        QVERIFY(QFile::remove(f.dir.filePath(current)));
        // A file inside the folder keeps the folder from being removed, which makes the restore
        // fail.
        QVERIFY(QDir(f.dir.path()).mkpath(current + QStringLiteral("/inside")));
    }
    f.feedback.clear();
    // RecordingFeedback returns this value as the user's answer to the confirmation question.
    f.feedback.setNextAnswer(answer);

    QCOMPARE(int(f.store.restoreDefaults()), outcome);
    QCOMPARE(said(f.feedback), messages);
    // The file of the scheme in use is gone only after a successful restore; cancel and failure
    // leave it, and the other scheme's file always stays.
    QCOMPARE(QFile::exists(f.dir.filePath(current)), outcome != int(RestoreOutcome::Restart));
    QVERIFY(QFile::exists(f.dir.filePath(other)));

    if (outcome == int(RestoreOutcome::Restart)) {
        // The next program run keeps the defaults in the scheme in use, and
        // its next store writes them into the scheme's file.
        RecordingFeedback feedback;
        // With the current scheme file deleted, the next run keeps the default field values, as in
        // missingSchemeFileKeepsFields.
        SchemeStore store(f.dir.path(), feedback);
        AttendanceSettings settings;
        settings.setText(QStringLiteral("周末编辑框"), QStringLiteral("03-02,"));
        store.load(settings, today);
        QCOMPARE(settings.text(QStringLiteral("早时1")), QStringLiteral("05"));
        QVERIFY(store.store(settings, 100));
        // Only a prefix is compared with the default text; the file is rewritten by this store.
        QCOMPARE(readFile(f.dir, current).left(187), defaultSchemeText.left(187));
    }
}

// No GUI is needed, since feedback goes to RecordingFeedback and not to dialogs.
QTEST_GUILESS_MAIN(TestSchemeStore)
#include "tst_scheme_store.moc"
