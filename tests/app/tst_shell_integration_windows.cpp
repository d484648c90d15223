// The Windows shell integration, writing under a registry key and into a
// desktop folder of the test's own (a Chinese name, as a clerk's may be).
#include "shell_integration_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

// Exercises the Windows shell integration under a per-process key of HKEY_CURRENT_USER, with its
// Classes part passed in as the root, and a desktop folder inside a temporary directory.
class TestShellIntegrationWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void registrationWritesTheFileTypeAndTheEntries();
    void removingTheEntryKeepsTheFileType();
    void shortcutOnTheDesktop();
    void openingAMissingPathFails();

private:
    QString value(const QString &key, const QString &name = QStringLiteral(".")) const;
    bool hasKey(const QString &key) const;
    ShellRegistration registration() const;

    // Software\PelvantiTest followed by the process id. The test writes nothing outside it and
    // deletes it after each test.
    QString m_testKey;
    QTemporaryDir m_folder;
    QString m_desktop;
    std::unique_ptr<WindowsShellIntegration> m_shell;
};

void TestShellIntegrationWindows::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The desktop folder has a Chinese name, so the shortcut path must get through as wide
    // characters.
    m_desktop = m_folder.filePath(QStringLiteral("桌面"));
    QVERIFY(QDir().mkpath(m_desktop));
    // The process id keeps runs that happen at the same time from sharing a key.
    m_testKey = QStringLiteral("Software\\PelvantiTest%1").arg(QCoreApplication::applicationPid());
    m_shell = std::make_unique<WindowsShellIntegration>(m_testKey + QStringLiteral("\\Classes"), m_desktop);
}

void TestShellIntegrationWindows::cleanup()
{
    // Removes the whole test key after each test, so every test starts without registrations.
    RegDeleteTreeW(HKEY_CURRENT_USER, m_testKey.toStdWString().c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, m_testKey.toStdWString().c_str());
}

void TestShellIntegrationWindows::cleanupTestCase()
{
    cleanup();
}

QString TestShellIntegrationWindows::value(const QString &key, const QString &name) const
{
    // Reads through QSettings in native format, where the name "." stands for the key's default
    // value.
    QSettings settings(QStringLiteral("HKEY_CURRENT_USER\\") + m_testKey + QStringLiteral("\\Classes\\") +
                           key,
                       QSettings::NativeFormat);
    // "(none)" marks a value that does not exist, as distinct from one that exists but is empty.
    return settings.value(name, QStringLiteral("(none)")).toString();
}

