#include "window_services.h"

#include "department_selection_window.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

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
