// Everything the main window needs from outside itself: how to tell and ask
// the user, the file and folder choosers, the printer dialogs, the shell and
// the data folder. The program passes the real ones; tests pass their own.
#pragma once

#include "punch_layout.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;
class ShellIntegration;
class UserFeedback;

class WindowDialogs
{
public:
    virtual ~WindowDialogs() = default;

    // The file-open dialog of the import; empty when cancelled.
    virtual QString chooseImportFile(QWidget *parent, const QString &filter) = 0;
    // The same offering several files at once (a month exported in parts),
    // in the order they are to be read; empty when cancelled. Stand-ins that
    // offer one file at a time need not override it.
    virtual QStringList chooseImportFiles(QWidget *parent, const QString &filter)
    {
        const QString file = chooseImportFile(parent, filter);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    // The folder-browse dialog; empty when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &prompt) = 0;
    // The file-open dialog for a workbook the edits of a reopened statistics
    // file go to, offering .xlsx and .xlsm workbooks; empty when cancelled.
    virtual QString chooseWorkbookFile(QWidget *parent) = 0;
    // The department selection window of the export: the ticked departments
    // in list order, empty when none were chosen.
    virtual QStringList chooseDepartments(QWidget *parent, const QStringList &departments) = 0;
    // The mapping of a punch log whose titles are not known (saved in the
    // data folder when chosen); nothing when cancelled. Stand-ins that do not
    // override it cancel.
    virtual std::optional<PunchLayout> chooseLayout(QWidget *parent, const QString &dataFolder,
                                                    const QString &fileName,
                                                    const QList<QStringList> &firstRows)
    {
        Q_UNUSED(parent)
        Q_UNUSED(dataFolder)
        Q_UNUSED(fileName)
        Q_UNUSED(firstRows)
        return std::nullopt;
    }
    // The print dialog; false when cancelled.
    virtual bool setUpPrinter(QWidget *parent, QPrinter &printer) = 0;
    // The print preview; `paint` draws the pages onto the printer it is given.
    virtual void preview(QWidget *parent, QPrinter &printer, const std::function<void(QPrinter *)> &paint) = 0;
};

// The standard Qt dialogs, each with its title, over every window of the
// program. File and folder choosers open in the folder last chosen, at first
// in the user's documents (never in the program's own folder, where a
// program started from a menu has its working folder).
class StandardDialogs : public WindowDialogs
{
public:
    QString chooseImportFile(QWidget *parent, const QString &filter) override;
    QStringList chooseImportFiles(QWidget *parent, const QString &filter) override;
    QString chooseFolder(QWidget *parent, const QString &prompt) override;
    QString chooseWorkbookFile(QWidget *parent) override;
    QStringList chooseDepartments(QWidget *parent, const QStringList &departments) override;
    std::optional<PunchLayout> chooseLayout(QWidget *parent, const QString &dataFolder,
                                            const QString &fileName,
                                            const QList<QStringList> &firstRows) override;
    bool setUpPrinter(QWidget *parent, QPrinter &printer) override;
    void preview(QWidget *parent, QPrinter &printer, const std::function<void(QPrinter *)> &paint) override;

    QString startFolder() const;

private:
    QStringList openFiles(QWidget *parent, const QString &title, const QString &filter, bool several);
    void remember(const QString &chosen, bool isFolder);

    QString m_lastFolder;
};

struct WindowServices
{
    UserFeedback &messages;
    WindowDialogs &dialogs;
    ShellIntegration &shell;
    QString dataFolder;
    // The program arguments: files to import, after an optional leading "qd".
    QStringList arguments;
    // From showing the window to the first settings load.
    int startDelayMs = 6000;
    // Starts a new instance of the program (restore defaults); the window
    // closes itself afterwards.
    std::function<void()> restart;
    // The day the program takes as today (the first start counts its month);
    // the real date when not valid.
    QDate today;
};
