// The 人员名单 view: the roster kept in the data folder as a table the clerk
// fills by importing a file (.xlsx, .xls, .csv) or by typing, with 添加,
// 删除, 保存 and the roster template. The next import of a check-in sheet
// lists every person employed in the period from it.
#pragma once

#include "roster.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
struct WindowServices;

class RosterView : public QWidget
{
    Q_OBJECT

public:
    explicit RosterView(const WindowServices &services, QWidget *parent = nullptr);

    // Reads the kept roster into the table (unsaved changes are dropped).
    void reload();
    // The roster as the table holds it; nothing when a date cannot be read
    // (`problem` then names the row and the text).
    std::optional<RosterList> tableRoster(QString *problem = nullptr) const;
    bool modified() const { return m_modified; }

    // The commands of the buttons, for the window and the tests.
    void importFile(const QString &path);
    void addPerson();
    void removeSelected();
    bool save();
    void writeTemplate();

private:
    void fill(const RosterList &list);
    void setModified(bool modified);

    const WindowServices &m_services;
    QTableWidget *m_table = nullptr;
    QLabel *m_state = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_template = nullptr;
    bool m_modified = false;
    bool m_filling = false;
};
