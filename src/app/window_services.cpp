/*
 * Implements the standard dialogs. Every chooser, layout, department, print and preview dialog
 * runs modally while a TopmostPause is held, so no stay-on-top window covers it. The file and
 * folder choosers open in startFolder() and pass the chosen path to remember(), which keeps its
 * folder for the next call. openFiles is the shared file-open path behind the single-file,
 * multi-file and workbook choosers.
 */
#include "window_services.h"

#include "department_selection_window.h"
#include "layout_mapping_dialog.h"
#include "topmost_pause.h"

#include <QCollator>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <algorithm>

QString StandardDialogs::startFolder() const
{
    // The remembered folder is used only while it still exists as a directory; otherwise, as on
    // first use or after the folder is deleted, the user's documents folder is used.
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void StandardDialogs::remember(const QString &chosen, bool isFolder)
{
    if (!chosen.isEmpty())
        m_lastFolder = isFolder ? chosen : QFileInfo(chosen).absolutePath();
}

QStringList StandardDialogs::openFiles(QWidget *parent, const QString &title, const QString &filter,
                                       bool several)
{
    // The pause lasts until the function returns, so the flags come back only after the dialog has
    // closed.
    const TopmostPause pause;
    QFileDialog dialog(parent, title, startFolder());
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QStringList files = dialog.selectedFiles();
    // Only the first file's folder is remembered, since one QFileDialog selection comes from a
    // single directory.
    remember(files.constFirst(), false);
    return files;
}

QString StandardDialogs::chooseImportFile(QWidget *parent, const QString &filter)
{
    // value(0) gives an empty string when the dialog was cancelled.
    return openFiles(parent, QStringLiteral("打开"), filter, false).value(0);
}

QStringList StandardDialogs::chooseImportFiles(QWidget *parent, const QString &filter)
{
    QStringList files = openFiles(parent, QStringLiteral("导入签到表"), filter, true);
    // The dialog hands the selection over in no order the user chose; parts
    // of a month are numbered, so the numbers decide (部门_2 before 部门_10).
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(files.begin(), files.end(), [&collator](const QString &a, const QString &b) {
        // Only the file names are compared, not the full paths.
        return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return files;
}

QString StandardDialogs::chooseFolder(QWidget *parent, const QString &prompt)
{
    const TopmostPause pause;
    // Returns an empty string on cancel, which remember() ignores.
    const QString folder = QFileDialog::getExistingDirectory(parent, prompt, startFolder());
    remember(folder, true);
    return folder;
}

QString StandardDialogs::chooseWorkbookFile(QWidget *parent)
{
    // Only these packages can be corrected in place.
    return openFiles(parent, QStringLiteral("选择要保存修改的工作簿"),
                     QStringLiteral("Excel工作簿 (*.xlsx *.xlsm)"), false)
        .value(0);
}

std::optional<PunchLayout> StandardDialogs::chooseLayout(QWidget *parent, const QString &dataFolder,
                                                         const QString &fileName,
                                                         const QList<QStringList> &firstRows)
{
    const TopmostPause pause;
    LayoutMappingDialog dialog(dataFolder, fileName, firstRows, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.layout();
}

QStringList StandardDialogs::chooseDepartments(QWidget *parent, const QStringList &departments)
{
    const TopmostPause pause;
    return DepartmentSelectionWindow::choose(departments, parent);
}

bool StandardDialogs::setUpPrinter(QWidget *parent, QPrinter &printer)
{
    const TopmostPause pause;
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void StandardDialogs::preview(QWidget *parent, QPrinter &printer, const std::function<void(QPrinter *)> &paint)
{
    const TopmostPause pause;
    QPrintPreviewDialog dialog(&printer, parent);
    // The lambda holds `paint` by reference; this stays valid because exec() blocks within this
    // call, and the connection dies with the dialog.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter *target) { paint(target); });
    dialog.exec();
}
