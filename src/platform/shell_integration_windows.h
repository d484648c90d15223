// The Windows shell integration, per user: the file type, the context-menu
// entry for every file and the "open with" entry for spreadsheets as keys
// under HKEY_CURRENT_USER\Software\Classes, the desktop shortcut as a .lnk
// file, and files opened with the shell's "open" verb. ShellIntegration::create()
// gives it with the user's own places; a test gives it places of its own.
#pragma once

#include "shell_integration.h"

class WindowsShellIntegration : public ShellIntegration
{
public:
    // `classesKey`: the key under HKEY_CURRENT_USER that stands for the
    // classes root; `desktopFolder`: where shortcuts go (empty: the user's
    // desktop); `sharedDesktopFolder`: the desktop of all users, where an
    // installer puts its shortcut (empty: the system's).
    explicit WindowsShellIntegration(const QString &classesKey = QStringLiteral("Software\\Classes"),
                                     const QString &desktopFolder = QString(),
                                     const QString &sharedDesktopFolder = QString());

    bool registerProgram(const ShellRegistration &registration) override;
    bool removeContextEntry(const ShellRegistration &registration) override;
    bool createDesktopShortcut(const DesktopShortcut &shortcut) override;
    bool sharedDesktopHasShortcut(const DesktopShortcut &shortcut) override;
    bool openPath(const QString &path) override;

    // The name under which spreadsheets list the program in their "open
    // with" list.
    static QString sheetProgramId(const ShellRegistration &registration);

private:
    QString m_classesKey;
    QString m_desktopFolder;
    QString m_sharedDesktopFolder;
};
