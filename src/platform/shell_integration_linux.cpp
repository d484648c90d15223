/*
 * Registers the program with Linux desktops through freedesktop files under the user's data
 * folder. These are a shared-mime-info package for the statistics type, an application entry that
 * opens it, a hidden entry that puts the program in the open-with lists of sheets, and an optional
 * icon. Each file is written atomically once its folder exists, and afterwards the mime and
 * desktop caches are refreshed in the background. The desktop shortcut is a desktop entry made
 * executable, and paths open through xdg-open.
 */
#include "shell_integration.h"

#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A value of an Exec key: the argument in double quotes with the characters
// that are special inside them escaped, then the desktop-entry escaping of
// the backslash on top ("%" has a meaning of its own there).
QString execArgument(const QString &argument)
{
    // Inside the double quotes, a quote, backquote, dollar or backslash gets a backslash in front,
    // and "%" becomes "%%" so it is not read as a field code.
    QString quoted;
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The second escaping doubles every backslash, the ones just added too: a\b gives "a\\b" after
    // the loop and "a\\\\b" after this replace; 50% gives "50%%".
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

// Texts in desktop entries are single lines.
QString entryValue(const QString &text)
{
    QString value = text;
    // Backslashes are doubled first, so the backslashes added by the next two replacements are not
    // doubled again.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return value;
}

bool writeUtf8(const QString &path, const QString &text)
{
    // The folder is made first because writeAtomically() makes no folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return FileIo::writeAtomically(path, text.toUtf8());
}

// The desktop databases are caches; when their tools are missing the shell
// still finds the files, only later. Started without waiting, like any
// refresh the program asks for, and never reported.
void refreshCache(const QString &tool, const QString &folder)
{
    // findExecutable searches PATH; a missing tool is skipped without notice.
    const QString program = QStandardPaths::findExecutable(tool);
    if (!program.isEmpty())
        QProcess::startDetached(program, {folder});
}

class LinuxShellIntegration : public ShellIntegration
{
public:
    bool registerProgram(const ShellRegistration &r) override;
    bool removeContextEntry(const ShellRegistration &r) override;
    bool createDesktopShortcut(const DesktopShortcut &shortcut) override;
    bool openPath(const QString &path) override;

private:
    // The user's generic data folder (~/.local/share by default); empty when none can be found.
    static QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
    static QString applicationsFolder() { return dataHome() + QStringLiteral("/applications"); }
    static QString contextEntryPath(const ShellRegistration &r)
    {
        // Named <applicationId>-<contextEntryKey>.desktop, so removeContextEntry() finds the file
        // that registerProgram() wrote.
        return applicationsFolder() + QLatin1Char('/') + r.applicationId + QLatin1Char('-') + r.contextEntryKey
               + QStringLiteral(".desktop");
    }
};

bool LinuxShellIntegration::registerProgram(const ShellRegistration &r)
{
    // Nothing is written without a data folder or a program to run.
    if (dataHome().isEmpty() || r.programPath.isEmpty())
        return false;
    // Each write is tried even after one fails; ok only records whether all of them succeeded.
    bool ok = true;

    const QString mimeFolder = dataHome() + QStringLiteral("/mime");
    const QString mime =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <icon name=\"%3\"/>\n"
                       "    <glob pattern=\"*%4\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(r.mimeType.toHtmlEscaped(), r.fileTypeDescription.toHtmlEscaped(), r.iconName.toHtmlEscaped(),
                 r.extension.toHtmlEscaped());
    // The values are HTML-escaped because they go into XML text and attributes. The glob matches
    // any name that ends in the extension.
    ok &= writeUtf8(mimeFolder + QStringLiteral("/packages/") + r.applicationId + QStringLiteral(".xml"), mime);

    // The icon is written only when PNG bytes were given; otherwise an icon file already there is
    // left as it is.
    if (!r.iconPng.isEmpty()) {
        const QString iconPath =
            dataHome() + QStringLiteral("/icons/hicolor/256x256/apps/") + r.iconName + QStringLiteral(".png");
        QDir().mkpath(QFileInfo(iconPath).absolutePath());
        ok &= FileIo::writeAtomically(iconPath, r.iconPng);
    }

    const QString exec = execArgument(r.programPath);
    // %f passes a single file to the program, and MimeType ties the entry to the statistics type.
    const QString program = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=%1\n"
                                           "Comment=%2\n"
                                           "Exec=%3 %f\n"
                                           "Icon=%4\n"
                                           "Terminal=false\n"
                                           "Categories=Office;\n"
                                           "MimeType=%5;\n")
                                .arg(entryValue(r.openVerbCaption), entryValue(r.fileTypeDescription), exec,
                                     entryValue(r.iconName), r.mimeType);
    ok &= writeUtf8(applicationsFolder() + QLatin1Char('/') + r.applicationId + QStringLiteral(".desktop"), program);

    // NoDisplay keeps this entry out of application menus, while its MimeType list of sheet types
    // still offers it for those files.
    const QString context = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=%1\n"
                                           "Exec=%2 %f\n"
                                           "Icon=%3\n"
                                           "Terminal=false\n"
                                           "NoDisplay=true\n"
                                           "MimeType=%4;\n")
                                .arg(entryValue(r.contextEntryCaption), exec, entryValue(r.iconName),
                                     r.sheetMimeTypes.join(QLatin1Char(';')));
    ok &= writeUtf8(contextEntryPath(r), context);

    // The caches are refreshed whether or not the writes succeeded.
    refreshCache(QStringLiteral("update-mime-database"), mimeFolder);
    refreshCache(QStringLiteral("update-desktop-database"), applicationsFolder());
    return ok;
}

bool LinuxShellIntegration::removeContextEntry(const ShellRegistration &r)
{
    const QString path = contextEntryPath(r);
    // An entry that is already missing counts as removed.
    const bool ok = !QFileInfo::exists(path) || QFile::remove(path);
    refreshCache(QStringLiteral("update-desktop-database"), applicationsFolder());
    return ok;
}

bool LinuxShellIntegration::createDesktopShortcut(const DesktopShortcut &s)
{
    // The desktop folder is the user's; it is not created when it is missing.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Returns false before writing when the desktop folder is unknown or absent, or when no
    // program is named.
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir() || s.programPath.isEmpty())
        return false;
    const QString path = QDir(desktop).filePath(s.name + QStringLiteral(".desktop"));
    // %F lets several files dropped on the shortcut reach the program at once.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Comment=%2\n"
                                         "Exec=%3 %F\n"
                                         "Icon=%4\n"
                                         "Terminal=false\n")
                              .arg(entryValue(s.name), entryValue(s.description), execArgument(s.programPath),
                                   entryValue(s.iconName));
    if (!FileIo::writeAtomically(path, entry.toUtf8()))
        return false;
    // File managers start a desktop file on the desktop only when it is executable.
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

bool LinuxShellIntegration::openPath(const QString &path)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // The path must exist. True means xdg-open was started, not that the path opened.
    if (opener.isEmpty() || !QFileInfo::exists(path))
        return false;
    return QProcess::startDetached(opener, {path});
}

} // namespace

// Always the Linux implementation; it holds no state.
std::unique_ptr<ShellIntegration> ShellIntegration::create()
{
    return std::make_unique<LinuxShellIntegration>();
}
