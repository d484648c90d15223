// The import of the main window: the files handed over (the program's
// arguments, a drop, the shell, the sheet shown read once more) or chosen in
// the file dialog, the question about corrections not saved yet, a
// statistics file handed to its loader, and a run of the check-in sheet,
// series of sheets or punch logs (with the layout mapping dialog, the month
// and unreadable-row questions of the run, the roster and approvals kept in
// the data folder) whose results replace the ones shown. It knows the window
// only as ShownResults, which it asks for the buttons, the status line and
// the hand-over of the run.
#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class ShownResults;

class ImportCommands : public QObject
{
    Q_OBJECT

public:
    // `shown` must outlive this object.
    explicit ImportCommands(ShownResults &shown);
    ~ImportCommands() override;

    // The file filter of the import's file dialog.
    static QString importFilter();

    // The files the next import reads instead of asking with the file dialog.
    void setPendingFiles(const QStringList &paths) { m_pendingFiles = paths; }
    bool hasPendingFiles() const { return !m_pendingFiles.isEmpty(); }
    // The import: the pending files, else those chosen in the dialog.
    // Nothing happens while a run is active.
    void importCheckInSheet();

private:
    class RunFeedback;
    enum class CorrectionsChoice { Save, Discard, Stay };

    CorrectionsChoice askAboutUnsavedCorrections();

    ShownResults &m_shown;
    std::unique_ptr<RunFeedback> m_runFeedback;
    QStringList m_pendingFiles;
};
