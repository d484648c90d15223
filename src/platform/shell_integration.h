// What the program asks of the desktop shell: its file type for statistics
// files, an "open with" entry for check-in sheets, the desktop shortcut and
// opening a file or folder with the program the shell associates with it.
// Every platform maps the same description onto its own mechanism; failures
// are reported as a plain false and never ask for more rights.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct ShellRegistration
{
    QString programPath; // the executable to start, given a file as its one argument
    // Names the files the registration consists of where the shell keeps one
    // file per entry.
    QString applicationId = QStringLiteral("pelvanti");

    // The context-menu entry for check-in sheets.
    QString contextEntryKey = QStringLiteral("tremvox");
    QString contextEntryCaption = QStringLiteral("Pelvanti");

    // The statistics file type.
    QString extension = QStringLiteral(".vrdq");
    QString fileTypeKey = QStringLiteral("movrelanfile");
    QString fileTypeDescription = QStringLiteral("Pelvanti汇总表格文件");
    QString mimeType = QStringLiteral("application/x-pelvanti-table");
    QString openVerbKey = QStringLiteral("qor");
    QString openVerbCaption = QStringLiteral("Pelvanti系统");

    // The program's icon: where the platform takes it from a program file,
    // its index there; elsewhere the image bytes (PNG) and a name to keep it under.
    int iconIndex = 0;
    QString iconName = QStringLiteral("pelvanti");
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
    QStringList sheetExtensions = {
        QStringLiteral(".xls"), QStringLiteral(".xlsx"), QStringLiteral(".xlsm"), QStringLiteral(".xlt"),
        QStringLiteral(".xltx"), QStringLiteral(".xltm"), QStringLiteral(".et"), QStringLiteral(".ett"),
    };
};

struct DesktopShortcut
{
    QString name = QStringLiteral("Pelvanti系统");
    QString description = QStringLiteral("Zelmaro科技");
    QString programPath;
    QString iconName = QStringLiteral("pelvanti");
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

    // Opens a file or folder in the program the shell associates with it.
    virtual bool openPath(const QString &path) = 0;

    // The implementation for this platform, writing into the current user's
    // own folders.
    static std::unique_ptr<ShellIntegration> create();
};
