/*
 * Exercises the desktop shell integration of this platform against a temporary home folder. HOME
 * and the XDG data and config variables point into it, and PATH points to a folder that does not
 * exist. ShellIntegration::create runs only after that environment is set, and init wipes the data
 * folder and the Desktop folder before every test. The tests then read back the files that
 * registration writes: a MIME package, two .desktop entries and an icon, plus a shortcut on the
 * Desktop.
 */
#include "shell_integration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The shell integration of this platform, writing into a home folder of the
// test's own.
class TestShellIntegration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void registrationWritesTheFileTypeAndTheEntries();
    void programPathIsQuotedForTheShell_data();
    void programPathIsQuotedForTheShell();
    void removingTheEntryKeepsTheFileType();
    void shortcutNeedsTheDesktopFolder();

private:
    // The XDG data folder inside the temporary home, under which every registered file is
    // expected.
    QString dataHome() const { return m_home.filePath(QStringLiteral(".local/share")); }
    static QString read(const QString &path);
    // Builds the registration for a program path, with a 9-byte icon whose written size is
    // checked.
    ShellRegistration registration(const QString &program = QStringLiteral("/opt/pelvanti/pelvanti")) const;

    QTemporaryDir m_home;
    std::unique_ptr<ShellIntegration> m_shell;
};

void TestShellIntegration::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before the integration is created, so everything it writes lands inside the temporary
    // home.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    // The caches are refreshed by tools the test does not want started.
    qputenv("PATH", QFile::encodeName(m_home.filePath(QStringLiteral("no-tools"))));
    m_shell = ShellIntegration::create();
}

void TestShellIntegration::init()
{
    // Every test starts with nothing registered and no Desktop folder.
    QDir(dataHome()).removeRecursively();
    QDir(m_home.filePath(QStringLiteral("Desktop"))).removeRecursively();
}

QString TestShellIntegration::read(const QString &path)
{
    QFile file(path);
    // A missing file reads as an empty string, so the contains checks fail instead of the test
    // stopping.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

ShellRegistration TestShellIntegration::registration(const QString &program) const
{
    ShellRegistration r;
    r.programPath = program;
    r.iconPng = QByteArray("\x89PNG-test", 9);
    return r;
}

void TestShellIntegration::registrationWritesTheFileTypeAndTheEntries()
{
    QVERIFY(m_shell->registerProgram(registration()));
    // The MIME package declares the table type with its comment and the *.vrdq glob.
    const QString mime = read(dataHome() + QStringLiteral("/mime/packages/pelvanti.xml"));
    QVERIFY(mime.contains(QStringLiteral("<mime-type type=\"application/x-pelvanti-table\">")));
    QVERIFY(mime.contains(QStringLiteral("<comment>Pelvanti汇总表格文件</comment>")));
    QVERIFY(mime.contains(QStringLiteral("<glob pattern=\"*.vrdq\"/>")));

    // The program's own entry claims that MIME type and passes the opened file as %f.
    const QString program = read(dataHome() + QStringLiteral("/applications/pelvanti.desktop"));
    QVERIFY(program.contains(QStringLiteral("Name=Pelvanti系统\n")));
    QVERIFY(program.contains(QStringLiteral("MimeType=application/x-pelvanti-table;\n")));
    QVERIFY(program.contains(QStringLiteral("Exec=\"/opt/pelvanti/pelvanti\" %f\n")));

    // A second entry, hidden from menus by NoDisplay=true, lists the legacy and the OpenXML
    // spreadsheet MIME types.
    const QString entry = read(dataHome() + QStringLiteral("/applications/pelvanti-tremvox.desktop"));
    QVERIFY(entry.contains(QStringLiteral("Name=Pelvanti\n")));
    QVERIFY(entry.contains(QStringLiteral("NoDisplay=true\n")));
    QVERIFY(entry.contains(QStringLiteral("application/vnd.ms-excel;")));
    QVERIFY(entry.contains(QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;")));

    // The icon file holds exactly the 9 bytes handed in.
    QCOMPARE(QFileInfo(dataHome() + QStringLiteral("/icons/hicolor/256x256/apps/pelvanti.png")).size(), 9);
}

void TestShellIntegration::programPathIsQuotedForTheShell_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    // The Exec path is always double-quoted. Inside the quotes, " and $ get a backslash, which the
    // entry file's own escaping doubles: a"b$c is written as a\\"b\\$c. A literal % is written as
    // %%, since a single % starts a field code.
    QTest::newRow("space") << QStringLiteral("/opt/my apps/pelvanti") << QStringLiteral("Exec=\"/opt/my apps/pelvanti\" %f");
    QTest::newRow("quote and dollar") << QStringLiteral("/opt/a\"b$c/pelvanti")
                                      << QStringLiteral("Exec=\"/opt/a\\\\\"b\\\\$c/pelvanti\" %f");
    QTest::newRow("percent") << QStringLiteral("/opt/100%/pelvanti") << QStringLiteral("Exec=\"/opt/100%%/pelvanti\" %f");
}

void TestShellIntegration::programPathIsQuotedForTheShell()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QVERIFY(m_shell->registerProgram(registration(program)));
    // Split into lines, so the whole Exec line must match and nothing may follow it.
    const QStringList lines = read(dataHome() + QStringLiteral("/applications/pelvanti.desktop")).split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(exec), qPrintable(lines.join(QLatin1Char('|'))));
}

void TestShellIntegration::removingTheEntryKeepsTheFileType()
{
    const QString entry = dataHome() + QStringLiteral("/applications/pelvanti-tremvox.desktop");
    QVERIFY(m_shell->registerProgram(registration()));
    QVERIFY(QFileInfo::exists(entry));
    // Removing the hidden entry leaves both the program entry and the MIME package in place.
    QVERIFY(m_shell->removeContextEntry(registration()));
    QVERIFY(!QFileInfo::exists(entry));
    QVERIFY(QFileInfo::exists(dataHome() + QStringLiteral("/applications/pelvanti.desktop")));
    QVERIFY(QFileInfo::exists(dataHome() + QStringLiteral("/mime/packages/pelvanti.xml")));
    QVERIFY(m_shell->removeContextEntry(registration())); // nothing left to remove is no failure
    // The next start writes it again.
    QVERIFY(m_shell->registerProgram(registration()));
    QVERIFY(QFileInfo::exists(entry));
}

void TestShellIntegration::shortcutNeedsTheDesktopFolder()
{
    DesktopShortcut shortcut;
    shortcut.programPath = QStringLiteral("/opt/pelvanti/pelvanti");
    QVERIFY(!m_shell->createDesktopShortcut(shortcut)); // no desktop folder: not created behind the user's back
    QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("Desktop"))));

    // Once a Desktop folder exists, the shortcut is written there with its name and comment and is
    // made executable.
    QVERIFY(QDir(m_home.path()).mkdir(QStringLiteral("Desktop")));
    QVERIFY(m_shell->createDesktopShortcut(shortcut));
    const QString path = m_home.filePath(QStringLiteral("Desktop/Pelvanti系统.desktop"));
    const QString text = read(path);
    QVERIFY(text.contains(QStringLiteral("Name=Pelvanti系统\n")));
    QVERIFY(text.contains(QStringLiteral("Comment=Zelmaro科技\n")));
    QVERIFY(QFileInfo(path).isExecutable());
}

QTEST_GUILESS_MAIN(TestShellIntegration)
#include "tst_shell_integration.moc"