bool TestShellIntegrationWindows::hasKey(const QString &key) const
{
    // Opens the key for reading only to learn whether it exists, and closes the handle at once.
    HKEY handle = nullptr;
    const QString path = m_testKey + QStringLiteral("\\Classes\\") + key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.toStdWString().c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

ShellRegistration TestShellIntegrationWindows::registration() const
{
    ShellRegistration r;
    // The path has a space and Chinese characters, and uses forward slashes.
    r.programPath = QStringLiteral("C:/Program Files/Pelvanti 系统/pelvanti.exe");
    return r;
}

void TestShellIntegrationWindows::registrationWritesTheFileTypeAndTheEntries()
{
    QVERIFY(m_shell->registerProgram(registration()));
    // The command quotes the path with native backslashes and passes the file as a quoted "%1".
    const QString command = QStringLiteral("\"C:\\Program Files\\Pelvanti 系统\\pelvanti.exe\" \"%1\"");
    QCOMPARE(value(QStringLiteral(".vrdq")), QStringLiteral("movrelanfile"));
    QCOMPARE(value(QStringLiteral("movrelanfile")), QStringLiteral("Pelvanti汇总表格文件"));
    // NeverShowExt exists with an empty value, so the result is an empty string rather than
    // "(none)".
    QCOMPARE(value(QStringLiteral("movrelanfile"), QStringLiteral("NeverShowExt")), QString());
    QCOMPARE(value(QStringLiteral("movrelanfile\\DefaultIcon")),
             QStringLiteral("\"C:\\Program Files\\Pelvanti 系统\\pelvanti.exe\",0"));
    // "open" is the default verb, which the shell and every program that asks
    // it to open a file use; the program's own verb stays beside it.
    QCOMPARE(value(QStringLiteral("movrelanfile\\shell")), QStringLiteral("open"));
    QCOMPARE(value(QStringLiteral("movrelanfile\\shell\\open\\command")), command);
    QCOMPARE(value(QStringLiteral("movrelanfile\\shell\\qor")), QStringLiteral("Pelvanti系统"));
    QCOMPARE(value(QStringLiteral("movrelanfile\\shell\\qor\\command")), command);
    QCOMPARE(value(QStringLiteral("*\\shell\\tremvox")), QStringLiteral("Pelvanti"));
    QCOMPARE(value(QStringLiteral("*\\shell\\tremvox\\command")), command);
    QCOMPARE(value(QStringLiteral("pelvanti.tremvox\\shell\\open\\command")), command);
    // Every extension in sheetExtensions lists the hidden ProgID under OpenWithProgids.
    for (const QString &extension : registration().sheetExtensions)
        QVERIFY2(value(extension + QStringLiteral("\\OpenWithProgids"), QStringLiteral("pelvanti.tremvox")) !=
                     QStringLiteral("(none)"),
                 qPrintable(extension));
    // Written again at every start: a second time changes nothing.
    QVERIFY(m_shell->registerProgram(registration()));
    QCOMPARE(value(QStringLiteral("*\\shell\\tremvox\\command")), command);
}

void TestShellIntegrationWindows::removingTheEntryKeepsTheFileType()
{
    QVERIFY(m_shell->registerProgram(registration()));
    QVERIFY(m_shell->removeContextEntry(registration()));
    // Removal deletes the program's keys and also the parents it alone filled: *\shell, * and
    // .xlsx.
    QVERIFY(!hasKey(QStringLiteral("*\\shell\\tremvox")));
    QVERIFY(!hasKey(QStringLiteral("pelvanti.tremvox")));
    // Nothing empty is left where only the program's entries were.
    QVERIFY(!hasKey(QStringLiteral("*\\shell")));
    QVERIFY(!hasKey(QStringLiteral("*")));
    QVERIFY(!hasKey(QStringLiteral(".xlsx")));
    // The value under .xls goes, while the .vrdq file type stays registered.
    QCOMPARE(value(QStringLiteral(".xls\\OpenWithProgids"), QStringLiteral("pelvanti.tremvox")),
             QStringLiteral("(none)"));
    QCOMPARE(value(QStringLiteral(".vrdq")), QStringLiteral("movrelanfile"));
    // What another program keeps there stays.
    QVERIFY(m_shell->registerProgram(registration()));
    {
        // Puts another program's default value on .xls, which removal must leave alone.
        QSettings xls(QStringLiteral("HKEY_CURRENT_USER\\") + m_testKey + QStringLiteral("\\Classes\\.xls"),
                      QSettings::NativeFormat);
        xls.setValue(QStringLiteral("."), QStringLiteral("Excel.Sheet.8"));
    }
    QVERIFY(m_shell->removeContextEntry(registration()));
    QCOMPARE(value(QStringLiteral(".xls")), QStringLiteral("Excel.Sheet.8"));
    // Removing what is not there is no failure.
    QVERIFY(m_shell->removeContextEntry(registration()));
    // The next start writes it again.
    QVERIFY(m_shell->registerProgram(registration()));
    QVERIFY(hasKey(QStringLiteral("*\\shell\\tremvox\\command")));
}

void TestShellIntegrationWindows::shortcutOnTheDesktop()
{
    DesktopShortcut shortcut;
    // The test executable itself is the target, so the link resolves to a file that exists.
    shortcut.programPath = QCoreApplication::applicationFilePath();
    QVERIFY(m_shell->createDesktopShortcut(shortcut));
    const QFileInfo link(QDir(m_desktop).filePath(QStringLiteral("Pelvanti系统.lnk")));
    QVERIFY(link.exists());
    // On Windows, QFileInfo resolves a .lnk shortcut to its target, which must be the program
    // path.
    QCOMPARE(QFileInfo(link.symLinkTarget()).canonicalFilePath(),
             QFileInfo(shortcut.programPath).canonicalFilePath());

    // A desktop folder that does not exist makes shortcut creation fail, and nothing is created.
    WindowsShellIntegration noDesktop(m_testKey + QStringLiteral("\\Classes"),
                                      m_folder.filePath(QStringLiteral("没有的文件夹")));
    QVERIFY(!noDesktop.createDesktopShortcut(shortcut));

    // An installer's shortcut on the desktop of all users is seen there.
    const QString shared = m_folder.filePath(QStringLiteral("公用桌面"));
    QVERIFY(QDir().mkpath(shared));
    // The third argument is the shared desktop, which is searched for a shortcut of the same file
    // name.
    WindowsShellIntegration withShared(m_testKey + QStringLiteral("\\Classes"), m_desktop, shared);
    QVERIFY(!withShared.sharedDesktopHasShortcut(shortcut));
    QVERIFY(QFile::copy(link.filePath(), QDir(shared).filePath(link.fileName())));
    QVERIFY(withShared.sharedDesktopHasShortcut(shortcut));
}

void TestShellIntegrationWindows::openingAMissingPathFails()
{
    // A path that does not exist makes openPath return false.
    QVERIFY(!m_shell->openPath(m_folder.filePath(QStringLiteral("没有.xls"))));
}

QTEST_GUILESS_MAIN(TestShellIntegrationWindows)
#include "tst_shell_integration_windows.moc"
