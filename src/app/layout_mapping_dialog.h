// The dialog in which the clerk maps the columns of a punch log whose titles
// the import does not know: a preview of the file's first rows, the title
// row, a column for each role, the date order, and the name the mapping is
// saved under in the data folder (offered again for the next such file).
#pragma once

#include "punch_layout.h"
#include "punch_log.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

class LayoutMappingDialog : public QDialog
{
    Q_OBJECT

public:
    LayoutMappingDialog(const QString &dataFolder, const QString &fileName,
                        const QList<QStringList> &firstRows, QWidget *parent = nullptr);

    // The mapping as the controls stand (usable() tells whether it can be read).
    PunchLayout layout() const;

    void accept() override;

private:
    void setTitleRow(int row);
    void applySaved(int index);
    void refresh();

    QString m_dataFolder;
    QList<QStringList> m_rows;
    int m_columnCount = 0;
    QList<PunchLayout> m_saved;
    QTableWidget *m_preview = nullptr;
    QComboBox *m_savedBox = nullptr;
    QSpinBox *m_titleRow = nullptr;
    std::array<QComboBox *, kPunchRoleCount> m_roles{};
    QComboBox *m_dateOrder = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_problem = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

// Hands the import's question to a function (the window asks through its dialogs).
class FunctionLayoutChooser : public PunchLayoutChooser
{
public:
    using Choose = std::function<std::optional<PunchLayout>(const QString &, const QList<QStringList> &)>;
    explicit FunctionLayoutChooser(Choose choose)
        : m_choose(std::move(choose))
    {
    }
    std::optional<PunchLayout> chooseLayout(const QString &fileName,
                                            const QList<QStringList> &firstRows) override
    {
        return m_choose(fileName, firstRows);
    }

private:
    Choose m_choose;
};
