// Stand-ins for the main window's outside world: dialogs that answer from a
// queue and print into PDF files, a shell that records what it was asked,
// and a window set up on a fresh data folder with the start delay left out.
#pragma once

#include "department_selection_window.h"
#include "main_window.h"
#include "recording_feedback.h"
#include "shell_integration.h"
#include "window_services.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestDialogs : public WindowDialogs
{
public:
    QStringList files;   // answers of the file dialog, in order ("" cancels)
    QList<QStringList> fileLists; // answers of the file dialog where it offers several files
    QStringList folders; // answers of the folder dialog
    QStringList workbooks; // answers of the workbook file dialog
    QList<QStringList> departmentAnswers; // answers of the department choice; the real window when empty
    QList<QStringList> departmentLists;   // the lists the department choice was offered
    // Answers the mapping of an unknown punch log (cancels when not set).
    std::function<std::optional<PunchLayout>(QWidget *, const QString &, const QString &,
                                             const QList<QStringList> &)>
        layoutAnswer;
    int layoutQuestions = 0;
    QString printFile;   // where print and preview write their PDF
    QStringList prompts;
    int previews = 0;

    QString chooseImportFile(QWidget *, const QString &filter) override
    {
        prompts.append(filter);
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    // Answers from fileLists while it has any, else one file from files.
    QStringList chooseImportFiles(QWidget *parent, const QString &filter) override
    {
        if (fileLists.isEmpty())
            return WindowDialogs::chooseImportFiles(parent, filter);
        prompts.append(filter);
        return fileLists.takeFirst();
    }
    QString chooseFolder(QWidget *, const QString &prompt) override
    {
        prompts.append(prompt);
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }
    QString chooseWorkbookFile(QWidget *) override
    {
        return workbooks.isEmpty() ? QString() : workbooks.takeFirst();
    }
    QStringList chooseDepartments(QWidget *parent, const QStringList &departments) override
    {
        departmentLists.append(departments);
        if (!departmentAnswers.isEmpty())
            return departmentAnswers.takeFirst();
        return DepartmentSelectionWindow::choose(departments, parent);
    }
    std::optional<PunchLayout> chooseLayout(QWidget *parent, const QString &dataFolder,
                                            const QString &fileName,
                                            const QList<QStringList> &firstRows) override
    {
        ++layoutQuestions;
        return layoutAnswer ? layoutAnswer(parent, dataFolder, fileName, firstRows) : std::nullopt;
    }
    bool setUpPrinter(QWidget *, QPrinter &printer) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFile);
        return !printFile.isEmpty();
    }
    void preview(QWidget *, QPrinter &printer, const std::function<void(QPrinter *)> &paint) override
    {
        ++previews;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFile);
        paint(&printer);
    }
};

class TestShell : public ShellIntegration
{
public:
    int registrations = 0;
    int removals = 0;
    int shortcuts = 0;
    bool succeed = true;
    bool sharedShortcut = false; // an installer's shortcut on the desktop of all users
    QStringList opened;
    ShellRegistration lastRegistration;
    DesktopShortcut lastShortcut;

    bool registerProgram(const ShellRegistration &r) override
    {
        ++registrations;
        lastRegistration = r;
        return succeed;
    }
    bool removeContextEntry(const ShellRegistration &) override
    {
        ++removals;
        return succeed;
    }
    bool createDesktopShortcut(const DesktopShortcut &s) override
    {
        ++shortcuts;
        lastShortcut = s;
        return succeed;
    }
    bool sharedDesktopHasShortcut(const DesktopShortcut &) override { return sharedShortcut; }
    bool openPath(const QString &path) override
    {
        opened.append(path);
        return succeed;
    }
};

// The window's message boxes, recorded; `onMessage` sees each message as it
// is shown (what else is on screen at that moment).
class WindowMessages : public RecordingFeedback
{
public:
    std::function<void(const QString &text)> onMessage;

    void showMessage(const QString &title, const QString &text, MessageIcon icon) override
    {
        if (onMessage)
            onMessage(text);
        RecordingFeedback::showMessage(title, text, icon);
    }
};

// One main window on its own data folder, driven the way a user drives it.
struct WindowFixture
{
    QTemporaryDir dir;
    WindowMessages messages;
    TestDialogs dialogs;
    TestShell shell;
    int restarts = 0;
    // The first start counts this month (January 2027, the month of the
    // tests' sheets), whatever the real date.
    QDate today = QDate(2027, 1, 15);
    std::unique_ptr<MainWindow> window;

    QString dataFolder() const { return dir.path(); }

    MainWindow &open(const QStringList &arguments = {}, bool initialise = true)
    {
        WindowServices services{messages, dialogs, shell, dir.path(), arguments, -1, [this] { ++restarts; }, today};
        window = std::make_unique<MainWindow>(services);
        window->show();
        if (initialise)
            window->initialise();
        return *window;
    }

    template<typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
};
