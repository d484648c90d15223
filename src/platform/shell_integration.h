// What the program asks of the desktop shell: its file type for statistics
// files, an "open with" entry for check-in sheets, the desktop shortcut and
// opening a file or folder with the program the shell associates with it.
// Every platform maps the same description onto its own mechanism; failures
// are reported as a plain false and never ask for more rights.
#pragma once

#include "shell_names.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct ShellRegistration
{
    QString programPath; // the executable to start, given a file as its one argument
    // Names the files the registration consists of where the shell keeps one
    // file per entry.
    QString applicationId = QStringLiteral(PELVANTI_APPLICATION_ID);

    // The context-menu entry for check-in sheets.
    QString contextEntryKey = QStringLiteral(PELVANTI_CONTEXT_ENTRY);
    QString contextEntryCaption = QStringLiteral(PELVANTI_CONTEXT_CAPTION);

    // The statistics file type. It opens with the shell's default verb
    // "open" and with the program's own verb as well.
    QString extension = QStringLiteral(PELVANTI_EXTENSION);
    QString fileTypeKey = QStringLiteral(PELVANTI_FILE_TYPE);
    QString fileTypeDescription = QStringLiteral(PELVANTI_FILE_TYPE_NAME);
    QString mimeType = QStringLiteral("application/x-pelvanti-table");
    QString openVerbKey = QStringLiteral(PELVANTI_OPEN_VERB);
    QString openVerbCaption = QStringLiteral(PELVANTI_DISPLAY_NAME);

    // The program's icon: where the platform takes it from a program file,
    // its index there; elsewhere the image bytes (PNG) and a name to keep it under.
    int iconIndex = 0;
    QString iconName = QStringLiteral(PELVANTI_APPLICATION_ID);
    QByteArray iconPng;

    // Spreadsheet types that get the context-menu entry where the shell
    // registers entries per type rather than for every file.
    QStringList sheetMimeTypes = {
        QStringLiteral("application/vnd.ms-excel"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.template"),
        QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.12"),
        QStringLiteral("application/vnd.ms-excel.template.macroEnabled.12"),
    };
    // The same types by extension, where the shell registers by extension:
    // they get the program in their "open with" list.
    QStringList sheetExtensions = QStringLiteral(PELVANTI_SHEET_EXTENSIONS).split(QLatin1Char(' '));
};

struct DesktopShortcut
{
    QString name = QStringLiteral(PELVANTI_DISPLAY_NAME);
    QString description = QStringLiteral(PELVANTI_PUBLISHER);
    QString programPath;
    QString iconName = QStringLiteral(PELVANTI_APPLICATION_ID);
};

class ShellIntegration
{
public:
    virtual ~ShellIntegration() = default;

    // Writes the file type and the context-menu entry for the current user.
    // Written again at every start, so a removed entry comes back.
    virtual bool registerProgram(const ShellRegistration &registration) = 0;
    // Removes the context-menu entry only; the file type stays.
    virtual bool removeContextEntry(const ShellRegistration &registration) = 0;

    virtual bool createDesktopShortcut(const DesktopShortcut &shortcut) = 0;
    // Whether a shortcut of that name is on the desktop every user shares
    // (an installer's); the program then puts none of its own beside it.
    virtual bool sharedDesktopHasShortcut(const DesktopShortcut &shortcut)
    {
        Q_UNUSED(shortcut)
        return false;
    }

    // Opens a file or folder in the program the shell associates with it.
    virtual bool openPath(const QString &path) = 0;

    // The implementation for this platform, writing into the current user's
    // own folders.
    static std::unique_ptr<ShellIntegration> create();
};
