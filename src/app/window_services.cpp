#include "window_services.h"

#include "department_selection_window.h"
#include "layout_mapping_dialog.h"

#include <QCollator>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

QString StandardDialogs::chooseImportFile(QWidget *parent, const QString &filter)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QStringList StandardDialogs::chooseImportFiles(QWidget *parent, const QString &filter)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The dialog hands the selection over in no order the user chose; parts
    // of a month are numbered, so the numbers decide (部门_2 before 部门_10).
    QStringList files = dialog.selectedFiles();
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(files.begin(), files.end(), [&collator](const QString &a, const QString &b) {
        return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return files;
}

QString StandardDialogs::chooseFolder(QWidget *parent, const QString &prompt)
{
    return QFileDialog::getExistingDirectory(parent, prompt);
}

QString StandardDialogs::chooseWorkbookFile(QWidget *parent)
{
    // Only these packages can be corrected in place.
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("Excel工作簿 (*.xlsx *.xlsm)"));
}

std::optional<PunchLayout> StandardDialogs::chooseLayout(QWidget *parent, const QString &dataFolder,
                                                         const QString &fileName,
                                                         const QList<QStringList> &firstRows)
{
    LayoutMappingDialog dialog(dataFolder, fileName, firstRows, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.layout();
}

QStringList StandardDialogs::chooseDepartments(QWidget *parent, const QStringList &departments)
{
    return DepartmentSelectionWindow::choose(departments, parent);
}

bool StandardDialogs::setUpPrinter(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void StandardDialogs::preview(QWidget *parent, QPrinter &printer, const std::function<void(QPrinter *)> &paint)
{
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter *target) { paint(target); });
    dialog.exec();
}
